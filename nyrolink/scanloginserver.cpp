/*
 * Greets each local connection with one line that tells where the scan server listens, and expects
 * nothing back. Both ports come from callbacks at the moment of the reply, so a port that changes
 * later reaches the next client. Each connection looks after its own end through the callbacks set
 * on it.
 */
#include "nyrolink/scanloginserver.h"

#include "nyrolink/lineconnection.h"
#include "nyrolink/scanloginaddress.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace nyro {

namespace {
constexpr size_t kMaxLine = 256;
} // namespace

ScanLoginServer::ScanLoginServer(std::function<quint16()> scanPort, std::function<quint16()> feedPort,
                                 QObject* parent)
    : QObject(parent), scanPort_(std::move(scanPort)), feedPort_(std::move(feedPort)), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &ScanLoginServer::onNewConnection);
}

bool ScanLoginServer::listen(quint16 port, QString* error)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 ScanLoginServer::port() const { return server_->serverPort(); }

std::string ScanLoginServer::replyLine() const
{
    // Should encoding fail, the client gets a bare line end.
    return ScanLoginAddress::encode("127.0.0.1", scanPort_(), feedPort_()).value_or(std::string()) + '\n';
}

void ScanLoginServer::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto* conn = new LineConnection(socket, 1 << 12, kMaxLine, this);
        // The delete is deferred because conn is still running this callback, which it owns.
        conn->onClosed = [conn] { conn->deleteLater(); };
        // Nothing is asked; a client that talks past a line is dropped.
        conn->onOverlong = [conn] { conn->abort(); };
        conn->send(replyLine());
        conn->flush();
    }
}

} // namespace nyro
