/*
 * Sends one alert mail request over a TCP connection, driven by the event loop. SendAlertEmail
 * creates the object, stores the texts with SetMail and calls SendRequest, which reads the relay's
 * address and port from the registry and starts connecting. OnConnected writes the request and
 * OnBytesWritten waits until it has left. Success, socket error and timeout meet in Finish, which
 * reports the outcome once and schedules the deletion.
 */
#include "quoteboard/core/alertemailsocket.h"

#include "quoteboard/core/quoteboardlog.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QTcpSocket>
#include <QTimer>

namespace halv {

namespace {

constexpr qsizetype kRelayValueBytes = 255;

// A string value with its NUL, within the 255 bytes the relay values may take.
QString RelayValue(const QString& name)
{
    const auto v = RegistryStore::value(RegRoot::CurrentUser,
                                        kServersIPAndPortsKey + QLatin1Char('\\') + GetRelayKeyName(), name);
    // The NUL counts towards the 255, so at most 254 bytes of text pass. A missing value, another
    // type and an overlong one all come back empty, which SendRequest treats as no relay.
    if (!v || (v->type != REG_SZ_T && v->type != REG_EXPAND_SZ_T) || !v->data.endsWith('\0')
        || v->data.size() > kRelayValueBytes)
        return {};
    return v->text();
}

} // namespace

QString GetRelayKeyName()
{
    // The entry counts from 0 and the key names from 1, padded to two digits: entry 5 gives
    // "Server06".
    return QStringLiteral("Server%1").arg(kMailRelayServerEntry + 1, 2, 10, QLatin1Char('0'));
}

QString GetRelayAddress()
{
    return RelayValue(kServerIPValue);
}

QString GetRelayPort()
{
    return RelayValue(kServerPortValue);
}

CAlertEmailSocket::CAlertEmailSocket(const QString& statsValue, const QString& custValue, QObject* parent)
    : QObject(parent), m_statsValue(statsValue), m_custValue(custValue)
{
}

CAlertEmailSocket::~CAlertEmailSocket() = default;

void CAlertEmailSocket::SetMail(const QString& address, const QString& subject, const QString& body)
{
    m_address = address;
    m_subject = subject;
    m_body = body;
}

QByteArray CAlertEmailSocket::RequestText() const
{
    // A single arg call fills in the five texts together, so a "%1" inside the subject or body
    // stays as typed.
    return QStringLiteral("%1,%2\n%3\n%4\n%5\n")
        .arg(m_statsValue, m_custValue, m_address, m_subject, m_body)
        .toUtf8();
}

bool CAlertEmailSocket::SendRequest()
{
    const QString address = GetRelayAddress();
    const QString portText = GetRelayPort().trimmed();
    if (address.isEmpty() || portText.isEmpty()) {
        qCWarning(lcQuoteboard, "alert e-mail not sent: no mail relay address");
        return false;
    }
    // As atoi reads it: the leading digits.
    qsizetype digits = 0;
    while (digits < portText.size() && portText[digits].isDigit())
        ++digits;
    // "25abc" gives 25. Without digits, or with a number too large for uint, toUInt gives 0, which
    // the next check refuses.
    const uint port = portText.left(digits).toUInt();
    if (port == 0 || port > 65535) {
        qCWarning(lcQuoteboard, "alert e-mail not sent: relay port \"%s\"", qUtf8Printable(portText));
        return false;
    }
    m_socket = new QTcpSocket(this);
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        qCWarning(lcQuoteboard, "alert e-mail not sent within %d ms", kLimitMs);
        Finish(false);
    });
    connect(m_socket, &QTcpSocket::connected, this, &CAlertEmailSocket::OnConnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &CAlertEmailSocket::OnBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError && m_socket->bytesToWrite() == 0)
            return; // the relay answered and closed
        qCWarning(lcQuoteboard, "alert e-mail not sent: %s", qUtf8Printable(m_socket->errorString()));
        Finish(false);
    });
    // Started before connecting, so the limit covers connecting and sending together.
    m_limit->start(kLimitMs);
    m_socket->connectToHost(address, quint16(port));
    return true;
}

void CAlertEmailSocket::OnConnected()
{
    m_socket->write(RequestText());
}

void CAlertEmailSocket::OnBytesWritten()
{
    if (m_socket->bytesToWrite() > 0)
        return;
    // All of it is with the system; closing ends the request for the relay.
    Finish(true);
}

void CAlertEmailSocket::Finish(bool sent)
{
    // A later socket signal or timeout may still arrive; the flag keeps finished to a single
    // emission.
    if (m_done)
        return;
    m_done = true;
    m_limit->stop();
    if (sent)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
    emit finished(sent);
    // This runs inside a signal of the socket or the timer, both children of this object, so a
    // direct delete would destroy the sender in the middle of its signal.
    deleteLater();
}

CAlertEmailSocket* SendAlertEmail(const QString& subject, const QString& body, const QString& address,
                                  const QString& statsValue, const QString& custValue)
{
    auto* socket = new CAlertEmailSocket(statsValue, custValue);
    if (statsValue.isEmpty() || custValue.isEmpty()) {
        qCWarning(lcQuoteboard, "alert e-mail not sent: the feed has not named the account yet");
        delete socket;
        return nullptr;
    }
    socket->SetMail(address, subject, body);
    if (!socket->SendRequest()) {
        // Nothing was connected, so Finish will not run and the object has to be deleted here.
        delete socket;
        return nullptr;
    }
    // The object has no parent and deletes itself after finished, so a caller must not use the
    // pointer beyond that.
    return socket;
}

} // namespace halv
