#pragma once

// The main frame's own link to the feed client's level-1 port for the news
// stream: it takes news on and posts every headline line ("N,...") with
// HALVMDS_SCROLL_NEWS_MESSAGE to the windows it was given. Connected once;
// not reopened after the feed client drops it. A feed that sends nothing for
// longer than the pace of its time lines allows (feedwire/feedpace.h) hangs:
// the link is dropped as when the feed closes it. One that told the time
// once or never is kept. Its windows learn of a link that could not be made
// or was dropped from LinkState().

#include "common/feedlinkstate.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/windowmessages.h"

#include <QObject>

#include <chrono>
#include <vector>

class QTcpSocket;

namespace halv {

class CScrollingNewsSocket : public QObject {
    Q_OBJECT
public:
    // 1 MB of line and its NUL.
    static constexpr int kBufferBytes = 1048577;

    explicit CScrollingNewsSocket(QObject* parent = nullptr);
    ~CScrollingNewsSocket() override;

    void AddWindow(Hwnd window);
    // True when connected (already, or now). Waits for the connection with
    // a short limit, as the frame's creation did.
    bool ConnectNews();
    bool IsConnected() const { return m_connected; }
    // Closes the link as its window goes; no window is told.
    void Close();
    // Live once connected; absent when it could not be made, lost when it
    // was dropped under its windows.
    const FeedLinkState& LinkState() const { return m_link; }
    // The floor of how long the feed may send nothing once the pace of its
    // time lines is known (tests shorten it); zero is off.
    void SetIdleLimit(std::chrono::milliseconds limit) { m_guard.SetIdleLimit(limit); }
    bool IsTimeTold() const { return m_guard.IsTimeTold(); }
    // What the link is held to now; zero while it is held to none.
    std::chrono::milliseconds SilenceLimit() const { return m_guard.SilenceLimit(); }

    // Cuts received bytes into lines and posts the headlines.
    void Receive(const char* data, qsizetype size);

private:
    void OnReceive();
    // The link goes under its windows: the feed closed it, or it broke a guard.
    void Drop();

    MsgId m_message;
    bool m_connected = false;
    std::vector<Hwnd> m_windows;
    LineCutter m_cutter;
    QTcpSocket* m_socket = nullptr;
    SocketSendGuard m_guard; // the link's guards: its hello, and the idle limit
    FeedLinkState m_link;
};

} // namespace halv
