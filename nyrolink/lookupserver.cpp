#include "nyrolink/lookupserver.h"

#include "nyrolink/descriptorroom.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/symbolfinder.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <malloc.h>

namespace nyro {

namespace {

// A client that leaves this much behind has its memory handed back to the
// system: the allocator keeps freed pages otherwise.
constexpr size_t kTrimAfterBytes = 4 << 20;

} // namespace

LookupServer::LookupServer(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this)),
      cap_(size_t(service.options().lookupMb) << 20)
{
    connect(server_, &QTcpServer::newConnection, this, &LookupServer::onNewConnection);
    DescriptorRoom::keepAccepting(server_, "lookup");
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

void LookupServer::allowLongRequests(const std::string& command, size_t most)
{
    longRequests_[command] = most;
}

void LookupServer::addMemory(std::function<size_t()> bytes, std::function<void()> release)
{
    memory_.emplace_back(std::move(bytes), std::move(release));
}

void LookupServer::setHeld(bool held)
{
    held_ = held;
    if (held_)
        return;
    std::vector<LineConnection*> conns;
    for (const auto& entry : clients_)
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
        size_t holds = 0;
        ReplyStream next = stream->second(line, holds);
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

LookupServer::ReplyStream LookupServer::makeStream(std::string_view line, size_t& holds) const
{
    holds = 0;
    const auto stream = streamCommands_.find(line.substr(0, line.find(',')));
    return stream == streamCommands_.end() ? ReplyStream() : stream->second(line, holds);
}

void LookupServer::handleLine(LineConnection* conn, std::string_view line)
{
    if (service_.options().holdHistory && line == "X,RELEASE") {
        conn->send("X,RELEASED\r\n");
        setHeld(false);
        return;
    }
    const std::string_view command = line.substr(0, line.find(','));
    auto client = clients_.find(conn);
    if (streamCommands_.find(command) == streamCommands_.end() || client == clients_.end()) {
        conn->send(answer(line));
        keepWithinCap();
        return;
    }
    // Made when its turn comes, at the end of the batch, so requests that
    // came together take turns and one never read holds only its line.
    client->second.requests.emplace_back(line);
    client->second.waiting += line.size();
}

void LookupServer::pump(LineConnection* conn, bool resumed)
{
    auto it = clients_.find(conn);
    if (it == clients_.end())
        return;
    Client& c = it->second;
    if (c.resumeTimed && !resumed)
        return;
    c.resumeTimed = false;
    std::string piece;
    QElapsedTimer turn;
    turn.start();
    // One piece at a time, and only once the last one is with the socket: a
    // reader that falls behind holds the reply back instead of piling it up.
    while (!held_ && conn->canTakeMore() && conn->queue().queuedBytes() == 0) {
        if (turn.elapsed() >= kTurnMs) {
            // On a timer, not a queued call (which a drained socket would
            // chain without end): the clock's timers, due already, go first.
            c.resumeTimed = true;
            QTimer::singleShot(1, conn, [this, conn] { pump(conn, true); });
            break;
        }
        while (c.streams.size() < kStreamsAtOnce && !c.requests.empty() &&
               (c.streams.empty() || turn.elapsed() < kTurnMs)) {
            const std::string line = std::move(c.requests.front());
            c.requests.pop_front();
            c.waiting -= line.size();
            Stream s;
            s.next = makeStream(line, s.holds);
            if (!s.next)
                continue;
            c.holds += s.holds;
            c.streams.push_back(std::move(s));
        }
        if (c.streams.empty())
            break;
        Stream s = std::move(c.streams.front());
        c.streams.pop_front();
        piece.clear();
        bool more = true;
        while (more && piece.size() < kPieceBytes)
            more = s.next(piece);
        conn->send(piece);
        if (!conn->isOpen())
            return; // given up: its streams went with it
        conn->flush();
        if (more) {
            c.streams.push_back(std::move(s));
        } else {
            c.holds -= s.holds;
            if (s.holds >= kTrimAfterBytes)
                trimLater();
        }
    }
    conn->flush();
    keepWithinCap();
}

size_t LookupServer::heldBy(LineConnection* conn, const Client& c) const
{
    return conn->queue().queuedBytes() + conn->longLineBytes() + c.waiting + c.holds;
}

void LookupServer::releaseMemory()
{
    for (const auto& [bytes, release] : memory_)
        release();
}

size_t LookupServer::heldBytes() const
{
    // The rows the streams keep are counted where they are made, once
    // however many replies share them.
    size_t total = 0;
    for (const auto& [conn, c] : clients_)
        total += conn->queue().queuedBytes() + conn->longLineBytes() + c.waiting;
    for (const auto& [bytes, release] : memory_)
        total += bytes();
    return total;
}

void LookupServer::keepWithinCap()
{
    if (heldBytes() <= cap_)
        return;
    // What is only kept for later goes first, then the clients that hold the most.
    for (const auto& [bytes, release] : memory_)
        release();
    while (heldBytes() > cap_) {
        LineConnection* most = nullptr;
        size_t mostBytes = 0;
        for (const auto& [conn, c] : clients_) {
            const size_t bytes = heldBy(conn, c);
            if (!most || bytes > mostBytes) {
                most = conn;
                mostBytes = bytes;
            }
        }
        if (!most)
            return;
        qWarning("nyrolink: a lookup client holding %zu bytes was disconnected: the lookup replies waiting for "
                 "all clients passed %zu MB",
                 mostBytes, cap_ >> 20);
        forget(most);
        most->abort();
        for (const auto& [bytes, release] : memory_)
            release();
    }
}

void LookupServer::forget(LineConnection* conn)
{
    auto it = clients_.find(conn);
    if (it == clients_.end())
        return;
    const size_t left = heldBy(conn, it->second);
    clients_.erase(it);
    if (clients_.empty()) {
        // No one asks: nothing is kept for the next request either.
        for (const auto& [bytes, release] : memory_)
            release();
        trimLater();
    } else if (left >= kTrimAfterBytes) {
        trimLater();
    }
}

void LookupServer::trimLater()
{
    // Once for all that goes in one turn of the loop.
    if (trimPosted_)
        return;
    trimPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            trimPosted_ = false;
            ::malloc_trim(0);
        },
        Qt::QueuedConnection);
}

void LookupServer::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        if (!DescriptorRoom::admit("lookup", 1)) {
            sock->abort();
            sock->deleteLater();
            continue;
        }
        auto* conn = new LineConnection(sock, size_t(service_.options().maxQueue) * 4, 4096, this);
        for (const auto& [command, most] : longRequests_)
            conn->allowLongLines(command + ',', most);
        clients_.emplace(conn, Client{});
        conn->onLine = [this, conn](std::string_view line) { handleLine(conn, line); };
        conn->onOverlong = [conn] { conn->send(std::string(kSyntaxError)); };
        conn->onDrained = [this, conn] { pump(conn); };
        conn->onBatchEnd = [this, conn] { pump(conn); };
        conn->onClosed = [this, conn] {
            conn->deleteLater(); // before the trim forget() may ask for, which its queue's memory should see
            forget(conn);
        };
    }
}

} // namespace nyro
