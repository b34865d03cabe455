#pragma once

// The main frame's own link to the feed client's level-1 port for the news
// stream: it takes news on and posts every headline line ("N,...") with
// HALVMDS_SCROLL_NEWS_MESSAGE to the windows it was given. Connected once;
// not reopened after the feed client drops it. A quiet feed is asked
// "S,REQUEST STATS" and kept however long it is still; one that leaves the
// question unanswered is shown stale until it sends again. Its windows learn
// of a link that could not be made, was dropped or does not answer from
// LinkState().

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
    // Shorter question times for tests (feedwire/feedsilence.h).
    void SetQuietTimes(FeedSilence::Times times) { m_guard.SetQuietTimes(times); }
    const FeedSilence::Times& QuietTimes() const { return m_guard.QuietTimes(); }
    // A question asked of the quiet feed is unanswered (the link is kept).
    bool IsUnanswered() const { return m_guard.IsUnanswered(); }
    long QuestionsSent() const { return m_guard.QuestionsSent(); }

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
