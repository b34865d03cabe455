#include "feedwire/socketsendguard.h"

#include <QTimer>

#include <algorithm>
#include <limits>

#include <utility>

namespace halv {

SocketSendGuard::SocketSendGuard(std::function<void(std::size_t)> onStall) : m_onStall(std::move(onStall)) {}

SocketSendGuard::~SocketSendGuard() = default;

void SocketSendGuard::Attach(QAbstractSocket* socket, Mode mode)
{
    m_context.reset(); // the old socket's signals, timer and any report under way
    m_timer = nullptr;
    m_socket = socket;
    Reset();
    if (!socket)
        return;
    m_context = std::make_unique<QObject>();
    if (mode == Mode::EventLoop) {
        // A blocking link's thread may have no event loop to run a timer:
        // WaitSent looks in its place.
        m_timer = new QTimer(m_context.get());
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_context.get(), [this] { Look(); });
    }
    QObject::connect(socket, &QAbstractSocket::bytesWritten, m_context.get(), [this] { Look(); });
}

void SocketSendGuard::Reset()
{
    m_backlog.Track(0, 0);
    m_added = 0;
    m_stalled = false;
    ++m_link;
    if (m_timer)
        m_timer->stop();
}

qint64 SocketSendGuard::Write(const char* data, qint64 size)
{
    if (!m_socket || size < 0)
        return -1;
    if (m_stalled)
        return -1;
    if (!m_backlog.Admits(std::size_t(m_socket->bytesToWrite()), std::size_t(size))) {
        Stall();
        return -1;
    }
    const qint64 n = m_socket->write(data, size);
    if (n > 0)
        m_added += std::size_t(n);
    if (n >= 0)
        Flush();
    return n;
}

void SocketSendGuard::Flush()
{
    if (!m_socket)
        return;
    m_socket->flush();
    Look();
}

bool SocketSendGuard::WaitSent(QDeadlineTimer deadline)
{
    for (;;) {
        if (!m_socket || m_stalled)
            return false;
        Look();
        if (m_stalled)
            return false;
        if (m_socket->bytesToWrite() == 0)
            return true;
        if (m_socket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return false;
        // Until the kernel takes more, the clock runs out or the deadline passes.
        const int left = m_backlog.MsUntilStall();
        const qint64 remaining = deadline.remainingTime(); // -1: forever
        qint64 wait = left < 0 ? remaining : qint64(left) + 1;
        if (remaining >= 0)
            wait = std::min(wait, remaining);
        m_socket->waitForBytesWritten(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
    }
}

void SocketSendGuard::Look()
{
    if (!m_socket || !m_context || m_stalled)
        return;
    const auto now = SendBacklog::Clock::now();
    const std::size_t waiting = std::size_t(m_socket->bytesToWrite())
                                + SendBacklog::KernelQueue(int(m_socket->socketDescriptor()));
    m_backlog.Track(waiting, std::exchange(m_added, 0), now);
    if (m_backlog.Stalled(now)) {
        Stall();
        return;
    }
    if (!m_timer)
        return; // blocking: WaitSent looks again
    const int left = m_backlog.MsUntilStall(now);
    if (left < 0)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start(left); // looks again then; bytes taken meanwhile restart the clock
}

void SocketSendGuard::Stall()
{
    if (m_stalled || !m_context)
        return;
    m_stalled = true;
    if (m_timer)
        m_timer->stop();
    if (!m_onStall)
        return; // blocking: WaitSent or Write tells
    // Never inside the owner's send: it may be in the middle of a line.
    const std::size_t waiting = std::max(m_backlog.Waiting(), std::size_t(m_socket ? m_socket->bytesToWrite() : 0));
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, waiting, link = m_link] {
            if (link == m_link)
                m_onStall(waiting);
        },
        Qt::QueuedConnection);
}

} // namespace halv
