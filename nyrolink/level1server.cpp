#include "nyrolink/level1server.h"

#include "nyrolink/descriptorroom.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/historysource.h"
#include "nyrolink/level1session.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/socketwriter.h"
#include "nyrolink/storyservice.h"

#include "feedwire/feedtimeline.h"
#include "feedwire/suiteconstants.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace {
// Threads that write the clients' lines, beside the one that makes them.
constexpr int kWriterThreads = 2;
}

namespace nyro {

Level1Server::Level1Server(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this)),
      budget_(service.memoryBudget())
{
    layouts_.emplace_back(); // id 0: the default layout, for good
    layoutUsers_.push_back(1);
    layoutIds_.emplace(layouts_[0].currentFieldNamesLine(), 0);
    const size_t n = size_t(engine().universe().size());
    watchers_.resize(n);
    regionalWatchers_.resize(n);
    regionalCursor_.assign(n, 0);
    awaiting_.resize(n);
    connect(server_, &QTcpServer::newConnection, this, &Level1Server::onNewConnection);
    DescriptorRoom::keepAccepting(server_, "level-1");
    // On one core the clients are written here, between updates, as before.
    if (SocketWriter::usableCores() > 1)
        writer_ = std::make_shared<SocketWriter>(kWriterThreads);
}

Level1Server::~Level1Server()
{
    for (auto& s : sessions_)
        s->connection()->onClosed = nullptr;
}

MarketEngine& Level1Server::engine() { return service_.engine(); }

bool Level1Server::listen(quint16 port, QString* error, bool* inUse)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (inUse)
        *inUse = server_->serverError() == QAbstractSocket::AddressInUseError;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 Level1Server::port() const { return server_->serverPort(); }

void Level1Server::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        // A client written by a writer thread holds a second descriptor there.
        if (!DescriptorRoom::admit("level-1", writer_ ? 2 : 1)) {
            sock->abort();
            sock->deleteLater();
            continue;
        }
        auto* conn = new LineConnection(sock, size_t(service_.options().maxQueue), 4096, this);
        conn->queue().setBudget(budget_);
        auto session = std::make_unique<Level1Session>(*this, conn, nextId_++);
        Level1Session* s = session.get();
        sessions_.push_back(std::move(session));
        // A lone client is written here, between updates: handing its lines
        // to another core costs it more than it saves. From the second on,
        // every client's writing goes to the writer threads.
        if (writer_ && sessions_.size() > 1)
            for (const auto& each : sessions_)
                each->connection()->writeThrough(writer_);
        conn->onLine = [s](std::string_view line) { s->handleLine(line); };
        conn->onBatchEnd = [s] { s->endOfBatch(); };
        conn->onOverlong = [conn] { conn->send("E,!LINE_TOO_LONG!,\n"); };
        conn->onRoom = [this] { emit clientRoom(); };
        conn->onClosed = [this, s] { removeSession(s); };
        s->start();
        conn->flush();
    }
}

void Level1Server::removeSession(Level1Session* s)
{
    s->dropAllWatches();
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [s](const auto& p) { return p.get() == s; });
    if (it == sessions_.end())
        return;
    releaseLayout(s->layoutId());
    LineConnection* conn = s->connection();
    // The session may be inside one of its own calls: free it later.
    Level1Session* dead = it->release();
    sessions_.erase(it);
    conn->deleteLater();
    QMetaObject::invokeMethod(this, [dead] { delete dead; }, Qt::QueuedConnection);
}

int Level1Server::layoutFor(const FieldLayout& layout)
{
    std::string key = layout.currentFieldNamesLine();
    if (const auto it = layoutIds_.find(key); it != layoutIds_.end()) {
        ++layoutUsers_[size_t(it->second)];
        return it->second;
    }
    int id = int(layouts_.size());
    if (!freeLayouts_.empty()) {
        id = freeLayouts_.back();
        freeLayouts_.pop_back();
        layouts_[size_t(id)] = layout;
    } else {
        layouts_.push_back(layout);
        layoutUsers_.push_back(0);
    }
    layoutUsers_[size_t(id)] = 1;
    layoutIds_.emplace(std::move(key), id);
    return id;
}

void Level1Server::releaseLayout(int id)
{
    if (id <= 0 || size_t(id) >= layouts_.size() || --layoutUsers_[size_t(id)] > 0)
        return;
    // Its lines' templates go with it: kept, every selection a client ever
    // made would hold memory for good.
    layoutIds_.erase(layouts_[size_t(id)].currentFieldNamesLine());
    formatter_.forgetLayout(id);
    if (size_t(id) < lineCache_.size()) {
        std::string().swap(lineCache_[size_t(id)]);
        lineStamp_[size_t(id)] = 0;
    }
    layouts_[size_t(id)] = FieldLayout();
    freeLayouts_.push_back(id);
}

void Level1Server::addWatcher(int index, Level1Session* s)
{
    watchers_[size_t(index)].push_back(s);
    engine().watch(index);
    emit clientRoom(); // a full-speed feed that found no taker starts again
}

void Level1Server::removeWatcher(int index, Level1Session* s)
{
    auto& w = watchers_[size_t(index)];
    auto it = std::find(w.begin(), w.end(), s);
    if (it == w.end())
        return;
    w.erase(it);
    if (const int waitFor = engine().remakeAwaited(index); waitFor >= 0) {
        auto& owed = awaiting_[size_t(waitFor)];
        const auto gone = std::remove(owed.begin(), owed.end(), std::pair{s, index});
        if (auto count = awaitingCount_.find(s); gone != owed.end() && (count->second -= int(owed.end() - gone)) <= 0)
            awaitingCount_.erase(count);
        owed.erase(gone, owed.end());
    }
    engine().unwatch(index);
}

void Level1Server::addRegionalWatcher(int base, Level1Session* s)
{
    regionalWatchers_[size_t(base)].push_back(s);
    // Its listings stream on their grids: what they print a restart makes again.
    for (const int r : engine().universe().at(base).regionals)
        engine().watch(r);
}

void Level1Server::removeRegionalWatcher(int base, Level1Session* s)
{
    auto& w = regionalWatchers_[size_t(base)];
    const auto gone = std::remove(w.begin(), w.end(), s);
    for (auto it = gone; it != w.end(); ++it)
        for (const int r : engine().universe().at(base).regionals)
            engine().unwatch(r);
    w.erase(gone, w.end());
}

void Level1Server::sendSnapshot(Level1Session* s, int index)
{
    if (const int waitFor = engine().remakeAwaited(index); waitFor >= 0) {
        // A client's first wait goes first: one symbol asked for is not
        // held up behind another client's list of thousands.
        if (awaitingCount_[s]++ == 0)
            engine().remakeSoon(waitFor);
        awaiting_[size_t(waitFor)].emplace_back(s, index);
        service_.remakeWhenDue();
        return;
    }
    formatBuf_.clear();
    LineFormatter::appendFundamentals(formatBuf_, engine(), index, service_.history().yearRanges(index));
    LineFormatter::appendQuote(formatBuf_, 'P', engine(), index, layout(s->layoutId()));
    s->connection()->send(formatBuf_);
}

std::string Level1Server::custLine() const
{
    const FeedOptions& o = service_.options();
    std::string s = "S,CUST,";
    s += kServiceType;
    s += ",127.0.0.1,";
    s += std::to_string(server_->serverPort());
    s += ',';
    s += o.account.toStdString();
    s += ",5.2.0.0,\n";
    return s;
}

std::string Level1Server::serverListLine() const
{
    // "address port" entries; our mail relay and scan login servers take theirs.
    std::string s = "S,IP";
    // A hosted server that could not listen is left empty, never named at a
    // port where some other program may answer.
    for (int i = 0; i < halv::kServerListSize; ++i) {
        s += ',';
        if (const quint16 port = service_.servedPort(i)) {
            s += "127.0.0.1 ";
            s += std::to_string(port);
        }
    }
    s += '\n';
    return s;
}

std::string Level1Server::statsLine(const Level1Session* s) const
{
    const FeedOptions& o = service_.options();
    const SessionClock& clock = service_.engine().clock();
    std::string line = "S,STATS,127.0.0.1,";
    line += std::to_string(server_->serverPort());
    line += ",1300,";
    line += std::to_string(s->watched().size());
    line += ',';
    line += std::to_string(sessions_.size());
    line += ",0,0,0,";
    SessionClock::appendTime(line, service_.startTimeOfDayUs(), false);
    line += ',';
    SessionClock::appendTime(line, clock.timeOfDayUs(), false);
    line += service_.serviceConnected() ? ",Connected,5.2.0.0," : ",Not Connected,5.2.0.0,";
    line += o.login.toStdString();
    line += ',';
    line += std::to_string(s->connection()->bytesIn() / 1024);
    line += ',';
    line += std::to_string(s->connection()->bytesOut() / 1024);
    line += ",\n";
    return line;
}

void Level1Server::broadcastSystem(std::string_view line)
{
    for (auto& s : sessions_)
        if (s->accepted())
            s->connection()->send(line);
    flushAll();
}

bool Level1Server::wantsUpdates() const
{
    for (const auto& s : sessions_)
        if (!s->watched().empty() && s->connection()->canTakeMore())
            return true;
    return false;
}

void Level1Server::flushAll()
{
    for (auto& s : sessions_)
        s->connection()->flush();
}

void Level1Server::onUpdate(int index)
{
    const auto& watchers = watchers_[size_t(index)];
    const Instrument& in = engine().universe().at(index);
    const auto& regional = in.regionals.empty() ? std::vector<Level1Session*>() : regionalWatchers_[size_t(index)];
    if (watchers.empty() && regional.empty())
        return;
    ++stamp_;
    if (lineCache_.size() < layouts_.size()) {
        lineCache_.resize(layouts_.size());
        lineStamp_.resize(layouts_.size(), 0);
    }
    for (Level1Session* s : watchers) {
        const size_t l = size_t(s->layoutId());
        if (lineStamp_[l] != stamp_) {
            lineCache_[l].clear();
            formatter_.appendUpdate(lineCache_[l], engine(), index, int(l), layouts_[l]);
            lineStamp_[l] = stamp_;
        }
        s->connection()->send(lineCache_[l], true);
    }
    if (!regional.empty()) {
        // One regional listing re-quotes with each move of its base, in turn.
        size_t& cursor = regionalCursor_[size_t(index)];
        const int r = in.regionals[cursor++ % in.regionals.size()];
        if (engine().remakeAwaited(r) >= 0)
            return; // half made again: it shows once made
        engine().quoteUpToNow(r); // as its grid has it, no print of its own off it
        formatBuf_.clear();
        LineFormatter::appendRegional(formatBuf_, engine(), r);
        for (Level1Session* s : regional)
            s->connection()->send(formatBuf_, true);
    }
}

void Level1Server::onRemakeEnded(int index)
{
    for (const auto& [s, owed] : std::exchange(awaiting_[size_t(index)], {})) {
        auto count = awaitingCount_.find(s);
        if (--count->second <= 0)
            awaitingCount_.erase(count);
        sendSnapshot(s, owed);
    }
}

void Level1Server::onNewDay()
{
    formatter_.dropTemplates(); // they were made for the day before
    // Contracts the new date lists joined the universe.
    const size_t n = size_t(engine().universe().size());
    watchers_.resize(n);
    regionalWatchers_.resize(n);
    regionalCursor_.resize(n, 0);
    awaiting_.resize(n);
    // A making again of the day before ended with it: who waited for it is
    // answered with the rest, with the new day.
    for (auto& owed : awaiting_)
        owed.clear();
    awaitingCount_.clear();
    for (auto& s : sessions_)
        for (int index : s->watched())
            sendSnapshot(s.get(), index);
    flushAll();
}

void Level1Server::onHeadline(const Headline& h)
{
    std::string line = StoryService::headlineLine(service_.engine(), h);
    line += '\n';
    for (auto& s : sessions_)
        if (s->newsOn())
            s->connection()->send(line);
}

void Level1Server::onSecond()
{
    std::string line(halv::kTimeLinePrefix);
    const SessionClock& c = engine().clock();
    c.appendDateCompact(line);
    line += ' ';
    SessionClock::appendTime(line, c.timeOfDayUs(), false);
    line += '\n';
    for (auto& s : sessions_)
        if (s->accepted())
            s->connection()->sendKept(line); // in order with the updates, never dropped with them
}

} // namespace nyro
