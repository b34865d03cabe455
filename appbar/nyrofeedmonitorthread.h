#pragma once

// The worker thread that supervises the local feed client. It opens the
// admin link, runs the one-time upgrade check (blocking the thread), and
// then turns the admin link's reports into its own reactions: on
// WM_FEED_CONNECTED it opens the level-1 link, which stores the service's
// server list and tells the bar WM_FEED_READY. The links are made, used and
// deleted on this thread only; the bar starts it, calls SendConnect and
// posts WM_QUIT.

#include "platform/messagethread.h"
#include "platform/windowmessages.h"

#include <atomic>
#include <memory>

class CNYFAdminSocket;
class CNYFLevel1Socket;
class CLookupSocket;

class CNyroFeedMonitorThread : public halv::MessageThread {
    Q_OBJECT
public:
    // Waits after failed admin connects before the same link tries again:
    // short at first, as a feed client just started listens within
    // milliseconds, then doubling up to the longest, so a feed that stays
    // away costs no busy loop.
    static constexpr unsigned kAdminFirstRetryMs = 10;
    static constexpr unsigned kAdminRetryMs = 250;

    // bar: the window that gets WM_FEED_CONNECTED, WM_FEED_DISCONNECTED and
    // WM_FEED_READY. The object deletes itself when the thread ends.
    explicit CNyroFeedMonitorThread(halv::Hwnd bar, QObject* parent = nullptr);
    ~CNyroFeedMonitorThread() override;

    // From the bar's thread: the admin link sends "S,CONNECT\r\n", or a new
    // admin link is made when there is none (or its send failed).
    void SendConnect();

    // Tests only: the step of the upgrade check's blocking calls.
    void SetUpgradeStepMs(int ms) { m_upgradeStepMs = ms; }
    // Whether the links exist right now (read from any thread, for tests).
    bool HasAdminLink() const { return m_hasAdmin.load(); }
    bool HasLevel1Link() const { return m_hasLevel1.load(); }
    bool UpgradeCheckDone() const { return m_upgradeCheckDone.load(); }

    // Threads that have not ended yet, process-wide.
    static int RunningCount();

protected:
    bool initInstance() override;
    int exitInstance(int exitCode) override;
    bool threadMessage(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam) override;

private:
    void StartLinks();
    int ConnectAdminSocket(bool create);
    void DoSendConnect();
    void OnFeedConnected();
    void OnFeedDisconnected(halv::WParam wParam);
    void OnAdminConnectResult(int error);
    void CheckForUpgrade();
    void DeleteAdminLink();
    void DeleteLevel1Link(bool close);
    void StopRetry();
    void NoteLinks();

    // Made, used and freed on the thread.
    std::unique_ptr<CNYFAdminSocket> m_adminSocket;
    std::unique_ptr<CNYFLevel1Socket> m_level1Socket;
    std::unique_ptr<CLookupSocket> m_lookupSocket;

    halv::Hwnd m_bar;
    halv::TimerId m_retryTimer = 0;
    unsigned m_retryMs = kAdminFirstRetryMs; // the next wait
    int m_upgradeStepMs;
    std::atomic<bool> m_hasAdmin{false}, m_hasLevel1{false}, m_upgradeCheckDone{false};
};
