#include "nyrolink/lookupserver.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/symbolfinder.h"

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
    held_ = service_.options().holdHistory;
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

void LookupServer::addStreamCommand(const std::string& command, StreamHandler handler)
{
    streamCommands_[command] = std::move(handler);
}

void LookupServer::setHeld(bool held)
{
    held_ = held;
    if (held_)
        return;
    std::vector<LineConnection*> conns;
    for (const auto& entry : streams_)
        conns.push_back(entry.first);
    for (LineConnection* conn : conns)
        pump(conn);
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
    if (auto stream = streamCommands_.find(command); stream != streamCommands_.end()) {
        ReplyStream next = stream->second(line);
        std::string whole;
        while (next && next(whole)) {
        }
        return whole;
    }
    auto it = commands_.find(command);
    if (it == commands_.end()) {
        // A history request names its request id last: the refusal carries
        // it, so the client can end that request.
        const size_t comma = line.rfind(',');
        const std::string_view id = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        const bool numbered = !id.empty() && id.find_first_not_of("-0123456789") == std::string_view::npos;
        if (command.substr(0, 1) == "H" && numbered) {
            std::string reply(id);
            reply += ",E,!SYNTAX_ERROR!,\r\n";
            reply += id;
            reply += ",!ENDMSG!,\r\n";
            return reply;
        }
        return std::string(kSyntaxError);
    }
    return it->second(line);
}

void LookupServer::handleLine(LineConnection* conn, std::string_view line)
{
    if (service_.options().holdHistory && line == "X,RELEASE") {
        conn->send("X,RELEASED\r\n");
        setHeld(false);
        return;
    }
    const std::string_view command = line.substr(0, line.find(','));
    auto stream = streamCommands_.find(command);
    if (stream == streamCommands_.end()) {
        conn->send(answer(line));
        return;
    }
    // Pumped at the end of the batch, so requests that came together take turns.
    if (ReplyStream next = stream->second(line))
        streams_[conn].push_back(std::move(next));
}

void LookupServer::pump(LineConnection* conn)
{
    auto it = streams_.find(conn);
    if (it == streams_.end())
        return;
    std::deque<ReplyStream>& queue = it->second;
    std::string piece;
    // One piece at a time, and only once the last one is with the socket: a
    // reader that falls behind holds the reply back instead of piling it up.
    while (!held_ && !queue.empty() && conn->canTakeMore() && conn->queue().queuedBytes() == 0) {
        ReplyStream next = std::move(queue.front());
        queue.pop_front();
        piece.clear();
        bool more = true;
        while (more && piece.size() < kPieceBytes)
            more = next(piece);
        conn->send(piece);
        if (!conn->isOpen())
            return; // given up: its streams went with it
        conn->flush();
        if (more)
            queue.push_back(std::move(next));
    }
    conn->flush();
    if (queue.empty())
        streams_.erase(it);
}

void LookupServer::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        auto* conn = new LineConnection(sock, size_t(service_.options().maxQueue) * 4, 4096, this);
        conn->onLine = [this, conn](std::string_view line) { handleLine(conn, line); };
        conn->onOverlong = [conn] { conn->send(std::string(kSyntaxError)); };
        conn->onDrained = [this, conn] { pump(conn); };
        conn->onBatchEnd = [this, conn] { pump(conn); };
        conn->onClosed = [this, conn] {
            streams_.erase(conn);
            conn->deleteLater();
        };
    }
}

} // namespace nyro
