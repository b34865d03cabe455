#pragma once

// The two guards of a feed link on a Qt socket, which keeps what the kernel
// does not take yet in a buffer of its own: what waits (Qt's buffer and the
// kernel's send queue) stays within the send backlog's bound, and bytes
// that wait its StallAfter() with none taken mean the peer has stopped
// reading (feedwire/sendbacklog.h). Either way the link has stalled: the
// owner is told once, from the event loop, and drops the link as a lost one.
//
// Only bytes the peer takes restart the clock. Bytes a send adds are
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

#include "feedwire/sendbacklog.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class QTimer;

namespace halv {

class SocketSendGuard {
public:
    enum class Mode { EventLoop, Blocking };

    // onStall(waiting): the peer took nothing of waiting bytes; called from
    // the event loop, at most once a link (a blocking link may pass none).
    explicit SocketSendGuard(std::function<void(std::size_t waiting)> onStall);
    ~SocketSendGuard();
    SocketSendGuard(const SocketSendGuard&) = delete;
    SocketSendGuard& operator=(const SocketSendGuard&) = delete;

    // Guards the sends of socket from now on (null: none), with a clear clock.
    void Attach(QAbstractSocket* socket, Mode mode = Mode::EventLoop);
    // A new link on the same socket: a clear clock, not stalled.
    void Reset();

    // Writes the bytes and hands them to the kernel as far as it takes them.
    // -1, with nothing written, once the link has stalled or when the bytes
    // would pass the bound (which stalls it); -1 also when Qt refuses them.
    qint64 Write(const char* data, qint64 size);
    bool Stalled() const { return m_stalled; }
    // Blocking mode: waits until the kernel has taken every byte Qt keeps,
    // looking at what waits as it goes. False once the link has stalled,
    // the deadline has passed or the link has ended with bytes unsent.
    bool WaitSent(QDeadlineTimer deadline);
    // Bytes the peer had not taken at the last look.
    std::size_t Waiting() const { return m_backlog.Waiting(); }
    void SetStallAfter(std::chrono::milliseconds after) { m_backlog.SetStallAfter(after); }

private:
    // Hands what Qt keeps to the kernel, and looks at what waits.
    void Flush();
    // Looks at what the peer has not taken, with the bytes added since the
    // last look; a stalled link is reported.
    void Look();
    void Stall();

    std::function<void(std::size_t)> m_onStall;
    SendBacklog m_backlog;
    QPointer<QAbstractSocket> m_socket;
    std::unique_ptr<QObject> m_context; // the socket's signals, the timer and the report: one per Attach
    QTimer* m_timer = nullptr;          // a child of the context; none when blocking
    std::size_t m_added = 0;            // written since the last look
    bool m_stalled = false;
    unsigned m_link = 0;                // counts Resets: a report under way is for its own link only
};

} // namespace halv
