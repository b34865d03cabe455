#pragma once

// The Tallybar's own layer over the docking bar: its interface settings,
// painting, cursors, the feed state flags, the context menu with the
// commands of its own (auto-connect, Properties, news ticker, About,
// docking) and the exit.

#include "appbar/appbar.h"
#include "appbar/bkpropappearance.h"
#include "appbar/tallybarmenu.h"
#include "appbar/tallybarsettings.h"
#include "feedwire/suiteconstants.h"

#include <QPointer>
#include <QString>

class CNewsTickerDlg;
class QAction;
class QMenu;

class CBkAppBar : public CAppBar {
    Q_OBJECT
public:
    // The docked thickness, without the frame (the bar draws its own).
    static constexpr int kThickness = 36;

    explicit CBkAppBar(QWidget* parent = nullptr);
    // The news ticker has no parent: it goes with the bar.
    ~CBkAppBar() override;

    const QString& Title() const { return m_title; }
    bool IsFeedConnected() const { return m_connected; }
    bool HasFeedLink() const { return m_link; }
    const TallybarSettings& Settings() const { return m_settings; }
    // The Appearance page's settings: used at once, stored at exit.
    void ApplyAppearance(const TallybarSettings& settings);
    void ApplyAppearance(const AppearanceSettings& settings);
    // The settings as the Appearance page takes them.
    AppearanceSettings Appearance() const;
    const QString& MyListsFolder() const { return m_myListsFolder; }
    bool IsMenuAllowed() const { return m_menuAllowed; }
    // The auto-connect flag as read when the menu last opened.
    bool AutoConnectFlag() const { return m_autoConnect; }
    CNewsTickerDlg* NewsTicker() const;

    // What the context menu shows, read now: also takes the auto-connect
    // value into the flag and clears the news ticker's shown flag when its
    // window is missing or hidden.
    virtual TallybarMenuState MenuState();
    // The context menu at a screen point; nothing while a workspace is
    // being launched. The chosen entry goes to OnCommand.
    void OnContextMenu(const QPoint& at);
    // The menu's commands this layer owns; the rest are the bar's.
    virtual void OnCommand(unsigned id);

    void OnToggleAutoConnect();
    void OnProperties();
    void OnNewsTicker();
    void OnAbout();

    // Saves the state and settings, tells every watch list program to close
    // and closes the workspace's news window. True when the bar ended; when
    // the news program refuses, the message shows and the bar stays as it
    // was (at an end from outside the bar ends all the same). One runs at a
    // time: a second request joins the running one and returns false.
    bool ExitBar();
    // Whether an Exit runs or ran to its end.
    bool IsExitRunning() const { return m_exitRunning; }
    // The bar's values under the interface key and the lists folder, written
    // together. A refusal (another program holding the settings file) is
    // told with its cause and retried as long as the user asks; false when
    // the user gave up, the values then unsaved. At an end nobody answers
    // it is tried for a few seconds, and the giving up is logged.
    bool SaveBarSettings();
    static const QString& CloseQuoteboardsMessage();
    // What "InstalledTo" records at exit: the program's own folder.
    static QString InstalledFolder();

    // Enter and Esc do not end the bar.
    void accept() override {}
    void reject() override {}

protected:
    // Settings, the lists folder (written back at once), and the one-time
    // conversion of registry watch lists.
    void InitInterface();
    void OnAppBarStateChange(bool proposed, int edge) override;
    virtual void SetWindowShape(bool docked);
    // Asks the news program of that window name to close.
    virtual bool CloseNewsProgram(const QString& name);
    // Runs once the exit is certain: the bar lets go of its resources.
    virtual void ReleaseForExit() {}
    // Runs the built menu at the point; the chosen action or null.
    virtual QAction* ExecMenu(QMenu& menu, const QPoint& at);

    halv::LResult WindowProc(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QString m_title = QString::fromLatin1(halv::kProductName);
    bool m_connected = false;
    bool m_link = false;
    bool m_menuAllowed = true;
    bool m_autoConnect = false;
    TallybarSettings m_settings;
    QString m_myListsFolder;
    QString m_myListsFolderStored; // as read or last written: a list may store another meanwhile
    QPointer<CNewsTickerDlg> m_newsTicker;
    bool m_newsTickerShown = false;
    bool m_exitRunning = false;
};
