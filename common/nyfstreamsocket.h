#pragma once

// Asynchronous TCP client socket under every line-oriented link to the local
// feed client. Received bytes are cut into lines in one fixed buffer (the
// feed's line cutter): CR and LF end lines, empty lines are dropped, an
// unfinished line waits for the next receive, and a line too long for the
// buffer is dropped to its end. The lines of one receive go together to the
// virtual OnMessages; by default it hands each to the virtual OnMessage. The
// bytes are read from the descriptor straight into the cutter's buffer: Qt
// holds at most one byte of its own, or kLaterReadBytes for a subclass that
// reads on its own time rather than in OnReceive.
//
// Sends never wait: Qt keeps what the kernel does not take yet, within the
// feed links' bound. A peer that takes nothing or a line too long for the
// buffer are faults of the link (feedwire/socketsendguard.h): it is dropped
// and reported in OnClose as a lost one (kWsaEMsgSize for the line,
// kWsaETimedOut otherwise). Silence is none: a link with a question
// (AskWhenQuiet, as a level-1 link asks "S,REQUEST STATS") asks its quiet
// peer and is told when the question goes unanswered, and when bytes come
// again; the link stays.
//
// Used only on the thread that calls Create; that thread must run an event
// loop. Connect completes later in OnConnect; a lost link, and Close, are
// reported in OnClose. Errors are the platform's socket error numbers
// (platform/socketerrors.h).

#include "common/socketstatistics.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "feedwire/suiteconstants.h"
#include "platform/straightreadturn.h"

#include <QAbstractSocket>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QObject;
class QTcpSocket;

class CNYFStreamSocket {
public:
    static constexpr int kBufferCapacity = halv::kFeedLineBuffer;
    static constexpr int kSocketError = -1;
    // Most lines handed over in one OnMessages.
    static constexpr int kBatchLines = 512;
    // What Qt keeps for a subclass that reads on its own time (from a timer,
    // in budgets): past it the rest waits in the kernel and the feed, so a
    // feed at full rate is paced to the reader instead of filling memory.
    static constexpr int kLaterReadBytes = 1 << 20;

    // The lines of one receive, in order, each without its line end and
    // followed by a NUL; valid only during OnMessages. Going through them
    // stops once the link is closed, as a Close while a line is handled
    // drops the rest.
    class LineBatch {
    public:
        struct End {};
        class Iterator {
        public:
            std::string_view operator*() const { return *m_at; }
            Iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            bool operator==(End) const;

        private:
            friend class LineBatch;
            Iterator(const LineBatch* lines, const std::string_view* at) : m_lines(lines), m_at(at) {}
            const LineBatch* m_lines;
            const std::string_view* m_at;
        };

        LineBatch(const std::string_view* begin, int count, const unsigned* generation)
            : m_begin(begin), m_end(begin + count), m_generation(generation), m_open(*generation)
        {
        }
        Iterator begin() const { return {this, m_begin}; }
        End end() const { return {}; }
        // Lines reached before a Close stopped them; all when none did.
        int Reached() const { return static_cast<int>((m_stoppedAt ? m_stoppedAt : m_end) - m_begin); }

    private:
        const std::string_view* m_begin;
        const std::string_view* m_end;
        const unsigned* m_generation;
        unsigned m_open;
        mutable const std::string_view* m_stoppedAt = nullptr;
    };

    // capacity: bytes of the receive buffer, the longest line kept plus two
    // (its line end and a NUL); a longer line drops the link.
    explicit CNYFStreamSocket(int capacity = kBufferCapacity);
    virtual ~CNYFStreamSocket();
    CNYFStreamSocket(const CNYFStreamSocket&) = delete;
    CNYFStreamSocket& operator=(const CNYFStreamSocket&) = delete;

    // Makes the socket on the calling thread. Connect does it when needed.
    bool Create();
    // Shuts sending (how 1), receiving (0) or both (2) down; pending sends
    // go out first.
    bool ShutDown(int how = 2);
    bool IsConnected() const;
    int GetLastError() const { return m_lastError; }
    int GetLastReceiveCount() const { return m_lastReceiveCount; }
    int GetBufferCapacity() const { return m_lines.Capacity(); }
    // Lines that did not fit the buffer; each dropped its link.
    long GetOverlongLines() const { return static_cast<long>(m_lines.OverlongLines()); }
    // Whether the link was dropped because its peer took nothing sent to it.
    bool IsStalled() const { return m_sendGuard.Stalled(); }
    // A fault was found on the link: it is being dropped, nothing more is read.
    bool IsDropping() const { return m_sendGuard.Failed(); }
    // How long bytes may wait with none taken (tests shorten it).
    void SetStallAfter(std::chrono::milliseconds after) { m_sendGuard.SetStallAfter(after); }
    // Asks the peer after a silence (feedwire/socketsendguard.h): question
    // gives the line, onQuiet(seconds) says it has gone unanswered so long,
    // onQuiet(0) that the peer sends again. Called on the socket's thread.
    void AskWhenQuiet(std::function<std::string()> question, std::function<void(int seconds)> onQuiet)
    {
        m_sendGuard.AskWhenQuiet(std::move(question), std::move(onQuiet));
    }
    // Shorter times for tests.
    void SetQuietTimes(halv::FeedSilence::Times times) { m_sendGuard.SetQuietTimes(times); }
    const halv::FeedSilence::Times& QuietTimes() const { return m_sendGuard.QuietTimes(); }
    bool IsUnanswered() const { return m_sendGuard.IsUnanswered(); }
    long QuestionsSent() const { return m_sendGuard.QuestionsSent(); }
    CSocketStatistics& GetStatistics() { return *m_statistics; }
    const CSocketStatistics& GetStatistics() const { return *m_statistics; }

    // The complete lines of one receive. Subclasses take them here, without
    // a virtual call per line; the default hands each to OnMessage.
    virtual void OnMessages(const LineBatch& lines);
    // One complete line, without its line end; valid only during the call.
    virtual void OnMessage(const char* line);
    // Starts connecting; normally false with kWsaEWouldBlock, the outcome
    // follows in OnConnect. kWsaEIsConn when connected, kWsaEAlready while
    // a connect is under way.
    virtual bool Connect(const char* host, unsigned int port);
    // Cuts the count new bytes after the kept ones into lines.
    virtual void ProcessReceivedData(int count);

    // Reports OnClose(0), as a lost link would be.
    virtual void Close();
    // Bytes received or sent, or kSocketError with the error in GetLastError.
    // Receive gives 0 once the peer has closed and nothing is left. Flags are
    // accepted for the callers' sake and not used.
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual void OnReceive(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

protected:
    // For a subclass that cuts its lines itself: one longer than maxBytes
    // came, and the link is dropped as for one of the socket's own.
    void LineTooLong(int maxBytes) { m_sendGuard.LineTooLong(maxBytes); }
    // For a subclass's OnMessages: each line to the subclass's own
    // OnMessage, called directly rather than through the virtual table.
    template <class Socket>
    static void PassEach(Socket& socket, const LineBatch& lines)
    {
        for (std::string_view line : lines)
            socket.Socket::OnMessage(line.data());
    }

    int m_lastReceiveCount = 0;
    int m_lastError = 0;
    std::unique_ptr<CSocketStatistics> m_statistics;
    halv::LineCutter m_lines; // the receive buffer and its unfinished line
    std::unique_ptr<std::string_view[]> m_batch; // the lines handed to OnMessages

private:
    void attach();
    void detach();
    // all: take the input to its end, as after the peer's close; otherwise
    // one turn of it.
    void onReadyRead(bool all = false);
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void deliverConnect(int error);
    void deliverPendingConnect();
    // A fault of the link, told from the event loop: OnClose reports error.
    void onLinkLost(int error);

    QObject* m_guard = nullptr;     // context of the socket's signals; one per link
    QTcpSocket* m_socket = nullptr;
    bool m_connectPending = false;  // a connect outcome not yet reported
    int m_pendingConnectError = 0;
    bool m_connectReported = false; // OnConnect(0) ran for this link
    int m_closeError = 0;
    bool m_shutdownPending = false; // shut sending down once the last bytes are out
    unsigned m_closeGeneration = 0; // counts Close calls, to notice one made in OnMessage
    halv::SocketSendGuard m_sendGuard{[this](int error) { onLinkLost(error); }}; // a fault: nothing more is read
    halv::StraightReadTurn m_turn{[this] { onReadyRead(); }};
};

inline bool CNYFStreamSocket::LineBatch::Iterator::operator==(End) const
{
    if (m_at == m_lines->m_end)
        return true;
    if (*m_lines->m_generation == m_lines->m_open)
        return false;
    m_lines->m_stoppedAt = m_at;
    return true;
}
