/*
 * Turns one search request at a time into a TCP exchange with the local lookup port and reports
 * the answer line by line through signals. RequestSymbols drops what is running, builds the
 * request line and connects; onReadyRead cuts the received bytes into lines until the end marker.
 * Failures go through fail, which emits an error line before finish closes the request. A handler
 * of these signals may start another request, so m_generation is compared afterwards to keep older
 * work away from the newer.
 */
#include "outside/symbollookup/symbollookupserver.h"
#include "platform/logcategory.h"
#include "platform/straightread.h"

#include "feedwire/feedports.h"
#include "outside/symbollookup/symbolsearchline.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>

HALV_LOG_CATEGORY(lcSymbolLookup, "outside.symbollookup")

namespace halv {

namespace {
// Result lines are short; a longer one fails the request, as a fault of the
// feed.
constexpr int kLineCapacity = 4096;
} // namespace

SymbolLookupServer::SymbolLookupServer(QObject* parent)
    : QObject(parent), m_timer(new QTimer(this)), m_lines(kLineCapacity, LineCutter::EmptyLines::Drop)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("Symbol lookup timed out")); });
}

SymbolLookupServer::~SymbolLookupServer()
{
    dropRequest();
}

quint16 SymbolLookupServer::lookupPort()
{
    return FeedPorts::read(FeedPort::Lookup);
}

void SymbolLookupServer::dropRequest()
{
    m_timer->stop();
    m_running = false;
    m_lines.Reset();
    if (m_socket) {
        // The signals are cut before abort so that it cannot call back into this object. Deletion
        // is deferred because this can run inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = nullptr;
}

void SymbolLookupServer::RequestSymbols(const QString& field, const QString& text,
                                        const QString& filterKind, const QString& filterCodes,
                                        const QString& /*reserved*/)
{
    dropRequest();
    m_running = true;
    // The delayed and socket callbacks below capture this number; a later request changes it and
    // so marks them as stale.
    const quint64 generation = ++m_generation;
    std::string why;
    const auto line = BuildSymbolSearchLine(field.toStdString(), text.toStdString(),
                                            filterKind.toStdString(), filterCodes.toStdString(),
                                            &why);
    if (!line) {
        // Events never arrive inside the request call.
        const QString message = QString::fromStdString(why);
        QTimer::singleShot(0, this, [this, message, generation] {
            if (generation == m_generation)
                fail(message);
        });
        return;
    }
    auto* socket = new QTcpSocket(this);
    PrepareStraightRead(*socket);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this,
            [socket, request = QByteArray::fromStdString(*line)] { socket->write(request); });
    connect(socket, &QTcpSocket::readyRead, this, &SymbolLookupServer::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket, generation](QAbstractSocket::SocketError error) {
                const bool closed = error == QAbstractSocket::RemoteHostClosedError;
                const QString reason = closed ? QStringLiteral("Symbol lookup ended early")
                                              : QStringLiteral("Symbol lookup unavailable: ")
                                                    + socket->errorString();
                if (closed)
                    onReadyRead(); // the rest of the answer may still hold its end
                // If that read met the end marker, m_running is already false and fail does
                // nothing. The comparison covers a handler that has started a new request
                // meanwhile.
                if (generation == m_generation)
                    fail(reason);
            });
    // One limit covers connecting and the whole answer; arriving data does not restart it.
    m_timer->start(m_timeLimitMs);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), lookupPort());
}

void SymbolLookupServer::onReadyRead()
{
    const quint64 generation = m_generation;
    // A handler may start another request; this one's lines stop there.
    const auto current = [this, generation] { return m_running && generation == m_generation && m_socket; };
    const StraightReadTurn::Wake wake = m_turn.Enter();
    if (!wake)
        return; // a handler's event loop: the read under way goes on
    while (current()) {
        const int room = m_lines.Room();
        const qint64 n = ReadStraight(*m_socket, m_lines.ReceiveAt(), room);
        if (n <= 0)
            break;
        // The count from before the cut is kept, so a rise afterwards shows that this chunk
        // completed or held an overlong line.
        const std::uint64_t overlong = m_lines.OverlongLines();
        const bool whole = m_lines.Cut(int(n), [this, &current](const char* data, size_t length) {
            const std::string_view line(data, length);
            if (line.substr(0, kSymbolSearchEnd.size()) == kSymbolSearchEnd) {
                // finish drops the socket, so returning false ends the cutting here and whatever
                // follows the marker is not reported.
                finish();
                return false;
            }
            const QString text = QString::fromUtf8(data, qsizetype(length)) + QLatin1Char('\n');
            if (line.substr(0, 2) == "E,")
                emit errorLine(text);
            else
                emit resultLine(text);
            return current();
        });
        if (current() && m_lines.OverlongLines() != overlong) {
            fail(QStringLiteral("Symbol lookup answer holds a line longer than %1 bytes").arg(m_lines.Capacity() - 2));
            break;
        }
        if (!whole || StraightReadDrained(*m_socket, n, room) || m_turn.Spent())
            break; // stopped, drained, or the rest in the next turn
    }
}

void SymbolLookupServer::fail(const QString& message)
{
    // A request that has already ended reports no further failure.
    if (!m_running)
        return;
    qCInfo(lcSymbolLookup, "request failed: %s", qUtf8Printable(message));
    const quint64 generation = m_generation;
    QString text = message;
    // "Host down, retry" goes out as "E,Host down  retry,"; a comma left in would split the
    // message into two fields.
    text.replace(QLatin1Char(','), QLatin1Char(' ')); // one field of the error line
    emit errorLine(QStringLiteral("E,") + text + QStringLiteral(",\n"));
    if (generation == m_generation)
        finish();
}

void SymbolLookupServer::finish()
{
    // The request is cleared before the signal, because a handler may start a new one at once and
    // a later drop would kill it.
    dropRequest();
    emit resultLine(kEndOfResults);
}

} // namespace halv
