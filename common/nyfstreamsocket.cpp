#include "nyfstreamsocket.h"

#include "platform/socketerrors.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
// How long a closed link may take to hand its last sends to the peer.
constexpr int kLingerMs = 10000;
// The buffer has this much room past its capacity, so that the line-end scan
// may read a whole 64-byte block beyond the data.
constexpr int kScanSlack = 64;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Line-end masks of buf[from, end): bit k of masks[j] is set when byte
// from + 64 * j + k is CR or LF. Bits at or past end are clear.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void lineEndMasksAvx2(const char* buf, int from, int end, uint64_t* masks)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    for (int pos = from; pos < end; pos += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + pos));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + pos + 32));
        const auto low = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf))));
        const auto high = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf))));
        *masks++ = low | (static_cast<uint64_t>(high) << 32);
    }
}

void lineEndMasksSse2(const char* buf, int from, int end, uint64_t* masks)
{
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int pos = from; pos < end; pos += 64) {
        uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + pos + 16 * k));
            const auto bits = static_cast<uint16_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            mask |= static_cast<uint64_t>(bits) << (16 * k);
        }
        *masks++ = mask;
    }
}

void (*const lineEndMasksFor)(const char*, int, int, uint64_t*) =
    __builtin_cpu_supports("avx2") ? lineEndMasksAvx2 : lineEndMasksSse2;
#else
void lineEndMasksFor(const char* buf, int from, int end, uint64_t* masks)
{
    for (int pos = from; pos < end; pos += 64) {
        uint64_t mask = 0;
        for (int k = 0; k < 64; ++k)
            mask |= static_cast<uint64_t>(isLineEnd(buf[pos + k])) << k;
        *masks++ = mask;
    }
}
#endif

void lineEndMasks(const char* buf, int from, int end, uint64_t* masks)
{
    lineEndMasksFor(buf, from, end, masks);
    const int tail = (end - from) % 64;
    if (tail != 0)
        masks[(end - from) / 64] &= (uint64_t{1} << tail) - 1;
}
} // namespace

CNYFStreamSocket::CNYFStreamSocket(int capacity)
    : m_bufferCapacity(std::max(capacity, 2)),
      m_receiveBuffer(new char[static_cast<size_t>(m_bufferCapacity) + kScanSlack]()), m_statistics(std::make_unique<CSocketStatistics>())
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
    QObject::connect(m_socket, &QTcpSocket::connected, m_guard, [this] { deliverConnect(0); });
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_guard, [this] { onReadyRead(); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_guard, [this] { onDisconnected(); });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_guard,
                     [this](QAbstractSocket::SocketError error) { onSocketError(error); });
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
        m_lastError = halv::kWsaEInval;
        return false;
    }
    m_connectPending = false;
    m_connectReported = false;
    m_closeError = 0;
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

void CNYFStreamSocket::onReadyRead()
{
    const QPointer<QObject> guard = m_guard;
    deliverPendingConnect();
    // Qt keeps what arrived; take it all now, one buffer's room at a time.
    QTcpSocket* const socket = m_socket;
    while (guard && m_socket == socket && socket->bytesAvailable() > 0) {
        const qint64 before = socket->bytesAvailable();
        OnReceive(0);
        if (!guard || m_socket != socket || socket->bytesAvailable() >= before)
            break; // closed, destroyed, or a subclass that does not read
    }
}

void CNYFStreamSocket::onDisconnected()
{
    const QPointer<QObject> guard = m_guard;
    deliverPendingConnect();
    if (guard && m_socket && m_socket->bytesAvailable() > 0)
        onReadyRead();
    if (guard)
        OnClose(m_closeError);
}

void CNYFStreamSocket::Close()
{
    m_receiveFill = 0;
    m_lastError = 0;
    m_skippingLongLine = false;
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
    if (m_socket->bytesAvailable() == 0) {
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
    const qint64 n = m_socket->read(static_cast<char*>(buffer), length);
    if (n < 0) {
        m_lastError = halv::socketErrorFromQt(m_socket->error());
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
    const qint64 n = m_socket->write(static_cast<const char*>(buffer), length);
    if (n < 0) {
        m_lastError = halv::socketErrorFromQt(m_socket->error());
        return kSocketError;
    }
    m_socket->flush();
    m_lastError = 0;
    m_statistics->bytesSent.value += n;
    return static_cast<int>(n);
}

void CNYFStreamSocket::OnReceive(int error)
{
    if (!m_receiveBuffer)
        return;
    if (error != 0) {
        m_lastError = error;
        return;
    }
    if (m_bufferCapacity - m_receiveFill - 1 < 1) {
        // No room left behind an unfinished line: drop it rather than ask
        // for 0 bytes and stall the link.
        m_receiveFill = 0;
        m_receiveBuffer[0] = '\0';
        m_skippingLongLine = true;
        ++m_overlongLines;
    }
    m_lastReceiveCount = Receive(m_receiveBuffer.get() + m_receiveFill, m_bufferCapacity - m_receiveFill - 1);
    ProcessReceivedData(m_lastReceiveCount);
}

void CNYFStreamSocket::ProcessReceivedData(int count)
{
    if (count < 1)
        return;
    char* const buf = m_receiveBuffer.get();
    const int end = m_receiveFill + count;
    buf[end] = '\0';
    const unsigned generation = m_closeGeneration;
    CSocketStatistics& stats = *m_statistics;
    // The lines of one receive arrived together: they share one time stamp,
    // read when the first of them is handed over.
    bool stamped = false;
    int lineStart = 0;
    // The kept bytes hold no line end, so the scan starts behind them. Line
    // ends are found as bit masks, one per 64 bytes.
    constexpr int kBlocks = kBufferCapacity / 64 + 1;
    uint64_t masks[kBlocks];
    int resumeAt = m_receiveFill; // first byte after the last run of line ends
    for (int chunk = m_receiveFill; chunk < end; chunk += 64 * kBlocks) {
        const int chunkEnd = std::min(end, chunk + 64 * kBlocks);
        lineEndMasks(buf, chunk, chunkEnd, masks);
        for (int block = chunk, j = 0; block < chunkEnd; block += 64, ++j) {
            uint64_t mask = masks[j];
            if (resumeAt > block) // a run from the block before reaches in here
                mask = resumeAt - block >= 64 ? 0 : mask & (~uint64_t{0} << (resumeAt - block));
            while (mask) {
                const int bit = __builtin_ctzll(mask);
                const uint64_t rest = ~(mask >> bit);
                int stop = block + bit + (rest ? __builtin_ctzll(rest) : 64 - bit);
                if (stop - block >= 64)
                    while (stop < end && isLineEnd(buf[stop]))
                        ++stop;
                // One run of CR and LF ends one line. Runs are mostly CR LF:
                // plain stores, not a call.
                const int runStart = block + bit;
                buf[runStart] = '\0';
                if (stop - runStart > 1) {
                    buf[runStart + 1] = '\0';
                    if (stop - runStart > 2)
                        std::memset(buf + runStart + 2, 0, static_cast<size_t>(stop - runStart - 2));
                }
                if (m_skippingLongLine) {
                    m_skippingLongLine = false; // the end of a line too long to keep
                } else if (buf[lineStart] != '\0') {
                    ++stats.messagesReceived.value;
                    if (!stamped) {
                        stats.lastMessageTime = halv::OleDateTime::GetCurrentTime();
                        stamped = true;
                    }
                    OnMessage(buf + lineStart);
                    if (m_closeGeneration != generation)
                        return; // closed by the consumer: the rest goes with the link
                }
                lineStart = resumeAt = stop;
                if (stop - block >= 64)
                    break;
                mask &= ~uint64_t{0} << (stop - block);
            }
        }
    }

    const int remaining = end - lineStart;
    if (remaining <= 0 || m_skippingLongLine) {
        buf[0] = '\0';
        m_receiveFill = 0;
        return;
    }
    if (lineStart != 0)
        std::memmove(buf, buf + lineStart, static_cast<size_t>(remaining));
    m_receiveFill = remaining;
    if (m_receiveFill >= m_bufferCapacity - 1) {
        // The buffer is full of one line whose end cannot fit: skip that line.
        buf[0] = '\0';
        m_receiveFill = 0;
        m_skippingLongLine = true;
        ++m_overlongLines;
    }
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
