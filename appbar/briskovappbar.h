#pragma once

// The main program's bar: a modal dialog that lives as long as the program.
// It starts the local feed client and its monitor thread and follows the
// feed state the thread reports.
//
// For now the window is a plain stand-in that only shows the feed state;
// the docking Tallybar with its toolbar and menus takes its place.

#include "platform/windowhandle.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class CNyroFeedMonitorThread;

class CBriskovAppBar : public QDialog {
    Q_OBJECT
public:
    explicit CBriskovAppBar(QWidget* parent = nullptr);
    // Posts WM_QUIT to a monitor thread that is still recorded, without
    // waiting for it. The feed client keeps running.
    ~CBriskovAppBar() override;

    // Checks the installed feed client against "MinNyroFeedVersion", starts
    // it by its full path, then starts the monitor thread, or, when one runs,
    // asks the feed client to connect again.
    void StartFeedClient();
    void ReadMinFeedVersion();
    // "InstalledTo", or the folder of the running program when none is set.
    void ReadFeedFolder();
    static QString FeedClientPath(const QString& folder);

    halv::Hwnd GetSafeHwnd() const { return m_window.hwnd(); }
    CNyroFeedMonitorThread* GetMonitorThread() const;
    const QString& MinFeedVersion() const { return m_minFeedVersion; }
    const QString& FeedFolder() const { return m_feedFolder; }
    // Process id of the feed client this bar started last; 0 when none.
    qint64 LastFeedClientPid() const { return m_lastFeedClientPid; }

    // The feed state as the thread's messages left it.
    bool IsFeedConnected() const { return m_connected; }
    bool HasFeedLink() const { return m_link; }
    bool IsFeedReady() const { return m_ready; }

    static const QString& ProductArguments();

signals:
    // Every feed message the bar handled: WM_FEED_CONNECTED,
    // WM_FEED_DISCONNECTED (with its wParam) and WM_FEED_READY.
    void feedMessage(unsigned msg, qulonglong wParam);

protected:
    void showEvent(QShowEvent* event) override;
    // Starts the feed client; false with the platform's error number.
    virtual bool LaunchFeedClient(const QString& program, const QStringList& arguments,
                                  qint64* pid, int* error);
    virtual CNyroFeedMonitorThread* CreateMonitorThread();
    // Ends the bar's modal loop, and with it the program.
    virtual void EndProgram(int code);

private:
    halv::LResult WindowProc(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam);
    void ShowFeedState(const char* state);

    halv::WindowHandle m_window;
    QString m_minFeedVersion;
    QString m_feedFolder;
    QPointer<CNyroFeedMonitorThread> m_monitorThread;
    qint64 m_lastFeedClientPid = 0;
    bool m_started = false;
    bool m_connected = false;
    bool m_link = false;
    bool m_ready = false;
    QLabel* m_stateLabel = nullptr;
};
