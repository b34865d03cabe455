#include "nyrolink/feedservice.h"

#include "nyrolink/adminserver.h"
#include "nyrolink/chainservice.h"
#include "nyrolink/historycommands.h"
#include "nyrolink/level1server.h"
#include "nyrolink/level2server.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/mailrelay.h"
#include "nyrolink/scanloginserver.h"
#include "nyrolink/scanserver.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/storyservice.h"
#include "nyrolink/upgradeserver.h"

#include <QDateTime>
#include <QTimer>
#include <charconv>

namespace nyro {

namespace {
constexpr int kLiveTickMs = 10;
constexpr int kFullSpeedBatch = 2048;
constexpr int kMailRelayEntry = 5; // of the S,IP server list
constexpr int kScanLoginEntry = 9;
constexpr int kFirstHeadlineSeconds = 2; // a live start shows news soon, not on the next minute
}

SessionClock FeedService::parseStart(const QString& text, bool manual, bool* ok)
{
    *ok = true;
    QDateTime dt;
    if (text.isEmpty()) {
        if (manual)
            return SessionClock(2024, 1, 5, 34200LL * 1000000);
        dt = QDateTime::currentDateTime();
    } else {
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            *ok = false;
            return SessionClock();
        }
    }
    const QDate d = dt.date();
    const QTime t = dt.time();
    return SessionClock(d.year(), d.month(), d.day(), int64_t(t.msecsSinceStartOfDay()) * 1000);
}

FeedService::FeedService(const FeedOptions& options, QObject* parent)
    : QObject(parent), options_(options), timer_(new QTimer(this))
{
    bool ok = true;
    const SessionClock start = parseStart(options_.start, options_.manualClock, &ok);
    engine_ = std::make_unique<MarketEngine>(options_.seed, start, options_.symbols);
    engine_->setNewsInterval(options_.newsInterval);
    engine_->setHistoryBytes(size_t(options_.historyMb) << 20);
    memory_ = std::make_shared<SendBudget>(size_t(options_.memoryMb) << 20);
    engine_->setMemoryBudget(memory_);
    if (!options_.manualClock)
        engine_->scheduleFirstHeadline(kFirstHeadlineSeconds);
    startUs_ = start.timeOfDayUs();
    connected_ = !options_.startDisconnected;
    level1_ = new Level1Server(*this, this);
    admin_ = new AdminServer(*this, this);
    lookup_ = new LookupServer(*this, this);
    StoryService::install(*this);
    HistoryCommands::install(*this);
    ChainService::install(*this);
    level2_ = new Level2Server(*this, this);
    upgrade_ = new UpgradeServer(options_.upgradeVersion, this);
    relay_ = new MailRelay(options_.login.toStdString() + ',' + options_.account.toStdString(), options_.mailbox, this);
    scanServer_ = new ScanServer(*this, this);
    scanLogin_ = new ScanLoginServer([this] { return scanServer_->port(); }, this);
    listeners_.add(level1_);
    listeners_.add(level2_);
    listeners_.add(scanServer_);
    engine_->setListener(&listeners_);
    connect(timer_, &QTimer::timeout, this, &FeedService::tick);
    connect(level1_, &Level1Server::clientRoom, this, [this] {
        if (options_.rate == 0 && !options_.manualClock && !timer_->isActive())
            timer_->start(0);
    });
}

FeedService::~FeedService()
{
    engine_->setListener(nullptr);
}

FeedService::StartResult FeedService::start(QString* error)
{
    bool ok = true;
    parseStart(options_.start, options_.manualClock, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("--start needs \"YYYY-MM-DD HH:MM:SS\"");
        return StartResult::Failed;
    }
    QString why;
    bool inUse = false;
    if (!level1_->listen(options_.level1Port, &why, &inUse)) {
        if (error)
            *error = QStringLiteral("level-1 port %1: %2").arg(options_.level1Port).arg(why);
        return inUse ? StartResult::AlreadyRunning : StartResult::Failed;
    }
    if (!level2_->listen(options_.level2Port, &why)) {
        if (error)
            *error = QStringLiteral("level-2 port %1: %2").arg(options_.level2Port).arg(why);
        return StartResult::Failed;
    }
    if (!admin_->listen(options_.adminPort, &why)) {
        if (error)
            *error = QStringLiteral("admin port %1: %2").arg(options_.adminPort).arg(why);
        return StartResult::Failed;
    }
    if (!lookup_->listen(options_.lookupPort, &why)) {
        if (error)
            *error = QStringLiteral("lookup port %1: %2").arg(options_.lookupPort).arg(why);
        return StartResult::Failed;
    }
    // A relay port another program holds only costs the alerts their mail.
    if (!relay_->listen(serverPort(kMailRelayEntry), &why))
        qWarning("nyrolink: mail relay port %u: %s", unsigned(serverPort(kMailRelayEntry)), qPrintable(why));
    // So does a scan login port: the scanner alone needs it.
    if (!scanServer_->listen(&why))
        qWarning("nyrolink: scan server: %s", qPrintable(why));
    else if (!scanLogin_->listen(serverPort(kScanLoginEntry), &why))
        qWarning("nyrolink: scan login port %u: %s", unsigned(serverPort(kScanLoginEntry)), qPrintable(why));
    // Upgrade ports another program holds only cost the suite its upgrade check.
    if (!upgrade_->listen(&why) || !why.isEmpty())
        qWarning("nyrolink: %s", qPrintable(why));
    if (!options_.manualClock) {
        wall_.start();
        timer_->start(options_.rate == 0 ? 0 : kLiveTickMs);
    }
    return StartResult::Ok;
}

int FeedService::level1ClientCount() const { return level1_->sessionCount(); }

quint16 FeedService::serverPort(int entry) const
{
    auto it = options_.serverPorts.find(entry);
    return it != options_.serverPorts.end() ? it->second : quint16(60020 + entry);
}

void FeedService::setServiceConnected(bool on)
{
    if (on == connected_)
        return;
    connected_ = on;
    admin_->broadcastStatus();
    level1_->broadcastSystem(on ? "S,SERVER CONNECTED\n" : "S,SERVER DISCONNECTED\n");
}

bool FeedService::runSteps(std::string_view count, std::string* reply)
{
    while (!count.empty() && (count.back() == ' ' || count.back() == ','))
        count.remove_suffix(1);
    int n = 0;
    auto r = std::from_chars(count.data(), count.data() + count.size(), n);
    if (r.ec != std::errc() || r.ptr != count.data() + count.size() || n < 1 || n > 3600)
        return false;
    for (int i = 0; i < n; ++i)
        if (connected_)
            engine_->step();
        else
            engine_->setTimeOfDay((engine_->clock().timeOfDayUs() / 1000000 + 1) * 1000000);
    level1_->flushAll();
    std::string s = "X,STEPPED,";
    s += std::to_string(n);
    s += ',';
    SessionClock::appendTime(s, engine_->clock().timeOfDayUs(), false);
    s += '\n';
    *reply = s;
    return true;
}

bool FeedService::publishNews(std::string_view rest, std::string* reply)
{
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.remove_suffix(1);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos || comma + 1 == rest.size())
        return false;
    std::vector<std::string> symbols;
    if (!StoryService::splitSymbols(rest.substr(0, comma), &symbols))
        return false;
    const int64_t id = engine_->publishHeadline(std::move(symbols), std::string(rest.substr(comma + 1)));
    level1_->flushAll();
    *reply = "X,NEWSED," + std::to_string(id) + '\n';
    return true;
}

void FeedService::tick()
{
    const int64_t wallUs = wall_.nsecsElapsed() / 1000;
    engine_->setTimeOfDay(startUs_ + wallUs);
    if (!connected_) {
        level1_->flushAll();
        return;
    }
    if (options_.rate == 0) {
        // As fast as the readers read: generate while some watcher has room.
        if (level1_->wantsUpdates())
            engine_->runUpdates(kFullSpeedBatch);
        else
            timer_->stop(); // a drained client restarts it
        level1_->flushAll();
        return;
    }
    budget_ += double(options_.rate) * double(wallUs - lastWallUs_) / 1e6;
    lastWallUs_ = wallUs;
    if (budget_ > options_.rate)
        budget_ = options_.rate; // a stall does not turn into a burst
    const int n = int(budget_);
    budget_ -= n;
    if (n > 0)
        engine_->runUpdates(n);
    level1_->flushAll();
}

} // namespace nyro
