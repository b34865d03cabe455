#include "outside/symbollookup/symbollookupserver.h"

#include "outside/symbollookup/symbolsearchline.h"
#include "platform/registrystore.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace halv {

SymbolLookupServer::SymbolLookupServer(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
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
    bool ok = false;
    const int port = RegistryStore::readString(RegRoot::CurrentUser,
                                               QStringLiteral("Software\\Halv\\NyroFeed\\Startup"),
                                               QStringLiteral("LookupPort"))
                         .trimmed()
                         .toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(9100);
}

void SymbolLookupServer::dropRequest()
{
    m_timer->stop();
    m_running = false;
    m_pending.clear();
    if (m_socket) {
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
                if (generation == m_generation)
                    fail(reason);
            });
    m_timer->start(m_timeLimitMs);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), lookupPort());
}

void SymbolLookupServer::onReadyRead()
{
    if (!m_socket)
        return;
    m_pending += m_socket->readAll();
    const quint64 generation = m_generation;
    qsizetype lf;
    // A handler may start another request; this one's lines stop there.
    while (m_running && generation == m_generation && (lf = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(lf);
        m_pending.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QByteArray::fromStdString(std::string(kSymbolSearchEnd)))) {
            finish();
            return;
        }
        const QString text = QString::fromUtf8(line) + QLatin1Char('\n');
        if (line.startsWith("E,"))
            emit errorLine(text);
        else
            emit resultLine(text);
    }
}

void SymbolLookupServer::fail(const QString& message)
{
    if (!m_running)
        return;
    const quint64 generation = m_generation;
    QString text = message;
    text.replace(QLatin1Char(','), QLatin1Char(' ')); // one field of the error line
    emit errorLine(QStringLiteral("E,") + text + QStringLiteral(",\n"));
    if (generation == m_generation)
        finish();
}

void SymbolLookupServer::finish()
{
    dropRequest();
    emit resultLine(kEndOfResults);
}

} // namespace halv
