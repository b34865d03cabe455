#include "controls/linesocket/brxsock.h"

#include "controls/linesocket/linesocketlog.h"
#include "platform/dialogs.h"
#include "platform/socketerrors.h"

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halv {

namespace {

const QString kErrorCaption = QStringLiteral("Asynchronous Socket Error");
// How often a hand-over that waits looks whether the socket is being closed.
constexpr int kDeliverSliceMs = 50;

int platformError(int error)
{
    switch (error) {
    case ECONNREFUSED: return kWsaEConnRefused;
    case ECONNRESET:
    case EPIPE: return kWsaEConnReset;
    case ECONNABORTED: return kWsaEConnAborted;
    case ETIMEDOUT: return kWsaETimedOut;
    case ENETUNREACH: return kWsaENetUnreach;
    case EHOSTUNREACH: return kWsaEHostUnreach;
    case EADDRNOTAVAIL: return kWsaEAddrNotAvail;
    case EADDRINUSE: return kWsaEAddrInUse;
    case EAGAIN: return kWsaEWouldBlock;
    case ENOTCONN: return kWsaENotConn;
    case EBADF:
    case ENOTSOCK: return kWsaENotSock;
    case ENOBUFS:
    case ENOMEM: return kWsaENoBufs;
    default: return kWsaEConnAborted;
    }
}

} // namespace

CBrxSock::CBrxSock() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wake < 0)
        qCWarning(lcLineSocket) << "cannot make the reader's wake-up:" << std::strerror(errno);
}

CBrxSock::~CBrxSock()
{
    Disconnect();
    if (m_wake >= 0)
        ::close(m_wake);
}

bool CBrxSock::Create()
{
    Disconnect();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qCWarning(lcLineSocket) << "cannot make a socket:" << std::strerror(errno);
        return false;
    }
    m_fd.store(fd);
    return true;
}

void CBrxSock::ShowError(const QString& text) const
{
    qCWarning(lcLineSocket) << text;
    // The reader never waits for the user interface thread to show it: that
    // thread may be in Disconnect, waiting for the reader to end.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text] { Dialogs::messageBox(nullptr, text, kErrorCaption, MB_OK); }, Qt::QueuedConnection);
        return;
    }
    Dialogs::messageBox(nullptr, text, kErrorCaption, MB_OK);
}

void CBrxSock::ShowErrorNumber(const QString& text, int code) const
{
    ShowError(text + QStringLiteral(" Error Number ") + QString::number(code));
}

bool CBrxSock::StartConnect(quint16 port, Hwnd window)
{
    return Connect(port, window, WM_FEED_CONNECT_RESULT, 1);
}

bool CBrxSock::Connect(quint16 port, Hwnd window, MsgId connectMessage, int connectMode)
{
    m_resetCount.store(0);
    m_host = QStringLiteral("127.0.0.1");
    m_port = port;
    m_connectWindow = window;
    m_connectMessage = connectMessage;
    m_connectMode = connectMode;
    if (!IsValid()) {
        ShowError(QStringLiteral("Attempt to Connect an Invalid Socket"));
        return false;
    }
    if (!isWindow(window)) {
        ShowError(QStringLiteral("Invalid Window passed to Connect"));
        return false;
    }
    if (m_pending.load()) {
        ShowError(QStringLiteral("A Socket Connection is Already Pending"));
        return false;
    }
    if (m_connected.load()) {
        postMessage(window, m_connectMessage, 1, 0);
        return true;
    }
    m_notifyWindow = window;
    m_notifyMessage = m_connectMessage;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd.load(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int code = platformError(errno);
        // A socket whose connect failed takes no second one: the next
        // attempt gets a fresh one.
        CloseDescriptor();
        Create();
        NotifyConnectStatus(false, 0);
        ShowErrorNumber(QStringLiteral("Socket Connect Error -"), code);
        return false;
    }
    OnConnect(0);
    return true;
}

void CBrxSock::OnConnect(int error)
{
    (void)::send(m_fd.load(), kClientName.data(), kClientName.size(), MSG_NOSIGNAL);
    if (error != 0) {
        NotifyConnectStatus(false, error);
        return;
    }
    FinishConnect();
    StartReader();
}

void CBrxSock::FinishConnect()
{
    const linger off{0, 0};
    if (::setsockopt(m_fd.load(), SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0)
        ShowError(QStringLiteral("Error Setting Socket Linger Time to 0"));
    NotifyConnectStatus(true, 0);
}

void CBrxSock::NotifyConnectStatus(bool connected, int error)
{
    m_connected.store(connected);
    m_pending.store(false);
    if (m_notifyWindow != kNoWindow && isWindow(m_notifyWindow) && m_notifyMessage != 0)
        postMessage(m_notifyWindow, m_notifyMessage, connected ? 1 : 0, error);
}

void CBrxSock::StartReader()
{
    if (m_reader.joinable())
        m_reader.join(); // a reader of an earlier link, ended already
    m_stopping.store(false);
    m_ackCounter.store(1);
    m_ring.Clear(); // the unfinished line of an earlier link
    m_stalled.store(false);
    m_lineTooLong.store(false);
    m_unanswered.store(false);
    m_reader = std::thread([this] { ReaderThreadProc(); });
}

bool CBrxSock::SendRequest(std::string_view text, Hwnd window, MsgId responseMessage)
{
    if (!IsValid() || !m_connected.load())
        return false;
    if (responseMessage == 0) {
        ShowError(QStringLiteral("NULL Response MsgID passed to Send"));
        return false;
    }
    if (!isWindow(window)) {
        ShowError(QStringLiteral("Invalid Window passed to Send"));
        return false;
    }
    m_requestWindow.store(window);
    m_responseMessage.store(responseMessage);
    int error = 0;
    switch (Queue(text, error)) {
    case Queued::Taken: return true;
    case Queued::Stalled: return false;
    case Queued::Failed: break;
    }
    const int code = platformError(error);
    if (code == kWsaEConnAborted || code == kWsaEConnReset) {
        qCInfo(lcLineSocket) << "a request failed: the link was reset";
        if (m_resetCount.fetch_add(1) + 1 > 2)
            m_connected.store(false);
        return false;
    }
    ShowErrorNumber(QStringLiteral("Socket Send Error -"), code);
    return false;
}

bool CBrxSock::SendRaw(const char* bytes, int length)
{
    if (!IsValid() || !m_connected.load())
        return false;
    int error = 0;
    const Queued queued = Queue(std::string_view(bytes, std::size_t(std::max(length, 0))), error);
    if (queued != Queued::Failed)
        return queued == Queued::Taken;
    // A send that failed because the socket is being closed is no news to
    // anyone.
    if (!m_stopping.load())
        ShowErrorNumber(QStringLiteral("Socket SendRaw Error -"), platformError(error));
    return false;
}

CBrxSock::Queued CBrxSock::Queue(std::string_view bytes, int& error)
{
    std::unique_lock lock(m_sending);
    if (m_stalled.load())
        return Queued::Stalled;
    const std::size_t before = m_backlog.Kept();
    if (!m_backlog.Add(bytes)) {
        const std::size_t waiting = m_backlog.Waiting();
        lock.unlock();
        DropStalled(waiting);
        return Queued::Stalled;
    }
    if (before > 0)
        return Queued::Taken; // behind bytes the reader is already sending
    if (m_backlog.WriteTo(m_fd.load()) != SendBacklog::Sent::Failed) {
        // The reader watches what waits, here or in the kernel, until the
        // feed has taken it.
        if (m_backlog.Waiting() > 0)
            WakeReader();
        return Queued::Taken;
    }
    error = errno;
    m_backlog.Clear();
    return Queued::Failed;
}

void CBrxSock::WakeReader()
{
    const std::uint64_t one = 1;
    if (m_wake >= 0)
        (void)!::write(m_wake, &one, sizeof one);
}

bool CBrxSock::FlushBacklog()
{
    std::unique_lock lock(m_sending);
    if (m_backlog.Waiting() == 0 && m_backlog.Kept() == 0)
        return true;
    const auto now = SendBacklog::Clock::now();
    if (m_backlog.WriteTo(m_fd.load(), now) == SendBacklog::Sent::Failed) {
        const int error = errno;
        lock.unlock();
        if (!m_stopping.load())
            qCInfo(lcLineSocket) << "a send failed:" << std::strerror(error);
        return false;
    }
    if (!m_backlog.Stalled(now))
        return true;
    const std::size_t waiting = m_backlog.Waiting();
    lock.unlock();
    DropStalled(waiting);
    return false;
}

void CBrxSock::DropStalled(std::size_t waiting)
{
    if (m_stalled.exchange(true))
        return;
    qCWarning(lcLineSocket) << "the feed on port" << m_port << "takes nothing of" << waiting
                            << "bytes sent to it: the link is dropped";
    m_connected.store(false);
    const int fd = m_fd.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR); // the reader wakes, ends and says so
}

std::size_t CBrxSock::UnsentBytes() const
{
    std::lock_guard lock(m_sending);
    return m_backlog.Kept();
}

void CBrxSock::SetStallAfter(std::chrono::milliseconds after)
{
    std::lock_guard lock(m_sending);
    m_backlog.SetStallAfter(after);
}

void CBrxSock::CloseDescriptor()
{
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool CBrxSock::Disconnect()
{
    std::lock_guard lock(m_closing);
    m_pending.store(false);
    m_connected.store(false);
    const int fd = m_fd.load();
    if (fd < 0) {
        if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
            m_reader.join();
        return false;
    }
    {
        // What the feed takes now still goes (the last request of a window
        // that closes); the rest goes with the link.
        std::lock_guard lock(m_sending);
        if (m_backlog.Kept() > 0 && !m_stalled.load())
            (void)m_backlog.WriteTo(fd);
        m_backlog.Clear();
    }
    m_stopping.store(true);
    ::shutdown(fd, SHUT_RDWR); // wakes a reader waiting for input
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
    CloseDescriptor();
    return true;
}

bool CBrxSock::Deliver(const char* line, bool& delivered)
{
    delivered = false;
    const Hwnd target = m_requestWindow.load();
    const char kind = line[0];
    MsgId message;
    const bool counted = kind == 'F' || kind == 'P' || kind == 'Q';
    const bool acknowledge = m_acknowledge.load();
    if (counted) {
        message = WM_FEED_QUOTE_LINE;
        if (acknowledge)
            m_ackCounter.fetch_add(1);
    } else {
        message = m_responseMessage.load();
        if (message == 0)
            message = WM_FEED_OTHER_LINE;
    }
    if (acknowledge && m_ackCounter.load() >= kLinesPerAck + 1) {
        m_ackCounter.store(1);
        if (!SendRaw(kAckLine.data(), int(kAckLine.size())))
            return false;
    }
    if (target == kNoWindow || !isWindow(target))
        return true; // no window asked yet: dropped
    // Blocking, but a line the window has not started on is given up when
    // the socket closes: a Disconnect on the window's own thread is never
    // kept waiting by it.
    if (!HandOver(target, message, line))
        return m_stopping.load(); // closing: the reader ends and says so
    delivered = true;
    return isWindow(target);
}

void CBrxSock::LookQuiet(FeedSilence& silence)
{
    (void)silence.LookAt(FeedSilence::Clock::now(), FeedSilence::Owner{
        [this] {
            m_questions.fetch_add(1);
            // A send that fails ends the link: the reader sees it next.
            return SendRaw(kRequestStatsLine, int(sizeof kRequestStatsLine - 1)) ? FeedSilence::Sent::Yes
                                                                                 : FeedSilence::Sent::LinkEnded;
        },
        [this](int seconds, bool first) {
            if (first)
                qCWarning(lcLineSocket) << "the feed on port" << m_port << "has sent nothing for" << seconds
                                        << "s, a question included: its values are stale, the link is kept";
            TellQuiet(seconds);
            return true;
        },
    });
}

void CBrxSock::TellQuiet(int seconds)
{
    m_unanswered.store(seconds > 0);
    if (m_connectWindow != kNoWindow && isWindow(m_connectWindow))
        postMessage(m_connectWindow, WM_FEED_QUIET, WParam(seconds), 0);
}

bool CBrxSock::HandOver(Hwnd target, MsgId message, const char* line)
{
    return sendMessageUnlessStopped(target, message, reinterpret_cast<WParam>(this), reinterpret_cast<LParam>(line),
                                    [this] { return m_stopping.load(); }, kDeliverSliceMs);
}

void CBrxSock::ReaderThreadProc()
{
    const auto receive = std::make_unique<char[]>(std::size_t(kReceiveSize) + 2);
    const auto line = std::make_unique<char[]>(std::size_t(kLineSize));
    bool quiet = false; // ended by a closed target window: nothing to say
    std::size_t skipped = 0; // characters of a line too long to hand over, so far
    FeedSilence silence(m_quietTimes); // the feed's silence and the questions asked of it
    silence.Start(FeedSilence::Clock::now());
    m_unanswered.store(false);
    for (;;) {
        // A receive takes no more than the ring has room for, so the
        // unfinished line it keeps never costs a whole line. What the ring
        // keeps is shorter than a line's room: a longer line is skipped.
        const int room = m_ring.Size() - 1 - m_ring.Used();
        // Input, room for the bytes waiting to go out, or new ones to send.
        pollfd ready[2] = {{m_fd.load(), POLLIN, 0}, {m_wake, POLLIN, 0}};
        int timeout = -1;
        {
            std::lock_guard lock(m_sending);
            if (m_backlog.Kept() > 0)
                ready[0].events |= POLLOUT;
            timeout = m_backlog.Kept() > 0 ? std::max(m_backlog.MsUntilStall(), 0) : m_backlog.MsUntilStall();
        }
        // Up to the next question, or the next word of an unanswered one.
        if (m_quietTimes.askAfter.count() > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(silence.NextLook() - FeedSilence::Clock::now());
            const int quietLeft = int(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
            timeout = timeout < 0 ? quietLeft : std::min(timeout, quietLeft);
        }
        if (::poll(ready, m_wake >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) {
            qCWarning(lcLineSocket) << "waiting on the feed link failed:" << std::strerror(errno);
            break;
        }
        if (m_stopping.load() || !m_connected.load())
            break;
        if (ready[1].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
        if (!(ready[0].revents & (POLLIN | POLLHUP | POLLERR)))
            LookQuiet(silence);
        if (!FlushBacklog())
            break;
        if (!(ready[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::recv(m_fd.load(), receive.get(), std::size_t(std::min(kReceiveSize, room)), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN) && !m_stopping.load())
            continue;
        if (n <= 0 || !m_connected.load() || m_stopping.load())
            break;
        if (silence.Received(FeedSilence::Clock::now())) {
            qCInfo(lcLineSocket) << "the feed on port" << m_port << "answers again";
            TellQuiet(0);
        }
        // What arrived ends at its first zero byte.
        const int length = int(::strnlen(receive.get(), std::size_t(n)));
        if (length == 0)
            continue;
        line[0] = '\0';
        if (!m_ring.Write(receive.get(), length))
            qCInfo(lcLineSocket) << "the receive ring was full: its oldest line was dropped";
        bool stop = false;
        for (;;) {
            if (skipped > 0) {
                // Inside a line too long to hand over: it goes up to its end.
                const std::size_t kept = std::size_t(m_ring.Used());
                if (!m_ring.ReadLine(nullptr, 0)) {
                    skipped += kept; // the ring is empty now
                    break;
                }
                qCInfo(lcLineSocket) << "a line of" << skipped + kept - std::size_t(m_ring.Used())
                                     << "characters, too long to hand over, was dropped";
                skipped = 0;
            }
            bool whole = true;
            while (!stop && (whole = m_ring.ReadLine(line.get(), kLineSize))) {
                bool delivered = false;
                if (!Deliver(line.get(), delivered)) {
                    quiet = delivered; // the window went away while it had the line
                    stop = true;
                }
                if (m_stopping.load())
                    stop = true;
            }
            if (stop || whole || m_ring.Used() < kLineSize)
                break;
            // No end within a line's room: the line is skipped up to its end.
            const std::size_t kept = std::size_t(m_ring.Used());
            if (!m_ring.ReadLine(nullptr, 0)) {
                skipped = kept;
                break;
            }
            qCInfo(lcLineSocket) << "a line too long to hand over was dropped";
            skipped = 0;
        }
        if (stop)
            break;
        if (skipped > kMaxLineBytes) {
            // Past any line the feed sends: a fault of the feed, and a line
            // with no end would leave the link silent for good.
            qCWarning(lcLineSocket) << "the feed on port" << m_port << "sent a line longer than" << kMaxLineBytes
                                    << "characters: the link is dropped";
            m_lineTooLong.store(true);
            m_connected.store(false);
            break;
        }
    }
    // The end of the link is always told, unless its window went away.
    if (!quiet && m_connectWindow != kNoWindow && isWindow(m_connectWindow)) {
        qCInfo(lcLineSocket) << "the feed link on port" << m_port << "ended";
        postMessage(m_connectWindow, m_connectMode == 1 ? WM_FEED_LINK_STATUS : WM_FEED_SOCKET_LOST, 0, 0);
    }
}

} // namespace halv
