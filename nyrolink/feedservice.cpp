#include "nyrolink/feedservice.h"

#include "nyrolink/adminserver.h"
#include "nyrolink/chainservice.h"
#include "nyrolink/historycommands.h"
#include "nyrolink/historysource.h"
#include "nyrolink/level1server.h"
#include "nyrolink/level2server.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/mailrelay.h"
#include "nyrolink/scanloginserver.h"
#include "nyrolink/scanserver.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/storyservice.h"
#include "nyrolink/upgradeserver.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <algorithm>
#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <charconv>

namespace nyro {

namespace {
constexpr int kLiveTickMs = 10;
constexpr int kTimeLineMs = 1000; // clients take a link that tells nothing for long as lost
constexpr int kFullSpeedBatch = 2048;
constexpr int kFirstHeadlineSeconds = 2; // a live start shows news soon, not on the next minute
constexpr int64_t kDemoMarkAheadUs = 10 * 1000000LL; // how far ahead of the clock a demo run's mark stands
constexpr int kRemakeTurnMs = 20;  // of work between two looks at the clients
constexpr int kRemakeBatch = 2048; // updates made again between two looks at the time
}

SessionClock FeedService::parseStart(const FeedOptions& options, bool* ok, bool* demo, ExchangeClock::DemoRun* run)
{
    *ok = true;
    if (demo)
        *demo = false;
    if (!options.start.isEmpty()) {
        // An exchange date and time, Eastern: no zone of the machine enters.
        const QDateTime dt = QDateTime::fromString(options.start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            *ok = false;
            return SessionClock();
        }
        return SessionClock(dt.date().year(), dt.date().month(), dt.date().day(),
                            int64_t(dt.time().msecsSinceStartOfDay()) * 1000);
    }
    if (options.manualClock)
        return SessionClock(2024, 1, 5, 34200LL * 1000000);
    const qint64 utcMs = options.machineTime.isEmpty()
        ? QDateTime::currentMSecsSinceEpoch()
        : QDateTime::fromString(options.machineTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toMSecsSinceEpoch();
    return ExchangeClock::liveSession(utcMs, options.hours, demo, run);
}

FeedService::FeedService(const FeedOptions& options, QObject* parent)
    : QObject(parent), options_(options), timer_(new QTimer(this)), timeLine_(new QTimer(this)),
      remake_(new QTimer(this))
{
    const QString runText = halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                            halv::kDemoSessionValue);
    if (!runText.isEmpty() && !ExchangeClock::DemoRun::parse(runText, &run_))
        qWarning("nyrolink: registry value \"%s\" holds \"%s\", no demo run: a demo starts afresh",
                 qPrintable(halv::kDemoSessionValue), qPrintable(runText.left(80)));
    liveRun_ = options_.start.isEmpty() && !options_.manualClock;
    const SessionClock start = parseStart(options_, &startValid_, &demo_, &run_);
    engine_ = std::make_unique<MarketEngine>(options_.seed, start, options_.symbols);
    if (liveRun_)
        goOnWithRun(start);
    engine_->setNewsInterval(options_.newsInterval);
    engine_->setHistoryBytes(size_t(options_.historyMb) << 20);
    memory_ = std::make_shared<SendBudget>(size_t(options_.memoryMb) << 20);
    engine_->setMemoryBudget(memory_);
    if (!options_.manualClock)
        engine_->scheduleFirstHeadline(kFirstHeadlineSeconds);
    startUs_ = start.timeOfDayUs();
    connected_ = !options_.startDisconnected;
    history_ = std::make_unique<HistorySource>(*engine_, options_.seed, options_.tickDays);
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
    scanLogin_ = new ScanLoginServer([this] { return scanServer_->port(); }, [this] { return level1_->port(); }, this);
    listeners_.add(level1_);
    listeners_.add(level2_);
    listeners_.add(scanServer_);
    engine_->setListener(&listeners_);
    connect(timer_, &QTimer::timeout, this, &FeedService::tick);
    timeLine_->setInterval(kTimeLineMs);
    connect(timeLine_, &QTimer::timeout, this, &FeedService::tellTime);
    connect(remake_, &QTimer::timeout, this, &FeedService::remakeTurn);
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
    if (!startValid_) {
        if (error)
            *error = QStringLiteral("--start needs \"YYYY-MM-DD HH:MM:SS\"");
        return StartResult::Failed;
    }
    QString why;
    bool inUse = false;
    if (!level1_->listen(options_.level1Port, &why, &inUse)) {
        if (error)
            *error = QStringLiteral("level-1 port %1: %2").arg(options_.level1Port).arg(why);
        if (!inUse)
            return StartResult::Failed;
        // Another program on the port is no running feed: that is said,
        // never taken for one.
        if (feedAnswers(options_.adminPort))
            return StartResult::AlreadyRunning;
        if (error)
            *error = QStringLiteral("level-1 port %1 is held by a program that is no feed client (no status "
                                    "on admin port %2)")
                         .arg(options_.level1Port)
                         .arg(options_.adminPort);
        return StartResult::Failed;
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
    // A service port another program holds is never left silently: the
    // server takes a free one, and the server list names it.
    listenOrMove(halv::kMailRelayServerEntry, "mail relay", [this](quint16 port, QString* why) { return relay_->listen(port, why); });
    if (!scanServer_->listen(&why))
        qWarning("nyrolink: scan server: %s", qPrintable(why));
    else
        listenOrMove(halv::kScanLoginServerEntry, "scan login", [this](quint16 port, QString* why) { return scanLogin_->listen(port, why); });
    // Upgrade ports another program holds only cost the suite its upgrade check.
    if (!upgrade_->listen(&why) || !why.isEmpty())
        qWarning("nyrolink: %s", qPrintable(why));
    publishLogin();
    if (liveRun_ && (demo_ || run_.real))
        recordDemoRun();
    if (!options_.manualClock) {
        wall_.start();
        timer_->start(options_.rate == 0 ? 0 : kLiveTickMs);
    }
    toldSecond_ = engine_->clock().secondOfDay();
    timeLine_->start();
    return StartResult::Ok;
}

bool FeedService::listenOrMove(int entry, const char* what,
                               const std::function<bool(quint16, QString*)>& listen)
{
    const quint16 wanted = serverPort(entry);
    QString why;
    if (listen(wanted, &why))
        return true;
    QString again;
    if (!listen(0, &again)) {
        qWarning("nyrolink: %s port %u: %s; no free port either (%s): the server list leaves it out", what,
                 unsigned(wanted), qPrintable(why), qPrintable(again));
        return false;
    }
    qWarning("nyrolink: %s port %u: %s; it listens on %u instead, as the server list says", what,
             unsigned(wanted), qPrintable(why), unsigned(servedPort(entry)));
    return true;
}

void FeedService::publishLogin()
{
    // The login we serve, where the clients read it, as a feed client
    // writes it when its user logs in.
    const auto status = halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                         halv::kLoginValue, options_.login);
    if (status != halv::kRegSuccess)
        qWarning("nyrolink: the login could not be written to the registry");
}

void FeedService::goOnWithRun(const SessionClock& start)
{
    const int64_t from = run_.continuedFromUs;
    if (from >= 0 && run_.seedKnown && run_.seed != options_.seed) {
        // Another seed is another market: what the earlier run served
        // cannot come back, and the day's trades start again from here.
        std::string date;
        start.appendDateMDY(date);
        qWarning("nyrolink: the session of %s ran with seed %llu; seed %llu makes a new market of it, whose trades "
                 "today start from here",
                 date.c_str(), static_cast<unsigned long long>(run_.seed),
                 static_cast<unsigned long long>(options_.seed));
        run_.fromUs = start.timeOfDayUs();
        run_.paces.clear();
    } else if (from >= 0) {
        engine_->goOnFrom(from, run_.paces, options_.rate);
    }
    run_.seed = options_.seed;
    run_.seedKnown = true;
}

void FeedService::recordDemoRun()
{
    run_.reachedUs = std::clamp(engine_->clock().timeOfDayUs() + kDemoMarkAheadUs, run_.earliestReachedUs(),
                                ExchangeClock::kEndOfDayUs);
    const auto status = halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                         halv::kDemoSessionValue, run_.text());
    if (status != halv::kRegSuccess && !demoRunWarned_) {
        demoRunWarned_ = true;
        qWarning("nyrolink: the demo session could not be written to the registry; a restart opens it again");
    }
}

bool FeedService::feedAnswers(quint16 adminPort)
{
    constexpr int kLimitMs = 2000;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, adminPort);
    if (!probe.waitForConnected(kLimitMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray line;
    while (!line.contains('\n') && clock.elapsed() < kLimitMs
           && (probe.bytesAvailable() > 0 || probe.waitForReadyRead(int(kLimitMs - clock.elapsed()))))
        line += probe.readAll();
    probe.abort();
    return line.startsWith("S,STATUS,");
}

int FeedService::level1ClientCount() const { return level1_->sessionCount(); }

quint16 FeedService::serverPort(int entry) const
{
    auto it = options_.serverPorts.find(entry);
    return it != options_.serverPorts.end() ? it->second : quint16(60020 + entry);
}

quint16 FeedService::servedPort(int entry) const
{
    // The servers we host are named where they listen, or not at all.
    if (entry == halv::kMailRelayServerEntry)
        return relay_->port();
    if (entry == halv::kScanLoginServerEntry)
        return scanLogin_->port();
    return serverPort(entry);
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
    Headline h = engine_->nextHeadline(std::move(symbols), std::string(rest.substr(comma + 1)));
    // Its line is longer than the command by the story id and the time, and
    // goes to every news client: one that would pass the line they keep is
    // refused as any bad command is. Cut, it would be answered as published
    // with another text than was asked.
    if (StoryService::headlineLine(*engine_, h).size() > size_t(halv::kMaxFeedLineBytes))
        return false;
    const int64_t id = engine_->publishHeadline(std::move(h));
    level1_->flushAll();
    *reply = "X,NEWSED," + std::to_string(id) + '\n';
    return true;
}

void FeedService::tellTime()
{
    // A session held at the end of its day, or a manual clock that stands,
    // still tells the time every second, as a feed goes on doing after
    // hours; a moving clock has told its own seconds.
    const int64_t second = engine_->clock().secondOfDay();
    if (second == toldSecond_) {
        level1_->onSecond();
        level2_->onSecond();
        scanServer_->onSecond(); // the scans' schedule too: a client holds a server that stops it as hung
        level1_->flushAll();
    }
    toldSecond_ = second;
}

void FeedService::remakeWhenDue()
{
    if (!remake_->isActive() && engine_->remakePending())
        remake_->start(0);
}

void FeedService::remakeTurn()
{
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    while (more && turn.elapsed() < kRemakeTurnMs)
        more = engine_->remakeSome(kRemakeBatch);
    if (!more)
        remake_->stop();
    level1_->flushAll();
}

void FeedService::tick()
{
    const int64_t wallUs = wall_.nsecsElapsed() / 1000;
    engine_->setTimeOfDay(startUs_ + wallUs);
    if (wallUs / 1000000 != wallSecond_) {
        wallSecond_ = wallUs / 1000000;
        // The watched share the rate out: what a restart makes again is
        // streamed at the pace each had, not at the whole rate.
        const int watched = engine_->watchedCount();
        const bool paced = liveRun_ && watched > 0 &&
                           run_.notePace(engine_->clock().timeOfDayUs(),
                                         options_.rate == 0 ? 0 : std::max(1, options_.rate / watched));
        // A session held at the end of its day has nothing more to note
        // but a new pace.
        if (liveRun_ && (demo_ || run_.real) &&
            (paced || (engine_->clock().timeOfDayUs() >= run_.reachedUs && run_.reachedUs < ExchangeClock::kEndOfDayUs)))
            recordDemoRun();
    }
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
