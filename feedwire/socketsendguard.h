#pragma once

// The guards of a feed link on a Qt socket, which keeps what the kernel
// does not take yet in a buffer of its own. Each finds a fault that ends
// the link:
//   - what waits (Qt's buffer and the kernel's send queue) would pass the
//     send backlog's bound, or bytes wait its StallAfter() with none taken:
//     the peer has stopped reading (feedwire/sendbacklog.h);
//   - the owner met a line too long for its buffer (LineTooLong): what
//     follows cannot be trusted to start a line, and a line with no end
//     would leave the link silent for good;
// A fault is said once in the log, nothing more is sent, and the owner is
// told once, from the event loop (never inside its send or its line), to
// drop the link as a lost one.
//
// Silence is no fault (feedwire/feedsilence.h): a link whose owner gives a
// question (AskWhenQuiet) sends it when nothing has come for a while, and
// tells its owner when nothing has come since (the link is kept, its values
// stale) and when bytes come again.
//
// Only bytes the peer takes restart the stall clock. Bytes a send adds are
// counted before the socket is flushed, since Qt tells of the bytes it
// hands the kernel (bytesWritten) inside the flush: counted after it, a
// send to a peer that takes nothing would look like progress.
//
// A link that blocks in place of running an event loop (a short exchange
// on a thread of its own) attaches in the blocking mode and waits for its
// bytes with WaitSent: the same bound and the same clock, looked at while
// it waits, the stall told by WaitSent's answer instead of a report.
//
// Used on the socket's thread only.

#include "feedwire/feedsilence.h"
#include "feedwire/sendbacklog.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace halv {

class SocketSendGuard {
public:
    enum class Mode { EventLoop, Blocking };
    enum class Fault { None, Stalled, LineTooLong };

    // onLost(error): the link has a fault; error is the platform's socket
    // error number for it (platform/socketerrors.h): kWsaEMsgSize for a line
    // too long, kWsaETimedOut otherwise. Called from the event loop, at most
    // once a link (a blocking link may pass none).
    explicit SocketSendGuard(std::function<void(int error)> onLost);
    ~SocketSendGuard();
    SocketSendGuard(const SocketSendGuard&) = delete;
    SocketSendGuard& operator=(const SocketSendGuard&) = delete;

    // Guards the sends of socket from now on (null: none), with a clear clock.
    void Attach(QAbstractSocket* socket, Mode mode = Mode::EventLoop);
    // A new link on the same socket: clear clocks, no fault.
    void Reset();

    // Writes the bytes and hands them to the kernel as far as it takes them.
    // -1, with nothing written, once the link has a fault or when the bytes
    // would pass the bound (which stalls it); -1 also when Qt refuses them.
    qint64 Write(const char* data, qint64 size);
    // The peer took nothing of what waits.
    bool Stalled() const { return m_fault == Fault::Stalled; }
    // Any fault: the link is being dropped, nothing more is read from it.
    bool Failed() const { return m_fault != Fault::None; }
    // Blocking mode: waits until the kernel has taken every byte Qt keeps,
    // looking at what waits as it goes. False once the link has stalled,
    // the deadline has passed or the link has ended with bytes unsent.
    bool WaitSent(QDeadlineTimer deadline);
    // Bytes the peer had not taken at the last look.
    std::size_t Waiting() const { return m_backlog.Waiting(); }
    void SetStallAfter(std::chrono::milliseconds after) { m_backlog.SetStallAfter(after); }

    // The owner's line cutter dropped a line longer than maxBytes.
    void LineTooLong(int maxBytes);

    // Event-loop mode: after a silence, question() gives the line to send
    // (with its end; empty while the owner has nothing to ask), and
    // onQuiet(seconds) tells the owner that nothing has come for seconds
    // since a question went out (told again as they grow), onQuiet(0) that
    // bytes came again. Every byte the link receives counts, however the
    // owner reads it (on readyRead, from a timer straight from the
    // descriptor, or not yet: bytes waiting unread count as come). Without
    // a question, silence is not looked at.
    void AskWhenQuiet(std::function<std::string()> question, std::function<void(int seconds)> onQuiet);
    // Shorter times for tests.
    void SetQuietTimes(FeedSilence::Times times);
    const FeedSilence::Times& QuietTimes() const { return m_silence.GetTimes(); }
    // A question of this link is unanswered.
    bool IsUnanswered() const { return m_silence.IsUnanswered(); }
    // Questions sent on this link, all told.
    long QuestionsSent() const { return m_questionsSent; }

private:
    // Hands what Qt keeps to the kernel, and looks at what waits.
    void Flush();
    // Looks at what the peer has not taken, with the bytes added since the
    // last look; a stalled link has a fault.
    void Look();
    // A quiet clock from now, when the link is up and has a question.
    void StartQuietClock();
    void LookQuiet();
    // Bytes the link received since the last look, read or not, came when
    // the kernel says the last of them did.
    void CountKernelInput(FeedSilence::Clock::time_point now);
    void Arrived(FeedSilence::Clock::time_point at);
    void Fail(Fault fault, int error);

    std::function<void(int)> m_onLost;
    SendBacklog m_backlog;
    QPointer<QAbstractSocket> m_socket;
    std::unique_ptr<QObject> m_context; // the socket's signals, the timers and the report: one per Attach
    QTimer* m_timer = nullptr;          // the stall clock; a child of the context; none when blocking
    QTimer* m_quietTimer = nullptr;     // likewise, the silence clock
    std::size_t m_added = 0;            // written since the last look
    Fault m_fault = Fault::None;
    unsigned m_link = 0;                // counts Resets: a report under way is for its own link only
    std::function<std::string()> m_question;
    std::function<void(int)> m_onQuiet;
    FeedSilence m_silence;              // this link's silence and its questions
    std::int64_t m_received = -1;       // the kernel's count of bytes received, at the last look
    long m_questionsSent = 0;
};

} // namespace halv
