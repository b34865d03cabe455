#include "feedwire/socketsendguard.h"

#include "feedwire/feedwirelog.h"
#include "platform/socketerrors.h"

#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <utility>

namespace halv {

namespace {

// Bytes the kernel holds that the owner has not read yet.
bool KernelHoldsInput(qintptr fd)
{
    int queued = 0;
    return fd >= 0 && ::ioctl(int(fd), FIONREAD, &queued) == 0 && queued > 0;
}

// What the kernel has received on the link, whoever read it.
struct KernelInput {
    std::int64_t bytes = -1;             // all told; -1 when it does not say
    std::chrono::milliseconds since{0};  // since the last of them came
};

KernelInput KernelReceived(qintptr fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (fd < 0 || ::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) != 0
        || length < socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
        return {};
    return {std::int64_t(info.tcpi_bytes_received), std::chrono::milliseconds(info.tcpi_last_data_recv)};
}

} // namespace

SocketSendGuard::SocketSendGuard(std::function<void(int)> onLost) : m_onLost(std::move(onLost)) {}

SocketSendGuard::~SocketSendGuard() = default;

void SocketSendGuard::Attach(QAbstractSocket* socket, Mode mode)
{
    m_context.reset(); // the old socket's signals, timers and any report under way
    m_timer = nullptr;
    m_quietTimer = nullptr;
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
        m_quietTimer = new QTimer(m_context.get());
        m_quietTimer->setSingleShot(true);
        QObject::connect(m_quietTimer, &QTimer::timeout, m_context.get(), [this] { LookQuiet(); });
        QObject::connect(socket, &QAbstractSocket::readyRead, m_context.get(), [this] { Arrived(FeedSilence::Clock::now()); });
        QObject::connect(socket, &QAbstractSocket::connected, m_context.get(), [this] { StartQuietClock(); });
        QObject::connect(socket, &QAbstractSocket::disconnected, m_quietTimer, &QTimer::stop);
        StartQuietClock();
    }
    QObject::connect(socket, &QAbstractSocket::bytesWritten, m_context.get(), [this] { Look(); });
}

void SocketSendGuard::Reset()
{
    m_backlog.Track(0, 0);
    m_added = 0;
    m_fault = Fault::None;
    ++m_link;
    if (m_timer)
        m_timer->stop();
    StartQuietClock();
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

void SocketSendGuard::AskWhenQuiet(std::function<std::string()> question, std::function<void(int)> onQuiet)
{
    m_question = std::move(question);
    m_onQuiet = std::move(onQuiet);
    StartQuietClock();
}

void SocketSendGuard::SetQuietTimes(FeedSilence::Times times)
{
    m_silence.SetTimes(times);
    StartQuietClock();
}

void SocketSendGuard::StartQuietClock()
{
    m_silence.Start(FeedSilence::Clock::now());
    m_received = m_socket ? KernelReceived(m_socket->socketDescriptor()).bytes : -1;
    if (!m_quietTimer)
        return;
    if (m_question && m_silence.GetTimes().askAfter.count() > 0 && m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !Failed())
        m_quietTimer->start(m_silence.GetTimes().askAfter);
    else
        m_quietTimer->stop();
}

void SocketSendGuard::CountKernelInput(FeedSilence::Clock::time_point now)
{
    const KernelInput input = KernelReceived(m_socket->socketDescriptor());
    if (input.bytes < 0 || input.bytes == m_received)
        return;
    m_received = input.bytes;
    Arrived(now - std::min<FeedSilence::Clock::duration>(input.since, now - FeedSilence::Clock::time_point{}));
}

void SocketSendGuard::Arrived(FeedSilence::Clock::time_point at)
{
    // Only a time stamp per arrival: the clock is looked at when it runs out.
    if (m_silence.Received(at) && m_onQuiet) {
        qCInfo(lcFeedwire, "the peer on port %u answers again", unsigned(m_socket ? m_socket->peerPort() : 0));
        m_onQuiet(0);
    }
}

void SocketSendGuard::LookQuiet()
{
    if (!m_question || !m_socket || Failed() || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const auto now = FeedSilence::Clock::now();
    // Bytes that came since the last look, whoever read them (an owner that
    // reads the descriptor on a timer of its own takes them before Qt sees
    // them), and bytes that wait unread (an owner that reads on its own time
    // is not silent).
    CountKernelInput(now);
    if (m_socket->bytesAvailable() > 0 || KernelHoldsInput(m_socket->socketDescriptor()))
        Arrived(now);
    const auto gone = [this] { return Failed() || !m_quietTimer; };
    const FeedSilence::Owner owner{
        [&] {
            const std::string line = m_question();
            if (line.empty())
                return FeedSilence::Sent::NothingToAsk; // nothing shown for this silence
            ++m_questionsSent;
            Write(line.data(), qint64(line.size()));
            return gone() ? FeedSilence::Sent::LinkEnded : FeedSilence::Sent::Yes;
        },
        [&](int seconds, bool first) {
            if (first)
                qCWarning(lcFeedwire, "the peer on port %u has sent nothing for %d s, a question included: its values are stale, the link is kept",
                          unsigned(m_socket->peerPort()), seconds);
            if (m_onQuiet)
                m_onQuiet(seconds);
            return !gone();
        },
    };
    if (!m_silence.LookAt(now, owner) || m_silence.GetTimes().askAfter.count() <= 0)
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_silence.NextLook() - now);
    m_quietTimer->start(std::max(left, std::chrono::milliseconds(1)));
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
    if (m_quietTimer)
        m_quietTimer->stop();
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
