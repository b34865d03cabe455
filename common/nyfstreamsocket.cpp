#include "nyfstreamsocket.h"

#include "common/commonlog.h"
#include "platform/socketerrors.h"
#include "platform/straightread.h"

#include <algorithm>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <sys/socket.h>
#include <utility>

namespace {
// How long a closed link may take to hand its last sends to the peer.
constexpr int kLingerMs = 10000;
} // namespace

CNYFStreamSocket::CNYFStreamSocket(int capacity)
    : m_statistics(std::make_unique<CSocketStatistics>()),
      m_lines(std::max(capacity, 2), halv::LineCutter::EmptyLines::Drop),
      m_batch(std::make_unique<std::string_view[]>(kBatchLines))
{
}

CNYFStreamSocket::~CNYFStreamSocket()
{
    detach();
}

bool CNYFStreamSocket::Create()
{
    if (m_socket)
        return true;
    // Signals reach us through the guard: deleting it cuts them off, and with
    // them any connect outcome still queued for this link.
    m_guard = new QObject;
    m_socket = new QTcpSocket;
    halv::PrepareStraightRead(*m_socket);
    QObject::connect(m_socket, &QTcpSocket::connected, m_guard, [this] { deliverConnect(0); });
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_guard, [this] { onReadyRead(); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_guard, [this] { onDisconnected(); });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_guard,
                     [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    m_sendGuard.Attach(m_socket);
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, m_guard, [this] {
        if (m_shutdownPending && m_socket->bytesToWrite() == 0) {
            m_shutdownPending = false;
            ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
        }
    });
    return true;
}

void CNYFStreamSocket::detach()
{
    delete m_guard;
    m_guard = nullptr;
    m_sendGuard.Attach(nullptr);
    m_shutdownPending = false;
    QTcpSocket* old = std::exchange(m_socket, nullptr);
    if (!old)
        return;
    if (old->state() == QAbstractSocket::ConnectedState) {
        old->flush();
        if (old->bytesToWrite() > 0) {
            // Let the last sends reach the peer, as closing a socket does.
            QObject::connect(old, &QTcpSocket::disconnected, old, &QObject::deleteLater);
            QTimer::singleShot(kLingerMs, old, [old] {
                old->abort();
                old->deleteLater();
            });
            old->disconnectFromHost();
            return;
        }
    }
    old->abort();
    old->deleteLater(); // it may be in the middle of emitting a signal
}

bool CNYFStreamSocket::IsConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void CNYFStreamSocket::OnMessages(const LineBatch& lines)
{
    for (std::string_view line : lines)
        OnMessage(line.data());
}

void CNYFStreamSocket::OnMessage(const char* /*line*/) {}

bool CNYFStreamSocket::Connect(const char* host, unsigned int port)
{
    if (!host || port > 65535) {
        m_lastError = halv::kWsaEInval;
        return false;
    }
    Create();
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        break;
    case QAbstractSocket::ConnectedState:
        m_lastError = halv::kWsaEIsConn;
        return false;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        m_lastError = halv::kWsaEAlready;
        return false;
    default:
        // The last link is still closing: it goes its own way, and the new
        // one gets a socket of its own rather than a refusal.
        qCInfo(halv::lcFeedSocket, "a link still closing is dropped for a new connect");
        detach();
        Create();
        break;
    }
    m_connectPending = false;
    m_connectReported = false;
    m_closeError = 0;
    m_sendGuard.Reset();
    m_socket->connectToHost(QString::fromLatin1(host), static_cast<quint16>(port));
    m_lastError = halv::kWsaEWouldBlock;
    return false;
}

void CNYFStreamSocket::deliverConnect(int error)
{
    // Reported from the event loop, never from inside Connect or a Qt
    // signal, so that OnConnect may connect again at once.
    m_connectPending = true;
    m_pendingConnectError = error;
    QMetaObject::invokeMethod(m_guard, [this] { deliverPendingConnect(); }, Qt::QueuedConnection);
}

void CNYFStreamSocket::deliverPendingConnect()
{
    if (!m_connectPending)
        return;
    m_connectPending = false;
    m_connectReported = m_pendingConnectError == 0;
    OnConnect(m_pendingConnectError);
}

void CNYFStreamSocket::onSocketError(QAbstractSocket::SocketError error)
{
    const int code = halv::socketErrorFromQt(error);
    if (!m_connectReported && !m_connectPending) {
        deliverConnect(code);
        return;
    }
    // An orderly close by the peer is no error, as in the close report of
    // the platform.
    m_closeError = error == QAbstractSocket::RemoteHostClosedError ? 0 : code;
}

void CNYFStreamSocket::onReadyRead(bool all)
{
    if (!m_socket || m_sendGuard.Failed())
        return; // a turn queued before the link closed, or a link being dropped
    const halv::StraightReadTurn::Wake wake = m_turn.Enter();
    if (!wake)
        return; // a handler's event loop: the read under way goes on
    const QPointer<QObject> guard = m_guard;
    deliverPendingConnect();
    // Take what arrived, one buffer's room at a time: the kernel holds it,
    // Qt at most a byte. A receive that does not fill the room took the last
    // of it; a peer that never pauses is read in turns.
    QTcpSocket* const socket = m_socket;
    while (guard && m_socket == socket && !m_sendGuard.Failed() &&
           (socket->state() == QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0)) {
        const qint64 before = socket->bytesAvailable();
        const int room = m_lines.Room();
        m_lastReceiveCount = 0;
        OnReceive(0);
        if (!guard || m_socket != socket)
            break; // closed or destroyed
        if (m_lastReceiveCount > 0 && halv::StraightReadDrained(*socket, m_lastReceiveCount, room))
            break; // all of it
        if (m_lastReceiveCount <= 0) {
            // Qt's byte still there: a subclass that reads later, on its own
            // time. Qt takes in what comes again, and sees the close, but
            // only so much: a subclass that reads less than the peer sends
            // would have it all kept here.
            if (socket->bytesAvailable() > 0 && socket->bytesAvailable() >= before)
                socket->setReadBufferSize(kLaterReadBytes);
            break;
        }
        if (!all && m_turn.Spent())
            break;
    }
}

void CNYFStreamSocket::onDisconnected()
{
    qCInfo(halv::lcFeedSocket, "link to port %u closed (error %d)", unsigned(m_socket ? m_socket->peerPort() : 0),
           m_closeError);
    const QPointer<QObject> guard = m_guard;
    deliverPendingConnect();
    if (guard && m_socket && m_socket->bytesAvailable() > 0 && !m_sendGuard.Failed())
        onReadyRead(true);
    if (guard)
        OnClose(m_closeError);
}

void CNYFStreamSocket::Close()
{
    m_lines.Reset();
    m_lastError = 0;
    ++m_closeGeneration;
    detach();
    m_connectPending = false;
    m_connectReported = false;
    OnClose(0);
}

bool CNYFStreamSocket::ShutDown(int how)
{
    if (!IsConnected()) {
        m_lastError = halv::kWsaENotConn;
        return false;
    }
    // Only the sending side is shut: a shut receiving side would look to Qt
    // like the peer closing, and report a close nobody asked for.
    if (how == 1 || how == 2) {
        m_socket->flush();
        if (m_socket->bytesToWrite() > 0)
            m_shutdownPending = true;
        else
            ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
    }
    m_lastError = 0;
    return true;
}

int CNYFStreamSocket::Receive(void* buffer, int length, int /*flags*/)
{
    if (!m_socket) {
        m_lastError = halv::kWsaENotSock;
        return kSocketError;
    }
    if (!buffer || length < 0) {
        m_lastError = halv::kWsaEInval;
        return kSocketError;
    }
    const qint64 n = halv::ReadStraight(*m_socket, static_cast<char*>(buffer), length);
    if (n < 0) {
        m_lastError = halv::socketErrorFromQt(m_socket->error());
        return kSocketError;
    }
    if (n == 0) {
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            m_lastError = halv::kWsaEWouldBlock;
            return kSocketError;
        }
        if (m_connectReported) { // the peer closed and everything was read
            m_lastError = 0;
            return 0;
        }
        m_lastError = halv::kWsaENotConn;
        return kSocketError;
    }
    m_lastError = 0;
    m_statistics->bytesReceived.value += n;
    return static_cast<int>(n);
}

int CNYFStreamSocket::Send(const void* buffer, int length, int /*flags*/)
{
    if (!IsConnected()) {
        m_lastError = m_socket ? halv::kWsaENotConn : halv::kWsaENotSock;
        return kSocketError;
    }
    if (!buffer || length < 0) {
        m_lastError = halv::kWsaEInval;
        return kSocketError;
    }
    const qint64 n = m_sendGuard.Write(static_cast<const char*>(buffer), length);
    if (n < 0) {
        m_lastError = m_sendGuard.Stalled() ? halv::kWsaENoBufs : halv::socketErrorFromQt(m_socket->error());
        return kSocketError;
    }
    m_lastError = 0;
    m_statistics->bytesSent.value += n;
    return static_cast<int>(n);
}

void CNYFStreamSocket::onLinkLost(int error)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_closeError = error;
    m_socket->abort(); // disconnected: OnClose reports the lost link
}

void CNYFStreamSocket::OnReceive(int error)
{
    if (error != 0) {
        m_lastError = error;
        return;
    }
    // The cutter always leaves room: a line that fills the buffer is dropped
    // to its end rather than a receive asked for 0 bytes.
    m_lastReceiveCount = Receive(m_lines.ReceiveAt(), m_lines.Room());
    ProcessReceivedData(m_lastReceiveCount);
}

void CNYFStreamSocket::ProcessReceivedData(int count)
{
    const unsigned generation = m_closeGeneration;
    const std::uint64_t overlong = m_lines.OverlongLines();
    // Counted here and added once: the lines of one receive arrived together
    // and share one time stamp.
    std::int64_t handed = 0;
    std::string_view* const batch = m_batch.get();
    const bool whole = m_lines.CutBatch(count, batch, kBatchLines, [&](const std::string_view* lines, int n) {
        // Nothing before a NUL: an empty line, left out. Rare: looked for
        // first, moved only when found.
        bool nul = false;
        for (int i = 0; i < n; ++i)
            nul |= lines[i][0] == '\0';
        int kept = n;
        if (nul) {
            kept = 0;
            for (int i = 0; i < n; ++i)
                if (lines[i][0] != '\0')
                    batch[kept++] = lines[i];
        }
        if (kept == 0)
            return true;
        const LineBatch handedOver(batch, kept, &m_closeGeneration);
        OnMessages(handedOver);
        handed += handedOver.Reached();
        // Closed by the consumer: the rest goes with the link.
        return m_closeGeneration == generation;
    });
    if (handed != 0) {
        m_statistics->messagesReceived.value += handed;
        m_statistics->lastMessageTime = halv::OleDateTime::GetCurrentTime();
    }
    if (whole && m_lines.OverlongLines() != overlong)
        m_sendGuard.LineTooLong(m_lines.Capacity() - 2);
}

void CNYFStreamSocket::OnConnect(int error)
{
    m_lastError = error;
    if (error == 0)
        m_statistics->MarkConnected();
}

void CNYFStreamSocket::OnClose(int error)
{
    m_statistics->MarkDisconnected();
    m_lastError = error;
}
