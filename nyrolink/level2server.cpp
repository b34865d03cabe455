/*
 * Serves market depth to clients on a local port: client commands and engine events both end as
 * text queued on the clients' connections. A watch is recorded in the session, in watchers_ and in
 * the engine, and the three must change together. follow brings a book to the level-1 quote and
 * passes on the makers that changed; for a client without room they are marked in behind, and
 * sendBehind pays them off later. A book that cannot be sent until an instrument is made again
 * waits in awaiting_. scheduleFlush gathers many sends into one pass of writing.
 */
#include "nyrolink/level2server.h"

#include "nyrolink/commandtext.h"
#include "nyrolink/descriptorroom.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"

#include "feedwire/feedtimeline.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace nyro {

namespace {

// Accepted text can be echoed inside a comma-separated line, so blanks, control characters, commas
// and non-ASCII bytes are refused.
bool validText(std::string_view s, size_t max)
{
    if (s.empty() || s.size() > max)
        return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7f || c == ',')
            return false;
    return true;
}

} // namespace

Level2Server::Level2Server(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this))
{
    watchers_.resize(size_t(service_.engine().universe().size()));
    awaiting_.resize(watchers_.size());
    lastOpen_ = service_.engine().clock().marketOpen();
    connect(server_, &QTcpServer::newConnection, this, &Level2Server::onNewConnection);
    DescriptorRoom::keepAccepting(server_, "level-2");
}

Level2Server::~Level2Server()
{
    // The connections are children of this object, so they die in QObject's destructor, after
    // sessions_ is gone. No close callback may reach removeSession by then.
    for (auto& s : sessions_)
        s->conn->onClosed = nullptr;
}

bool Level2Server::listen(quint16 port, QString* error)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 Level2Server::port() const { return server_->serverPort(); }

bool Level2Server::hasDepth(const Instrument& in)
{
    return !in.noRights && (in.kind == InstrumentKind::Equity || in.kind == InstrumentKind::Future ||
                            in.kind == InstrumentKind::Spread || in.kind == InstrumentKind::Option);
}

std::string Level2Server::openLine() const
{
    return service_.engine().clock().marketOpen() ? "O,MARKET OPEN\n" : "C,MARKET CLOSED\n";
}

void Level2Server::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        if (!DescriptorRoom::admit("level-2", 1)) {
            sock->abort();
            sock->deleteLater();
            continue;
        }
        auto* conn = new LineConnection(sock, size_t(service_.options().maxQueue), 4096, this);
        auto session = std::make_unique<Level2Session>();
        Level2Session* s = session.get();
        s->conn = conn;
        sessions_.push_back(std::move(session));
        // The callbacks keep the bare session pointer. It stays good when sessions_ grows, because
        // the vector moves the unique_ptrs and not the sessions, and removeSession frees the
        // session only once the connection has closed.
        conn->onLine = [this, s](std::string_view line) { handleLine(s, line); };
        conn->onOverlong = [conn] { conn->send("E,!LINE_TOO_LONG!,\n"); };
        conn->onClosed = [this, s] { removeSession(s); };
        conn->onRoom = [this, s] {
            // What is owed goes first. Only a client that has caught up asks for more, the same
            // condition that wantsUpdates tests.
            sendBehind(s);
            scheduleFlush();
            if (s->behind.empty() && !s->watched.empty())
                emit clientRoom();
        };
        // Clients count themselves connected on this line and wait for it.
        conn->send(openLine());
        conn->flush();
    }
}

void Level2Server::removeSession(Level2Session* s)
{
    for (int index : s->watched) {
        auto& w = watchers_[size_t(index)];
        // Relies on s being listed here for each instrument in s->watched: erasing the result of a
        // failed find would be undefined.
        w.erase(std::find(w.begin(), w.end(), s));
        forgetAwaiting(s, index);
        service_.engine().unwatch(index);
    }
    s->watched.clear();
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [s](const auto& p) { return p.get() == s; });
    if (it == sessions_.end())
        return;
    LineConnection* conn = s->conn;
    // The session may be inside one of its own calls: free it later.
    Level2Session* dead = it->release();
    // The slot is empty after release(), so erasing it does not destroy the session. The
    // connection is deleted later too, since this runs inside its own close callback.
    sessions_.erase(it);
    conn->deleteLater();
    QMetaObject::invokeMethod(this, [dead] { delete dead; }, Qt::QueuedConnection);
}

void Level2Server::handleLine(Level2Session* s, std::string_view line)
{
    switch (line.front()) {
    case 'S':
        if (startsWith(line, "S,SET CLIENT NAME,")) {
            s->name = std::string(trimmed(line.substr(18)).substr(0, 64));
            return;
        }
        if (startsWith(line, "S,SET PROTOCOL,")) {
            s->conn->send("S,CURRENT PROTOCOL,5.2\n");
            return;
        }
        break;
    case 'w':
        watch(s, trimmed(line.substr(1)));
        return;
    case 'r':
        unwatch(s, trimmed(line.substr(1)));
        return;
    case 'm': {
        const std::string_view id = trimmed(line.substr(1));
        if (!validText(id, 16))
            break;
        std::string out = "M,";
        out += id;
        out += ',';
        out += DepthBook::makerName(id);
        out += '\n';
        s->conn->send(out);
        return;
    }
    default:
        break;
    }
    s->conn->send("E,!SYNTAX_ERROR!,\n");
}

DepthBook& Level2Server::bookFor(int index)
{
    // Books are made on first use and held by pointer in a map, so a reference to one stays valid
    // while others are added.
    auto& slot = books_[index];
    if (!slot) {
        const Instrument& in = service_.engine().universe().at(index);
        slot = std::make_unique<DepthBook>(service_.options().seed, service_.engine().symbolKey(index), in.kind == InstrumentKind::Spread,
                                           service_.engine().tickSize(index),
                                           in.kind == InstrumentKind::Equity ? 100 : 1);
    }
    return *slot;
}

const DepthBook& Level2Server::book(int index)
{
    DepthBook& b = bookFor(index);
    b.follow(service_.engine().quoteUpToNow(index), service_.engine().clock().timeOfDayUs(), false);
    return b;
}

void Level2Server::watch(Level2Session* s, std::string_view symbol)
{
    if (!validText(symbol, 40)) {
        s->conn->send("E,!SYNTAX_ERROR!,\n");
        return;
    }
    const MarketEngine& engine = service_.engine();
    const int index = engine.universe().find(symbol);
    if (index < 0 || !hasDepth(engine.universe().at(index))) {
        std::string out = "n,";
        out += symbol;
        out += ",\n";
        s->conn->send(out);
        return;
    }
    // The engine is told once per session and instrument, to match the single unwatch call made
    // when the watch ends. A repeated watch changes no list and just asks for the whole book
    // again.
    if (std::find(s->watched.begin(), s->watched.end(), index) == s->watched.end()) {
        s->watched.push_back(index);
        watchers_[size_t(index)].push_back(s);
        service_.engine().watch(index);
        emit clientRoom(); // a full-speed feed that found no taker starts again
    }
    sendBook(s, index);
}

void Level2Server::sendBook(Level2Session* s, int index)
{
    if (const int waitFor = service_.engine().remakeAwaited(index); waitFor >= 0) {
        service_.engine().remakeSoon(waitFor); // a depth window watches one symbol: it goes first
        // The slot is the instrument waited for and the entry is the book owed, which may differ:
        // if 12 waits for 5, awaiting_[5] holds (s, 12) and onRemakeEnded(5) sends book 12.
        awaiting_[size_t(waitFor)].emplace_back(s, index);
        service_.remakeWhenDue();
        return;
    }
    // The book may lag the inside after a time nobody watched it: the others
    // hear what that changes; the new watcher gets the whole book.
    follow(index, false);
    // s is a watcher already, so follow() may have sent it '2' lines or marked it behind; the
    // whole book sent next overrides both.
    std::string out;
    for (const MakerQuote& m : bookFor(index).makers())
        appendLine(out, 'Z', index, m);
    s->conn->send(out);
    s->behind.erase(index); // the whole book is on its way
    scheduleFlush();
}

void Level2Server::unwatch(Level2Session* s, std::string_view symbol)
{
    if (!validText(symbol, 40))
        return;
    const int index = service_.engine().universe().find(symbol);
    auto it = std::find(s->watched.begin(), s->watched.end(), index);
    if (index < 0 || it == s->watched.end())
        return;
    s->watched.erase(it);
    // Without this the client would still be sent makers of a book it has left.
    s->behind.erase(index);
    auto& w = watchers_[size_t(index)];
    w.erase(std::find(w.begin(), w.end(), s));
    forgetAwaiting(s, index);
    service_.engine().unwatch(index);
}

void Level2Server::forgetAwaiting(Level2Session* s, int index)
{
    if (const int waitFor = service_.engine().remakeAwaited(index); waitFor >= 0) {
        auto& owed = awaiting_[size_t(waitFor)];
        // A repeated watch can queue the same pair more than once, so all copies are removed.
        owed.erase(std::remove(owed.begin(), owed.end(), std::pair{s, index}), owed.end());
    }
}

void Level2Server::appendLine(std::string& out, char kind, int index, const MakerQuote& m)
{
    const SessionClock& c = service_.engine().clock();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", c.year(), c.month(), c.day());
    const Instrument& in = service_.engine().universe().at(index);
    bookFor(index).appendLine(out, kind, in.symbol, m, date, in.decimals);
}

void Level2Server::follow(int index, bool update)
{
    DepthBook& b = bookFor(index);
    MarketEngine& engine = service_.engine();
    const std::vector<int> changed = b.follow(engine.quoteUpToNow(index), engine.clock().timeOfDayUs(), update);
    const auto& watchers = watchers_[size_t(index)];
    if (changed.empty() || watchers.empty())
        return;
    std::string out;
    for (int i : changed)
        appendLine(out, '2', index, b.makers()[size_t(i)]);
    // Book lines are deltas: dropping one would leave a stale maker behind.
    // A client that reads slower than the book changes is sent, once it
    // has room, the makers that changed as they stand then, so it keeps
    // a true book at the pace it reads and is never cut off for it.
    for (Level2Session* s : watchers) {
        // A client with changes still owed gets the new ones through the same marks, even if it
        // has room by now. send() may close a connection here, but its onClosed is posted, so
        // removeSession cannot alter this list during the loop.
        if (s->behind.empty() && s->conn->canTakeMore()) {
            s->conn->send(out);
            continue;
        }
        std::vector<char>& flags = s->behind[index];
        // resize keeps the marks already set and zeroes new ones. With four makers, 1 marked
        // before and 3 changing now, the flags become 0, 1, 0, 1: two lines, however often each
        // maker changed.
        flags.resize(b.makers().size());
        for (int i : changed)
            flags[size_t(i)] = 1;
        sendBehind(s);
    }
    scheduleFlush();
}

void Level2Server::sendBehind(Level2Session* s)
{
    // One book per pass, lowest index first, asking for room before each; a closed connection has
    // none, so the loop ends.
    while (!s->behind.empty() && s->conn->canTakeMore()) {
        const auto it = s->behind.begin();
        const int index = it->first;
        const std::vector<MakerQuote>& makers = bookFor(index).makers();
        std::string out;
        for (size_t i = 0; i < it->second.size() && i < makers.size(); ++i)
            if (it->second[i])
                appendLine(out, '2', index, makers[i]);
        s->behind.erase(it);
        s->conn->send(out);
    }
}

bool Level2Server::wantsUpdates() const
{
    for (const auto& s : sessions_)
        if (!s->watched.empty() && s->behind.empty() && s->conn->canTakeMore())
            return true;
    return false;
}

void Level2Server::onUpdate(int index)
{
    if (index >= 0 && size_t(index) < watchers_.size() && !watchers_[size_t(index)].empty())
        follow(index, true);
}

void Level2Server::onRemakeEnded(int index)
{
    // The list is taken out first because sendBook may append to awaiting_ again if the book must
    // wait once more.
    for (const auto& [s, owed] : std::exchange(awaiting_[size_t(index)], {}))
        sendBook(s, owed);
}

void Level2Server::onNewDay()
{
    // Contracts the new date lists joined the universe.
    watchers_.resize(size_t(service_.engine().universe().size()));
    awaiting_.resize(watchers_.size());
    // Kept in step with the line sent below, so that onSecond does not announce the same state
    // again.
    lastOpen_ = service_.engine().clock().marketOpen();
    const std::string line = openLine();
    for (auto& s : sessions_)
        s->conn->send(line);
    // A making again of the day before ended with it: who waited for a
    // book gets the new day's whole.
    for (auto& owed : awaiting_)
        for (const auto& [s, index] : std::exchange(owed, {}))
            sendBook(s, index);
    for (size_t index = 0; index < watchers_.size(); ++index)
        if (!watchers_[index].empty())
            follow(int(index), true);
    scheduleFlush();
}

void Level2Server::onSecond()
{
    const SessionClock& c = service_.engine().clock();
    std::string line;
    const bool open = c.marketOpen();
    // A change of state goes ahead of the time line, in the same send.
    if (open != lastOpen_) {
        lastOpen_ = open;
        line = openLine();
    }
    line += halv::kTimeLinePrefix;
    c.appendDateCompact(line);
    line += ' ';
    SessionClock::appendTime(line, c.timeOfDayUs(), false);
    line += '\n';
    for (auto& s : sessions_)
        s->conn->send(line);
    scheduleFlush();
}

void Level2Server::scheduleFlush()
{
    if (flushPending_)
        return;
    flushPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the flushing, so a call made during it can post another. A write that
        // fails reports its close by a posted call, so sessions_ does not change in this loop.
        flushPending_ = false;
        for (auto& s : sessions_)
            s->conn->flush();
    }, Qt::QueuedConnection);
}

} // namespace nyro
