#include "lookupserver.h"

#include "feedservice.h"
#include "lineconnection.h"
#include "lookuptables.h"
#include "symbolfinder.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace nyro {

LookupServer::LookupServer(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &LookupServer::onNewConnection);
    for (const char* table : {"SLM", "SST", "STC"})
        addCommand(table, [table](std::string_view) { return LookupTables::reply(table); });
    addCommand("SSS", [this](std::string_view line) {
        return SymbolFinder::answer(service_.engine().universe(), line);
    });
}

bool LookupServer::listen(quint16 port, QString* error)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 LookupServer::port() const { return server_->serverPort(); }

void LookupServer::addCommand(const std::string& command, Handler handler)
{
    commands_[command] = std::move(handler);
}

std::string LookupServer::answer(std::string_view line) const
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.substr(0, 18) == "S,SET CLIENT NAME,")
        return {};
    if (line.substr(0, 15) == "S,SET PROTOCOL,")
        return "S,CURRENT PROTOCOL,5.2\r\n"; // story-count clients cut at exactly this text
    const std::string_view command = line.substr(0, line.find(','));
    auto it = commands_.find(command);
    if (it == commands_.end())
        return std::string(kSyntaxError);
    return it->second(line);
}

void LookupServer::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        auto* conn = new LineConnection(sock, size_t(service_.options().maxQueue) * 4, 4096, this);
        conn->onLine = [this, conn](std::string_view line) { conn->send(answer(line)); };
        conn->onOverlong = [conn] { conn->send(std::string(kSyntaxError)); };
        conn->onClosed = [conn] { conn->deleteLater(); };
    }
}

} // namespace nyro
