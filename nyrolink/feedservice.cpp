#include "nyrolink/feedservice.h"

#include "nyrolink/adminserver.h"
#include "nyrolink/chainservice.h"
#include "nyrolink/historycommands.h"
#include "nyrolink/historysource.h"
#include "nyrolink/level1server.h"
#include "nyrolink/level2server.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/mailrelay.h"
#include "nyrolink/nyrolinklog.h"
#include "nyrolink/scanloginserver.h"
#include "nyrolink/scanserver.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/servedday.h"
#include "nyrolink/storyservice.h"
#include "nyrolink/upgradeserver.h"

#include "feedwire/exchangehours.h"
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
constexpr int64_t kDayUs = SessionClock::kDayUs;
const char* const kNewsNotWritten =
    "the headlines could not be written to the registry; after a restart their story ids fetch nothing";
}

SessionClock FeedService::parseStart(const FeedOptions& options, bool* ok, bool* demo, ExchangeClock::DemoRun* run)
{
    *ok = true;
    if (demo)
        *demo = false;
    if (!options.start.isEmpty()) {
        // An exchange date and time, Eastern: no zone of the machine enters,
        // so an hour the machine's own zone skips is no hole in it.
        const QString& text = options.start;
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        if (text.size() != 19 || text[10] != QLatin1Char(' ') || !date.isValid() || !time.isValid()) {
            *ok = false;
            return SessionClock();
        }
        return SessionClock(date.year(), date.month(), date.day(), int64_t(time.msecsSinceStartOfDay()) * 1000);
    }
    if (options.manualClock)
        return SessionClock(2024, 1, 5, int64_t(halv::kExchangeOpenSecond) * 1000000);
    return ExchangeClock::liveSession(machineUtcMs(options), options.hours, demo, run);
}

int64_t FeedService::machineUtcMs(const FeedOptions& options)
{
    return options.machineTime.isEmpty()
               ? QDateTime::currentMSecsSinceEpoch()
               : QDateTime::fromString(options.machineTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toMSecsSinceEpoch();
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
    machineStartUtcMs_ = machineUtcMs(options_);
    if (liveRun_)
        run_.settle(machineStartUtcMs_); // an earlier run ended before its mark did not reach it
    const ExchangeClock::DemoRun noted = run_; // before a start on a later day moves it on
    // What that run streamed, read before this session's note replaces it.
    StreamedNote::Starts notedStarts;
    int notedBad = 0;
    if (liveRun_ && noted.valid && noted.seedKnown && noted.seed == options_.seed) {
        StreamedNote prior;
        if (!prior.read(streamedHeadOf(noted.sessionDay), &notedStarts, &notedBad))
            notedStarts.clear();
    }
    const SessionClock start = parseStart(options_, &startValid_, &demo_, &run_);
    dayFromUs_ = start.timeOfDayUs();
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
    // A --start is the exchange's time the machine's clock stands at.
    startUtcMs_ = liveRun_ ? machineStartUtcMs_
                           : ExchangeClock::utcFromEastern(start.daysSinceEpoch(), start.timeOfDayUs());
    followEastern_ = !demo_;
    anchor(startUtcMs_);
    connected_ = !options_.startDisconnected;
    history_ = std::make_unique<HistorySource>(*engine_, options_.seed, options_.tickDays);
    history_->planEngine();
    servedDays_ = std::make_unique<ServedDays>(
        ServedDays::Making{options_.seed, options_.symbols, options_.rate, size_t(options_.historyMb) << 20, memory_},
        liveRun_);
    history_->setServedTrades([this](int index, int64_t day) {
        return servedDays_->trades(day, engine_->universe().at(index).symbol);
    });
    readServedDays(noted, std::move(notedStarts), notedBad);
    if (liveRun_)
        readNews();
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
    const auto fullSpeed = [this] {
        if (options_.rate == 0 && !options_.manualClock && (!timer_->isActive() || timer_->interval() != 0))
            timer_->start(0);
    };
    connect(level1_, &Level1Server::clientRoom, this, fullSpeed);
    connect(level2_, &Level2Server::clientRoom, this, fullSpeed);
}

FeedService::~FeedService()
{
    noteStreamed(true); // what the last second streamed
    noteNews(true);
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

namespace {
std::string timeText(int64_t us)
{
    std::string text;
    SessionClock::appendTime(text, us, false);
    return text;
}
} // namespace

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
        run_.clearPaces();
        run_.seed = options_.seed;
        run_.seedKnown = true;
        beginStreamed();
    } else if (from >= 0) {
        // A note without paces told the whole rate as each one's.
        if (run_.paces.empty())
            run_.paces.emplace_back(0, options_.rate);
        std::vector<std::pair<std::string, int64_t>> starts;
        const bool known = readStreamed(&starts);
        engine_->resumeSession(from, run_.paces, options_.rate, known ? &starts : nullptr);
        dayFromUs_ = from;
        dayStarts_ = starts;
        dayCuts_ = run_.cuts;
        dayCutUs_ = run_.cutUs;
        if (const int afresh = engine_->makeAfreshBefore(run_.cutUs, run_.cuts); afresh > 0)
            qCWarning(lcNyrolink, "the day's paces were cut: %d instruments streamed before %s are made afresh, "
                                  "under new tick ids",
                      afresh, timeText(run_.cutUs).c_str());
        enginePaces_ = run_.paces;
        run_.seed = options_.seed;
        run_.seedKnown = true;
        if (!known)
            beginStreamed();
    } else {
        // Not going on with a run: no pace of another day's holds.
        run_.clearPaces();
        run_.seed = options_.seed;
        run_.seedKnown = true;
        beginStreamed();
    }
}

bool FeedService::readStreamed(std::vector<std::pair<std::string, int64_t>>* starts)
{
    int bad = 0;
    if (!streamed_.read(streamedHead(), starts, &bad))
        return false; // another day's or another market's, or none
    if (bad)
        qCWarning(lcNyrolink, "registry value \"%s\": %d entries are no symbol and time; those are made afresh",
                  qPrintable(halv::kDemoStreamedValue), bad);
    return true;
}

void FeedService::readServedDays(const ExchangeClock::DemoRun& noted, StreamedNote::Starts notedStarts, int notedBad)
{
    const int64_t today = engine_->clock().daysSinceEpoch();
    servedDays_->read(history_->firstServedDay(), today);
    if (!liveRun_)
        return;
    if (noted.valid && noted.seedKnown && noted.seed == options_.seed && noted.sessionDay < today &&
        HistorySource::isWeekday(noted.sessionDay)) {
        // The last run noted served a weekday before this one: it is the past now.
        ServedDay::Note note;
        note.run = noted;
        note.starts = std::move(notedStarts);
        if (notedBad)
            qCWarning(lcNyrolink, "the day served before: %d entries are no symbol and time; those are drawn anew",
                      notedBad);
        servedDays_->keep(std::move(note));
    }
}

void FeedService::keepServedDay()
{
    const SessionClock& c = engine_->clock();
    if (!c.tradingDay())
        return; // a weekend keeps the weekday before it
    ServedDay::Note note;
    note.run.valid = true;
    note.run.real = run_.real;
    note.run.sessionDay = c.daysSinceEpoch();
    note.run.reachedUs = ExchangeClock::kEndOfDayUs;
    note.run.fromUs = dayFromUs_;
    note.run.seed = options_.seed;
    note.run.seedKnown = true;
    note.run.paces = enginePaces_;
    note.run.cuts = dayCuts_;
    note.run.cutUs = dayCutUs_;
    note.starts = std::move(dayStarts_);
    servedDays_->keep(std::move(note));
}

void FeedService::readNews()
{
    std::vector<Headline> kept;
    int bad = 0;
    if (news_.read(newsHead(), &kept, &bad)) {
        if (bad)
            qCWarning(lcNyrolink, "registry value \"%s\": %d entries are no headline; those stories are not served",
                      qPrintable(halv::kDemoNewsPartValue), bad);
        engine_->keepHeadlines(std::move(kept));
    }
    rewriteNews();
}

void FeedService::rewriteNews()
{
    if (!liveRun_)
        return;
    const auto& headlines = engine_->headlines();
    if (!headlines.empty())
        notedStoryId_ = std::max(notedStoryId_, headlines.back().storyId);
    // The desk lets an older day go at its next headline; the note at once.
    const int64_t yesterday = engine_->clock().daysSinceEpoch() - 1;
    std::vector<Headline> kept;
    std::copy_if(headlines.begin(), headlines.end(), std::back_inserter(kept),
                 [yesterday](const Headline& h) { return h.day >= yesterday; });
    if (!news_.rewrite(newsHead(), kept) && !newsWarned_) {
        newsWarned_ = true;
        qCWarning(lcNyrolink, "%s", kNewsNotWritten);
    }
}

void FeedService::noteNews(bool now)
{
    if (!liveRun_)
        return;
    const auto& kept = engine_->headlines();
    // Published since the last note: the newest, at the end.
    auto from = kept.end();
    while (from != kept.begin() && std::prev(from)->storyId > notedStoryId_)
        --from;
    for (auto it = from; it != kept.end(); ++it)
        news_.add(*it);
    if (from != kept.end())
        notedStoryId_ = kept.back().storyId;
    if (!news_.writeDue(wall_.isValid() ? wall_.elapsed() : 0, now) && !newsWarned_) {
        newsWarned_ = true;
        qCWarning(lcNyrolink, "%s", kNewsNotWritten);
    }
}

QString FeedService::newsHead() const
{
    return QString::number(options_.seed);
}

QString FeedService::streamedHead() const
{
    return streamedHeadOf(engine_->clock().daysSinceEpoch());
}

QString FeedService::streamedHeadOf(int64_t day) const
{
    return StreamedNote::headOf(day, options_.seed);
}

void FeedService::beginStreamed()
{
    if (!liveRun_)
        return;
    if (!streamed_.begin(streamedHead()))
        qCWarning(lcNyrolink, "the instruments streamed could not be cleared in the registry; a restart may make "
                              "some afresh");
}

void FeedService::noteStreamed(bool now)
{
    const auto starts = engine_->takeGridStarts();
    dayStarts_.insert(dayStarts_.end(), starts.begin(), starts.end());
    if (!starts.empty() && liveRun_ && runIsSession() && (demo_ || run_.real))
        for (const auto& [symbol, us] : starts)
            streamed_.add(symbol, us);
    // What changed, at most once a second: a list of thousands joins its
    // grids over many ticks.
    if (!streamed_.writeDue(wall_.isValid() ? wall_.elapsed() : 0, now) && !streamedWarned_) {
        streamedWarned_ = true;
        qCWarning(lcNyrolink, "the instruments streamed could not be written to the registry; a restart makes them "
                              "afresh");
    }
}

void FeedService::notePace(bool secondBegan)
{
    const int watched = engine_->watchedCount();
    if (watched == 0)
        return;
    const bool session = liveRun_ && runIsSession();
    ExchangeClock::DemoRun& run = session ? run_ : localPaces_;
    // The watched share the rate out: what a restart makes again is
    // streamed at the pace each had, not at the whole rate.
    // A slower one at once: a list opening does not stream every symbol at
    // the pace one alone had.
    const int pace = MarketEngine::paceFor(options_.rate, watched);
    const bool slower = !run.paces.empty() && options_.rate > 0 &&
                        MarketEngine::stepOfPace(pace) > MarketEngine::stepOfPace(run.paces.back().second);
    const int cuts = run.cuts;
    // The day's first pace holds from its start: the first symbol watched
    // joins its grid where its prints a minute stopped, a minute or more
    // before this tick at a fast clock, and trades from there, as a
    // restart makes it (a note without paces is read so too).
    const int64_t from = run.paces.empty() ? 0 : engine_->clock().timeOfDayUs();
    const bool noted = (secondBegan || run.paces.empty() || slower) &&
                       run.notePace(from, pace, engine_->earliestStreamed());
    dayCuts_ = run.cuts;
    dayCutUs_ = run.cutUs;
    if (run.cuts > cuts && session && !pacesCutWarned_) {
        pacesCutWarned_ = true;
        qCWarning(lcNyrolink, "the pace changed more than %d times today: a restart makes what streamed before %s "
                              "afresh, under new tick ids",
                  int(ExchangeClock::DemoRun::kMaxPaces), timeText(run.cutUs).c_str());
    }
    if (run.paces != enginePaces_) {
        enginePaces_ = run.paces;
        engine_->setPaces(enginePaces_);
    }
    if (noted && session && (demo_ || run_.real))
        recordDemoRun();
}

bool FeedService::runIsSession() const
{
    return run_.valid && run_.sessionDay == engine_->clock().daysSinceEpoch();
}

void FeedService::anchor(int64_t utcMs)
{
    const SessionClock& c = engine_->clock();
    anchorUtcMs_ = utcMs;
    anchorUs_ = c.timeOfDayUs();
    const int64_t eastern = ExchangeClock::easternUs(ExchangeClock::easternFromUtc(utcMs));
    const int64_t session = c.daysSinceEpoch() * kDayUs + c.timeOfDayUs();
    // A day before today's Eastern date is held at its end until the next
    // midnight or open; a day served past the clock goes on from there.
    leadUs_ = c.daysSinceEpoch() * kDayUs + kDayUs <= eastern ? 0 : session - eastern;
    lastDay_ = (eastern + leadUs_) / kDayUs;
}

void FeedService::moveOn(int64_t wallUs)
{
    const int64_t utcMs = startUtcMs_ + wallUs * options_.clockSpeed / 1000;
    const int64_t day = engine_->clock().daysSinceEpoch();
    if (followEastern_) {
        const int64_t v = ExchangeClock::easternUs(ExchangeClock::easternFromUtc(utcMs)) + leadUs_;
        const int64_t vDay = v / kDayUs;
        if (vDay > lastDay_) {
            // Midnight: what a start now would run (a demo, with the hours
            // on auto), else the next day, closed until its open (all day
            // at a weekend).
            lastDay_ = vDay;
            if (liveRun_) {
                lastUtcSecond_ = utcMs / 1000;
                if (lookAhead(utcMs))
                    return;
            }
            if (vDay > day) {
                int y = 0, m = 0, d = 0;
                SessionClock::civilFromDays(vDay, y, m, d);
                if (liveRun_) {
                    // The note follows the day served, so that a start
                    // before the open goes on with it, not the day before.
                    run_.valid = true;
                    run_.real = true;
                    run_.sessionDay = vDay;
                    run_.startUtcMs = utcMs;
                    run_.fromUs = run_.reachedUs = v - vDay * kDayUs;
                    run_.continuedFromUs = -1;
                    run_.paces.clear();
                }
                startNewDay(SessionClock(y, m, d, v - vDay * kDayUs), utcMs, true);
                return;
            }
        }
        if (vDay == day)
            engine_->setTimeOfDay(v - vDay * kDayUs);
    } else {
        engine_->setTimeOfDay(anchorUs_ + (utcMs - anchorUtcMs_) * 1000);
    }
    if (liveRun_ && utcMs / 1000 != lastUtcSecond_) {
        lastUtcSecond_ = utcMs / 1000;
        lookAhead(utcMs);
    }
}

bool FeedService::lookAhead(int64_t utcMs)
{
    ExchangeClock::DemoRun run = run_;
    bool demo = false;
    const SessionClock next = ExchangeClock::liveSession(utcMs, options_.hours, &demo, &run);
    const int64_t day = engine_->clock().daysSinceEpoch();
    // The exchange's day at the moment's time, not one an earlier run served
    // part of: the clock went on into it from its midnight.
    const bool passedMidnight = !demo && run.continuedFromUs < 0;
    run.continuedFromUs = -1;
    if (next.daysSinceEpoch() > day) {
        // A new date opens a new demo, or the exchange's day: nothing of
        // the day before goes on in it.
        run.clearPaces();
        run.fromUs = next.timeOfDayUs();
        run_ = run;
        demo_ = demo;
        startNewDay(next, utcMs, passedMidnight);
        return true;
    }
    if (!demo_ && !demo && next.daysSinceEpoch() == day && run.valid && run.real && run.sessionDay == day &&
        !(runIsSession() && run_.real)) {
        // The day the run moved to opened: a start from now on goes on with it.
        run.clearPaces();
        run_ = run;
        recordDemoRun();
    }
    return false;
}

void FeedService::startNewDay(const SessionClock& day, int64_t utcMs, bool passedMidnight)
{
    engine_->setTimeOfDay(ExchangeClock::kEndOfDayUs); // what the day that ends leaves is all of it
    // What the lookup port kept for later was made for the day before.
    lookup_->releaseMemory();
    noteStreamed(); // the day's last instruments to join their grid are the day served's too
    keepServedDay();
    dayStarts_.clear();
    dayFromUs_ = day.timeOfDayUs();
    dayCuts_ = 0;
    dayCutUs_ = -1;
    engine_->startSession(day, passedMidnight);
    servedDays_->forgetBefore(history_->firstServedDay());
    rewriteNews(); // the day before's headlines stay; older ones go
    localPaces_.clearPaces();
    enginePaces_.clear();
    beginStreamed();
    listeners_.onNewDay();
    engine_->secondPassed(); // the new day's first second told, then its headlines due
    followEastern_ = !demo_;
    anchor(utcMs);
    toldSecond_ = -1; // the new day told its first second
    if (liveRun_ && runIsSession() && (demo_ || run_.real))
        recordDemoRun();
    std::string when;
    day.appendDateCompact(when);
    when += ' ';
    SessionClock::appendTime(when, day.timeOfDayUs(), false);
    qCInfo(lcNyrolink, "a new day: %s%s ET", demo_ ? "demo, " : "", when.c_str());
}

void FeedService::recordDemoRun()
{
    run_.reachedUs = std::clamp(engine_->clock().timeOfDayUs() + kDemoMarkAheadUs, run_.earliestReachedUs(),
                                ExchangeClock::kEndOfDayUs);
    run_.markUtcMs = machineStartUtcMs_ + (wall_.isValid() ? wall_.elapsed() * options_.clockSpeed : 0);
    run_.markAtUs = engine_->clock().timeOfDayUs();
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
    noteNews();
    level1_->flushAll();
    *reply = "X,NEWSED," + std::to_string(id) + '\n';
    return true;
}

void FeedService::tellTime()
{
    // A session held at the end of its day, or a manual clock that stands,
    // still tells the time every second, as a feed goes on doing after
    // hours; a moving clock has told its own seconds.
    // A feed that streams only as fast as its clients read rests while
    // none does; its clock goes on all the same.
    if (!options_.manualClock && !timer_->isActive())
        moveOn(wall_.nsecsElapsed() / 1000);
    const int64_t second = engine_->clock().secondOfDay();
    if (second == toldSecond_) {
        level1_->onSecond();
        level2_->onSecond();
        scanServer_->onSecond(); // the scans' answers too, every second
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
    moveOn(wallUs);
    const bool secondBegan = wallUs / 1000000 != wallSecond_;
    wallSecond_ = wallUs / 1000000;
    notePace(secondBegan);
    // A session held at the end of its day has nothing more to note.
    if (secondBegan && liveRun_ && runIsSession() && (demo_ || run_.real) &&
        engine_->clock().timeOfDayUs() >= run_.reachedUs && run_.reachedUs < ExchangeClock::kEndOfDayUs)
        recordDemoRun();
    if (options_.rate == 0) {
        // As fast as the readers read: generate while some watcher has room.
        // Without one, or without the servers, the clock goes on at the live
        // pace, until a client with room again speeds it up.
        const bool wanted = connected_ && (level1_->wantsUpdates() || level2_->wantsUpdates());
        if (wanted)
            engine_->runUpdates(kFullSpeedBatch);
        if (const int interval = wanted ? 0 : kLiveTickMs; timer_->interval() != interval)
            timer_->start(interval);
    } else if (connected_) {
        engine_->streamTo(engine_->clock().timeOfDayUs());
    }
    noteStreamed(); // before a kill can lose what was served of them
    noteNews();
    remakeWhenDue(); // a symbol an earlier run streamed, first looked at by any request
    level1_->flushAll();
}

} // namespace nyro
