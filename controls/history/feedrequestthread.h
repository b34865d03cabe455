#pragma once

// What the time-and-sales and chart request threads share: the thread and
// its two links to the local feed client, the history link (lookup port) and
// the level-1 link. Both are made on the thread when it starts and closed
// when it ends. Writes may be queued from any thread; they wait per link
// until that link is up and go out on the thread in the order queued. The
// level-1 hello goes out first, on connect. A history write also waits for
// the level-1 writes queued before it: a watch asked before a history goes
// out before it, so the feed sees the watch first. A link that fails or closes is
// not made again: the subclass hears of it (LinkDown) and shows it, and a
// window opened after that needs a thread of its own (CRequestThreadRoster).

#include "platform/messagethread.h"
#include "platform/windowmessages.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CNYFStreamSocket;

namespace halv {

namespace history {
class CNYFHistorySocket;
class CNYFLevel1Socket;
} // namespace history

class CFeedRequestThread : public MessageThread {
    Q_OBJECT
public:
    enum class Link { History, Level1 };
    // Where writes go in place of the sockets; both links then count as up.
    using Sender = std::function<void(Link, std::string_view)>;
    using LogCategory = const QLoggingCategory& (*)();

    static constexpr const char* kFeedHost = "127.0.0.1";
    // Posted by the level-1 socket on connect; wParam the connect error.
    static constexpr MsgId kLevel1ConnectedMessage = WM_USER + 6;
    // Writes queued from another thread wait for this one.
    static constexpr MsgId kFlushWritesMessage = WM_USER + 7;

    ~CFeedRequestThread() override;

    // Ports in place of the registry's; 0 keeps the registry's. Before start.
    virtual void SetPorts(unsigned short level1, unsigned short lookup);
    // Before start, or without ever starting (writes then go out on the caller).
    void SetSender(Sender sender);
    // Asks a running thread to end until it has, waiting stepMs at a time
    // (a step that runs out is logged). From the thread that made it.
    void Stop(int stepMs);
    // Writes still waiting for their link.
    std::vector<std::string> PendingWrites(Link link) const;

    // A link could not be made or was lost while the thread ran; from any
    // thread. Nothing makes it again.
    bool LinksDown() const { return m_linksDown.load(); }

    // The "S,SET CLIENT NAME" line both links announce the client with.
    const char* ClientNameLine() const { return m_clientNameLine; }

    // On the thread (or, never started, on the caller's).
    virtual void OnHistoryLine(const char* line) = 0;
    virtual void OnLevel1Line(const char* line) = 0;
    void OnHistoryConnected(int error);
    void OnLevel1Connected(WParam error, LParam);
    void OnLinkClosed(Link link, int error);
    // The level-1 link's question to a quiet feed: unanswered for seconds,
    // or 0 when the feed sends again. The link stays.
    void OnLinkQuiet(Link link, int seconds);

protected:
    // clientNameLine: kept, not copied; log: the subclass's category.
    CFeedRequestThread(const char* clientNameLine, LogCategory log, QObject* parent);

    // Ends a running thread and waits for it. A subclass's destructor calls
    // it first, while the parts its overrides use still stand.
    void EndThread();

    // Makes both links, unless a sender stands in for them.
    bool initInstance() override;
    // Closes both links; their closing is no failure.
    int exitInstance(int exitCode) override;
    bool threadMessage(MsgId msg, WParam wParam, LParam lParam) override;

    // From any thread.
    void QueueWrite(Link link, std::string text);
    // A symbol a watch may name: not empty and safe on a feed command (an
    // unsafe one is logged).
    bool Watchable(std::string_view symbol) const;
    // The symbol of a level-1 line (field 1), empty when it has none.
    static std::string_view Level1Symbol(std::string_view line);
    // A line of a symbol no one watches: asks the feed to stop sending it,
    // unless the line is none of a symbol's (system, time or news lines).
    void UnwatchUnwanted(char kind, std::string_view symbol);
    // On the thread, or on the caller's when it is not running.
    void FlushWrites();
    // From here on a closing link is no failure.
    void MarkStopping() { m_stopping.store(true); }
    bool IsStopping() const { return m_stopping.load(); }
    unsigned short LookupPort() const { return m_lookupPort; }
    // Both sockets connected (false with a sender).
    bool LinksConnected() const;

    // On the thread: a link came up (level 1: the hello went out), or could
    // not be made or was lost while the thread ran.
    virtual void LinkUp(Link) {}
    virtual void LinkDown(Link, int) {}
    // On the thread: the feed has left a question unanswered for seconds
    // (told again as they grow), or answers again (0). The link stays up.
    virtual void LinkQuiet(Link, int) {}

    const LogCategory m_log;

private:
    CNYFStreamSocket* SocketOf(Link link) const;
    // Marks the links down before the subclass hears of it.
    void ReportDown(Link link, int error);

    const char* const m_clientNameLine;
    std::unique_ptr<history::CNYFHistorySocket> m_historySocket;
    std::unique_ptr<history::CNYFLevel1Socket> m_level1Socket;
    unsigned short m_level1Port = 0, m_lookupPort = 0;
    Sender m_sender;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_linksDown{false};

    // A write and its place in the order of all writes queued.
    struct QueuedWrite {
        uint64_t order;
        std::string text;
    };
    mutable std::mutex m_writeLock;
    std::deque<QueuedWrite> m_historyWrites, m_level1Writes;
    uint64_t m_writesQueued = 0;
    // The link is up (level 1: its hello went out), under m_writeLock.
    bool m_historyReady = false, m_level1Ready = false;
    // The level-1 link failed or closed: history writes wait for none of its writes.
    bool m_level1Lost = false;
};

} // namespace halv
