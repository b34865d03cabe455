/*
 * Runs three local listeners that lead a client from an upgrade port to the version server. An
 * upgrade host sends its reply as soon as a client connects, and the address line in it carries
 * the port the system gave the version server. The client then asks there for the version and gets
 * one answer. Both kinds of connection close once their reply is flushed, and listen() must come
 * before the ports mean anything.
 */
#include "nyrolink/upgradeserver.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/upgradeaddress.h"

#include "platform/registrystore.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace nyro {

namespace {
constexpr size_t kMaxRequest = 256;
} // namespace

UpgradeServer::UpgradeServer(const QString& suiteVersion, QObject* parent)
    : QObject(parent), version_(suiteVersion), first_(new QTcpServer(this)), second_(new QTcpServer(this)),
      versionServer_(new QTcpServer(this))
{
    connect(first_, &QTcpServer::newConnection, this, [this] { serveUpgrade(first_); });
    connect(second_, &QTcpServer::newConnection, this, [this] { serveUpgrade(second_); });
    connect(versionServer_, &QTcpServer::newConnection, this, &UpgradeServer::serveVersion);
}

quint16 UpgradeServer::configuredPort(const QString& valueName, quint16 fallback)
{
    bool ok = false;
    // Text that is no number leaves ok false and gives the fallback. The range is checked on the
    // wider type because narrowing first would wrap: 70000 would become port 4464.
    const uint port =
        halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kSuiteUpgradeKey, valueName).trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : fallback;
}

bool UpgradeServer::listen(QString* error)
{
    QStringList failed;
    // Port 0 lets the system pick a free port, which versionPort() reads back afterwards.
    if (!versionServer_->listen(QHostAddress::LocalHost, 0))
        failed << QStringLiteral("version server: %1").arg(versionServer_->errorString());
    const quint16 ports[2] = {configuredPort(halv::kUpgradeFirstPortValue, halv::kUpgradeFirstPort),
                              configuredPort(halv::kUpgradeSecondPortValue, halv::kUpgradeSecondPort)};
    QTcpServer* servers[2] = {first_, second_};
    int listening = 0;
    for (int i = 0; i < 2; ++i) {
        if (servers[i]->listen(QHostAddress::LocalHost, ports[i]))
            ++listening;
        else
            failed << QStringLiteral("upgrade port %1: %2").arg(ports[i]).arg(servers[i]->errorString());
    }
    if (error)
        *error = failed.join(QStringLiteral("; "));
    // One upgrade port is enough, so error may hold a message even when this returns true.
    return listening > 0 && versionServer_->isListening();
}

quint16 UpgradeServer::firstPort() const { return first_->serverPort(); }
quint16 UpgradeServer::secondPort() const { return second_->serverPort(); }
quint16 UpgradeServer::versionPort() const { return versionServer_->serverPort(); }

std::string UpgradeServer::addressLine() const
{
    // Built anew on each call, since the port is 0 until the version server listens.
    return UpgradeAddress::scramble("127.0.0.1", versionPort()).value_or(std::string());
}

std::string UpgradeServer::versionReply(std::string_view request) const
{
    // Just the end is trimmed, so a request ending in a space and '\r' still matches while one
    // with a leading space does not.
    while (!request.empty() && (request.back() == '\r' || request.back() == ' '))
        request.remove_suffix(1);
    if (request != halv::kVersionRequest)
        return "E,!UNKNOWN_PRODUCT!\n";
    return "halvnyro," + version_.toStdString() + "\n";
}

void UpgradeServer::serveUpgrade(QTcpServer* server)
{
    // Takes connections until none is pending, when nextPendingConnection() returns null.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        auto* conn = new LineConnection(socket, 1 << 16, kMaxRequest, this);
        // The connection holds this callback, so deleting it at once would destroy the lambda
        // while it runs; deleteLater() waits for the event loop.
        conn->onClosed = [conn] { conn->deleteLater(); };
        // Nothing is asked: the reply follows the connect, the version
        // server's address in its sixth line.
        std::string reply = "U,NYRO UPGRADE SERVICE\n"
                            "U,PRODUCT,halvnyro\n"
                            "U,CHANNEL,release\n"
                            "U,LATEST," + version_.toStdString() + "\n"
                            "U,VERSION SERVER FOLLOWS\n";
        // The address must stay the sixth line: a line added or removed above would move it.
        reply += addressLine();
        reply += '\n';
        conn->send(reply);
        conn->closeAfterFlush();
    }
}

void UpgradeServer::serveVersion()
{
    while (QTcpSocket* socket = versionServer_->nextPendingConnection()) {
        auto* conn = new LineConnection(socket, 1 << 16, kMaxRequest, this);
        conn->onClosed = [conn] { conn->deleteLater(); };
        conn->onOverlong = [conn] { conn->abort(); };
        // The flag has to outlive this pass of the loop and stay writable in the handler, where a
        // bool captured by value would be const. Each connection gets its own.
        auto answered = std::make_shared<bool>(false);
        conn->onLine = [this, conn, answered](std::string_view line) {
            if (*answered)
                return; // one request per connection
            *answered = true;
            conn->send(versionReply(line));
            conn->closeAfterFlush();
        };
    }
}

} // namespace nyro
