#pragma once

// The main program's bar, the Tallybar: a modal dialog that lives as long as
// the program. It starts the local feed client and its monitor thread,
// follows the feed state the thread reports, builds one toolbar button per
// application once the feed is ready, and opens each application: a control
// in a host popup, a program of the suite, or the news program. It also
// opens the workspaces (it is their launcher) and the service's web pages.

#include "appbar/applicationtable.h"
#include "appbar/bkappbar.h"
#include "appbar/feedconnection.h"
#include "appbar/workspacelauncher.h"
#include "appbar/workspacesession.h"
#include "common/popupdialog.h"
#include "platform/windowhandle.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegion>
#include <QStringList>

class CBarToolBar;
class CNyroFeedMonitorThread;
namespace halv {

class OwnedProcesses;
class CCustomButton;
}

class CBriskovAppBar : public CBkAppBar, public WorkspaceLauncher, public FeedConnection {
    Q_OBJECT
public:
    // Frame buttons.
    static constexpr unsigned ID_CLOSE = 10108;
    static constexpr unsigned ID_MINIMIZE = 10112;
    static constexpr unsigned ID_DOCKED = 10113;
    // Web pages.
    static constexpr unsigned ID_MOTD = 32793;
    static constexpr unsigned ID_UPGRADE = 32794;
    static constexpr unsigned ID_REFERRALS = 32795;
    static constexpr unsigned ID_SUPPORT_CHAT = 32796;
    static constexpr unsigned ID_PREMIUM = 32797;
    static constexpr unsigned ID_EXIT_BAR = 32774;

    explicit CBriskovAppBar(QWidget* parent = nullptr);
    // Posts WM_QUIT to a monitor thread that is still recorded, without
    // waiting for it. The feed client keeps running.
    ~CBriskovAppBar() override;

    // The start: docking state, settings, registration, shape, toolbar and
    // title. Runs once, when the bar is first shown or when called.
    void OnInitDialog();

    // Checks the installed feed client against "MinNyroFeedVersion", starts
    // it by its full path, then starts the monitor thread, or, when one runs,
    // asks the feed client to connect again.
    void StartFeedClient() override;
    void ReadMinFeedVersion();
    // "InstalledTo", or the folder of the running program when none is set.
    void ReadFeedFolder();
    static QString FeedClientPath(const QString& folder);
    // A suite program in the folder of the running program.
    static QString SuiteProgramPath(const QString& name);

    halv::Hwnd GetSafeHwnd() const { return CAppBar::GetSafeHwnd(); }
    CNyroFeedMonitorThread* GetMonitorThread() const;
    const QString& MinFeedVersion() const { return m_minFeedVersion; }
    const QString& FeedFolder() const { return m_feedFolder; }
    // Process id of the feed client this bar started last; 0 when none.
    qint64 LastFeedClientPid() const { return m_lastFeedClientPid; }
    bool IsFeedReady() const { return m_ready; }
    bool IsConnectedOnce() const { return m_connectedOnce; }

    static const QString& ProductArguments();

    // Commands: frame buttons, toolbar buttons, the context menu's, web
    // pages, exit.
    void OnCommand(unsigned id) override;
    // "Check for Software Updates...": asks the upgrade service for its
    // version and says what it found (newer, none, or no answer); a newer
    // one offers the upgrade page.
    void CheckForUpdates();
    // The step of the check the user waits for; tests shorten it.
    void SetUpdateCheckStepMs(int ms) { m_updateCheckStepMs = ms; }
    // The context menu's connect entry.
    void OnConnectCommand();
    TallybarMenuState MenuState() override;
    // The close sequence (Close button, Exit, the window's close).
    void OnClose();
    // A session's end (SIGTERM) or an interrupt: the bar's own Exit.
    void OnEndSignal(int signal);
    // Runs the event loop until every window the bar closed has run its own
    // close and is gone, its control's settings saved; false, said in a
    // line, when some are still there after limitMs. A question open at the
    // limit, even one opened inside the wait, ends unanswered.
    bool WaitForClosedWindows(int limitMs);

    // FeedConnection.
    void Disconnect() override;
    bool HasMonitorThread() const override { return !m_monitorThread.isNull(); }
    void SendConnect() override;
    void EnableToolbarButtons(bool enable);
    void BuildApplicationButtons();

    CBarToolBar* ToolBar() const { return m_toolbar; }
    QString ToolTipText(unsigned command) const { return m_toolTips.value(QString::number(command)); }
    halv::CCustomButton* FrameButton(unsigned id) const;
    QList<halv::CPopupDialog*> Popups() const;
    halv::CPopupDialog* PortfolioPopup() const { return m_portfolio.data(); }
    CWorkspaceSession& Workspace() { return m_workspace; }
    const QString& PendingNewsName() const { return m_pendingNewsName; }

    // WorkspaceLauncher.
    void EnableBar(bool enable) override;
    bool IsAlwaysOnTop() const override;
    void DestroyAllPopups() override;
    halv::Hwnd OpenPopup(const WorkspacePopup& popup) override;
    halv::Hwnd RunCommand(unsigned commandId) override;
    void SetPendingNewsName(const QString& name) override { m_pendingNewsName = name; }
    bool StartWatchList(const QString& fileArgument) override;
    void ShowWorkspacesMenu() override;
    bool CloseNews(const QString& name) override { return CloseNewsProgram(name); }
    void DestroyPopup(halv::Hwnd popup) override;
    void ShowPopup(halv::Hwnd popup, halv::ShowCommand command) override;

signals:
    // Every feed message the bar handled: WM_FEED_CONNECTED,
    // WM_FEED_DISCONNECTED (with its wParam) and WM_FEED_READY.
    void feedMessage(unsigned msg, qulonglong wParam);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnAppBarStateChange(bool proposed, int edge) override;
    void SetWindowShape(bool docked) override;
    void ReleaseForExit() override;
    halv::LResult WindowProc(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam) override;

    // Starts the feed client; false with the platform's error number.
    virtual bool LaunchFeedClient(const QString& program, const QStringList& arguments,
                                  qint64* pid, int* error);
    // Starts a suite program (watch list, scan); false with the error number.
    virtual bool LaunchProgram(const QString& program, const QStringList& arguments, int* error);
    virtual CNyroFeedMonitorThread* CreateMonitorThread();
    // Ends the bar's modal loop, and with it the program.
    virtual void EndProgram(int code);

    // Whether a feed client already serves: its level-1 port (where a
    // second one would find itself running and end) takes a connection.
    virtual bool FeedClientAnswers();

    // By full path, detached; the platform's error numbers for the messages.
    static bool StartDetached(const QString& program, const QStringList& arguments, qint64* pid, int* error);

private:
    struct OpenPopupEntry {
        QPointer<halv::CPopupDialog> popup;
        const void* key = nullptr; // the address the popup reports itself by
        halv::Hwnd hwnd{};
    };

    // Closes each of them that is still a window; the list is taken by
    // value, as a close may change the bar's own.
    static void DestroyPopups(QList<OpenPopupEntry> popups);
    void CreateFrameButtons();
    void LayoutForEdge(int edge);
    void AddToolTip(unsigned command, const QString& text);

    void OnFeedConnected();
    void OnFeedDisconnected(halv::WParam wParam);
    void OnFeedReady();
    void OnPopupClosed(const void* popup);
    void ReportFeed(const char* state);

    halv::Hwnd OpenApplication(int code);
    // A host popup of the application, taking the bar's always-on-top flag.
    WorkspacePopup PopupFor(const ApplicationEntry& entry) const;
    halv::Hwnd CreatePopup(const WorkspacePopup& request);
    halv::Hwnd OpenPortfolio();
    halv::Hwnd OpenBroadcastMessage();
    void OpenWatchList();
    void OpenScanner();
    void OpenNews();
    // Opens the page, or says it could not and where the page is; true when opened.
    bool OpenServicePage(unsigned id, bool sayFailure = false);
    void ShowDockMenu();

    QString m_minFeedVersion;
    QString m_feedFolder;
    QPointer<CNyroFeedMonitorThread> m_monitorThread;
    qint64 m_lastFeedClientPid = 0;
    halv::OwnedProcesses* m_feedClients = nullptr; // the feed clients we started, reaped as they end
    bool m_initialised = false;
    int m_updateCheckStepMs = 3000;
    bool m_started = false;
    bool m_ready = false;
    bool m_connectedOnce = false;
    bool m_startupWorkspaceLaunched = false; // the start-up workspace opens on the first connect only
    bool m_exiting = false;

    CBarToolBar* m_toolbar = nullptr;
    QMap<QString, QString> m_toolTips;
    halv::CCustomButton* m_closeButton = nullptr;
    halv::CCustomButton* m_dockedButton = nullptr;
    halv::CCustomButton* m_minimizeButton = nullptr;
    QRegion m_floatRegion;

    QList<OpenPopupEntry> m_popups;
    // Closed by the bar and maybe not gone yet: a window whose question was
    // open goes once that question has ended, and its control saves as it goes.
    QList<QPointer<halv::CPopupDialog>> m_closedPopups;
    QPointer<halv::CPopupDialog> m_portfolio;
    QString m_pendingNewsName;
    CWorkspaceSession m_workspace;
};
