#include "feedwire/socketsendguard.h"

#include "feedwire/feedwirelog.h"
#include "platform/socketerrors.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <sys/ioctl.h>
#include <utility>

namespace halv {

namespace {

// Bytes the kernel holds that the owner has not read yet.
bool KernelHoldsInput(qintptr fd)
{
    int queued = 0;
    return fd >= 0 && ::ioctl(int(fd), FIONREAD, &queued) == 0 && queued > 0;
}

} // namespace

SocketSendGuard::SocketSendGuard(std::function<void(int)> onLost) : m_onLost(std::move(onLost)) {}

SocketSendGuard::~SocketSendGuard() = default;

void SocketSendGuard::Attach(QAbstractSocket* socket, Mode mode)
{
    m_context.reset(); // the old socket's signals, timers and any report under way
    m_timer = nullptr;
    m_idleTimer = nullptr;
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
        m_idleTimer = new QTimer(m_context.get());
        m_idleTimer->setSingleShot(true);
        QObject::connect(m_idleTimer, &QTimer::timeout, m_context.get(), [this] { LookIdle(); });
        // Only a time stamp per arrival: the clock is looked at when it runs out.
        QObject::connect(socket, &QAbstractSocket::readyRead, m_context.get(),
                         [this] { m_received = SendBacklog::Clock::now(); });
        QObject::connect(socket, &QAbstractSocket::connected, m_context.get(), [this] { StartIdleClock(); });
        QObject::connect(socket, &QAbstractSocket::disconnected, m_idleTimer, &QTimer::stop);
        StartIdleClock();
    }
    QObject::connect(socket, &QAbstractSocket::bytesWritten, m_context.get(), [this] { Look(); });
}

void SocketSendGuard::Reset()
{
    m_backlog.Track(0, 0);
    m_added = 0;
    m_fault = Fault::None;
    m_pace.Reset();
    ++m_link;
    if (m_timer)
        m_timer->stop();
    StartIdleClock();
}

qint64 SocketSendGuard::Write(const char* data, qint64 size)
{
    if (!m_socket || size < 0 || Failed())
        return -1;
    if (!m_backlog.Admits(std::size_t(m_socket->bytesToWrite()), std::size_t(size))) {
        Fail(Fault::Stalled, kWsaETimedOut);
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
        if (!m_socket || Failed())
            return false;
        Look();
        if (Failed())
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
    if (!m_socket || !m_context || Failed())
        return;
    const auto now = SendBacklog::Clock::now();
    const std::size_t waiting = std::size_t(m_socket->bytesToWrite())
                                + SendBacklog::KernelQueue(int(m_socket->socketDescriptor()));
    m_backlog.Track(waiting, std::exchange(m_added, 0), now);
    if (m_backlog.Stalled(now)) {
        Fail(Fault::Stalled, kWsaETimedOut);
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

void SocketSendGuard::LineTooLong(int maxBytes)
{
    if (Failed() || !m_context)
        return;
    if (m_onLost)
        qCWarning(lcFeedwire, "the peer on port %u sent a line longer than %d bytes: the link is dropped",
                  unsigned(m_socket ? m_socket->peerPort() : 0), maxBytes);
    Fail(Fault::LineTooLong, kWsaEMsgSize);
}

void SocketSendGuard::SetIdleLimit(std::chrono::milliseconds limit)
{
    m_idleLimit = std::max(limit, std::chrono::milliseconds(0));
    StartIdleClock();
}

void SocketSendGuard::StartIdleClock()
{
    m_received = SendBacklog::Clock::now();
    if (!m_idleTimer)
        return;
    const std::chrono::milliseconds limit = SilenceLimit();
    if (limit.count() > 0 && m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !Failed())
        m_idleTimer->start(limit);
    else
        m_idleTimer->stop();
}

void SocketSendGuard::LookIdle()
{
    const std::chrono::milliseconds limit = SilenceLimit();
    if (!m_socket || Failed() || limit.count() <= 0 || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const auto now = SendBacklog::Clock::now();
    // What waits unread has arrived: the owner reads on its own time.
    if (m_socket->bytesAvailable() > 0 || KernelHoldsInput(m_socket->socketDescriptor()))
        m_received = now;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_received + limit - now);
    if (left.count() > 0) {
        m_idleTimer->start(left);
        return;
    }
    if (m_onLost)
        qCWarning(lcFeedwire, "the peer on port %u has sent nothing for %lld ms, past its own pace: the link is dropped",
                  unsigned(m_socket->peerPort()), static_cast<long long>(limit.count()));
    Fail(Fault::Silent, kWsaETimedOut);
}

void SocketSendGuard::Fail(Fault fault, int error)
{
    if (Failed() || !m_context)
        return;
    if (fault == Fault::Stalled && m_onLost)
        qCWarning(lcFeedwire, "the peer on port %u takes nothing of %zu bytes sent to it: the link is dropped",
                  unsigned(m_socket ? m_socket->peerPort() : 0),
                  std::max(m_backlog.Waiting(), std::size_t(m_socket ? m_socket->bytesToWrite() : 0)));
    m_fault = fault;
    if (m_timer)
        m_timer->stop();
    if (m_idleTimer)
        m_idleTimer->stop();
    if (!m_onLost)
        return; // blocking: WaitSent or Write tells
    // Never inside the owner's send or line: it may be in the middle of one.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, error, link = m_link] {
            if (link == m_link)
                m_onLost(error);
        },
        Qt::QueuedConnection);
}

} // namespace halv
