// The simulated exchange's clock: Eastern Time whatever the machine's zone,
// and the session a live start runs.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/exchangeclock.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace nyro;

namespace {

int64_t utcMs(const char* text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

std::string easternText(const ExchangeClock::Eastern& e)
{
    char buf[40];
    const auto secs = e.timeOfDayUs / 1000000;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld %s", e.year, e.month, e.day,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60), e.daylight ? "EDT" : "EST");
    return buf;
}

struct ZoneCase {
    const char* name;
    const char* utc;     // the moment, UTC
    const char* eastern; // as the exchange sees it
    bool open;
};

class EasternTime : public testing::TestWithParam<ZoneCase> {};

TEST_P(EasternTime, FromUtc)
{
    const ZoneCase& c = GetParam();
    const auto e = ExchangeClock::easternFromUtc(utcMs(c.utc));
    EXPECT_EQ(easternText(e), c.eastern);
    EXPECT_EQ(ExchangeClock::inRegularHours(e), c.open);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EasternTime,
    testing::Values(ZoneCase{"TokyoEightPm", "2026-12-15 11:00:00", "2026-12-15 06:00:00 EST", false},
                    ZoneCase{"WinterOpen", "2026-12-15 14:30:00", "2026-12-15 09:30:00 EST", true},
                    ZoneCase{"WinterClose", "2026-12-15 21:00:00", "2026-12-15 16:00:00 EST", false},
                    ZoneCase{"SummerOpen", "2024-07-01 13:30:00", "2024-07-01 09:30:00 EDT", true},
                    ZoneCase{"BeforeSpringForward", "2024-03-10 06:59:59", "2024-03-10 01:59:59 EST", false},
                    ZoneCase{"SpringForward", "2024-03-10 07:00:00", "2024-03-10 03:00:00 EDT", false},
                    ZoneCase{"BeforeFallBack", "2024-11-03 05:59:59", "2024-11-03 01:59:59 EDT", false},
                    ZoneCase{"FallBack", "2024-11-03 06:00:00", "2024-11-03 01:00:00 EST", false},
                    ZoneCase{"UtcMidnightIsYesterdayInNewYork", "2024-01-06 02:00:00", "2024-01-05 21:00:00 EST",
                             false},
                    ZoneCase{"SaturdayNoon", "2024-01-06 17:00:00", "2024-01-06 12:00:00 EST", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An Eastern wall time back to the machine's UTC clock: the hour the spring
// change skips reads as standard time, the hour the autumn change repeats as
// its first, daylight, passing.
TEST(EasternTime, ToUtc)
{
    struct Case {
        const char* eastern; // "YYYY-MM-DD HH:MM:SS" in New York
        const char* utc;
    };
    const Case cases[] = {
        {"2026-12-16 09:30:00", "2026-12-16 14:30:00"},
        {"2024-07-01 09:30:00", "2024-07-01 13:30:00"},
        {"2024-03-10 01:59:59", "2024-03-10 06:59:59"},
        {"2024-03-10 02:30:00", "2024-03-10 07:30:00"}, // skipped
        {"2024-03-10 03:00:00", "2024-03-10 07:00:00"},
        {"2024-11-03 01:30:00", "2024-11-03 05:30:00"}, // repeated
        {"2024-11-03 02:00:00", "2024-11-03 07:00:00"},
        {"2026-12-31 23:59:59", "2027-01-01 04:59:59"},
    };
    for (const Case& c : cases) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.eastern), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const int64_t day = SessionClock::daysFromCivil(at.date().year(), at.date().month(), at.date().day());
        EXPECT_EQ(ExchangeClock::utcFromEastern(day, int64_t(at.time().msecsSinceStartOfDay()) * 1000), utcMs(c.utc))
            << c.eastern;
    }
}

// A day of real hours the feed served stays when the machine's clock went
// back past its midnight: the later day goes on from where it stood.
TEST(LiveSession, AClockSetBackAcrossMidnightGoesOnWithTheLaterDay)
{
    ExchangeClock::DemoRun run;
    ASSERT_TRUE(ExchangeClock::DemoRun::parse(QStringLiteral("2026-12-17,1797517805000,34215000000,real"), &run));
    for (const auto hours : {ExchangeClock::Hours::Real, ExchangeClock::Hours::Auto}) {
        ExchangeClock::DemoRun served = run;
        bool demo = true;
        const SessionClock s =
            ExchangeClock::liveSession(utcMs("2026-12-17 04:59:00"), hours, &demo, &served); // 23:59 ET the day before
        EXPECT_FALSE(demo);
        EXPECT_EQ(s.day(), 17);
        EXPECT_EQ(s.timeOfDayUs(), 34215000000);
        EXPECT_EQ(served.sessionDay, run.sessionDay);
    }
}

// A day of real hours the feed reached at its midnight (noted from then,
// before its open) goes on at a start before the open, the clock set back
// or not, rather than the day before; on auto a weekday's night is its
// demo, and a weekend stays closed. A day served in its hours goes on too
// when the clock went back before its open.
TEST(LiveSession, AMidnightServedGoesOnBeforeTheOpen)
{
    struct Case {
        const char* name;
        const char* note;
        const char* utc;
        ExchangeClock::Hours hours;
        int date;
        int64_t timeOfDayUs;
        bool demo;
    };
    const Case cases[] = {
        {"real, later", "2026-12-17,1797483600000,610000000,real,from=0", "2026-12-17 05:20:00",
         ExchangeClock::Hours::Real, 20261217, 1200000000, false},
        {"real, the clock set back", "2026-12-17,1797483600000,610000000,real,from=0", "2026-12-17 04:59:00",
         ExchangeClock::Hours::Real, 20261217, 610000000, false},
        {"real, a day on: that day", "2026-12-17,1797483600000,610000000,real,from=0",
         "2026-12-18 05:20:00", ExchangeClock::Hours::Real, 20261218, 1200000000, false},
        {"auto, a weekday's demo", "2026-12-17,1797483600000,610000000,real,from=0", "2026-12-17 05:20:00",
         ExchangeClock::Hours::Auto, 20261217, ExchangeClock::kDemoOpenUs, true},
        {"auto, a Saturday", "2026-12-19,1797656400000,610000000,real,from=0", "2026-12-19 05:20:00",
         ExchangeClock::Hours::Auto, 20261219, 1200000000, false},
        {"real, the clock set back before the open of a day served", "2026-12-17,1797517805000,39600000000,real",
         "2026-12-17 13:00:00", ExchangeClock::Hours::Real, 20261217, 39600000000, false},
        {"auto, the clock set back before the open of a day served", "2026-12-17,1797517805000,39600000000,real",
         "2026-12-17 13:00:00", ExchangeClock::Hours::Auto, 20261217, 39600000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeClock::DemoRun run;
        ASSERT_TRUE(ExchangeClock::DemoRun::parse(QString::fromLatin1(c.note), &run));
        bool demo = !c.demo;
        const SessionClock s = ExchangeClock::liveSession(utcMs(c.utc), c.hours, &demo, &run);
        EXPECT_EQ(demo, c.demo);
        EXPECT_EQ(s.year() * 10000 + s.month() * 100 + s.day(), c.date);
        EXPECT_EQ(s.timeOfDayUs(), c.timeOfDayUs);
    }
}

TEST(LiveSession, AutoRunsTheExchangeWhileOpenAndADemoOtherwise)
{
    bool demo = true;
    SessionClock open = ExchangeClock::liveSession(utcMs("2024-07-01 15:00:00"), ExchangeClock::Hours::Auto, &demo);
    EXPECT_FALSE(demo);
    EXPECT_EQ(open.secondOfDay(), 11 * 3600);
    EXPECT_TRUE(open.marketOpen());

    // 20:00 in Tokyo on a Tuesday: 06:00 in New York, so a demo of that Tuesday from 10:00.
    SessionClock early = ExchangeClock::liveSession(utcMs("2026-12-15 11:00:00"), ExchangeClock::Hours::Auto, &demo);
    EXPECT_TRUE(demo);
    EXPECT_EQ(early.year() * 10000 + early.month() * 100 + early.day(), 20261215);
    EXPECT_EQ(early.timeOfDayUs(), ExchangeClock::kDemoOpenUs);
    EXPECT_TRUE(early.marketOpen());

    // A weekend's demo is the Friday before.
    SessionClock weekend =
        ExchangeClock::liveSession(utcMs("2024-01-07 17:00:00"), ExchangeClock::Hours::Auto, &demo);
    EXPECT_TRUE(demo);
    EXPECT_EQ(weekend.year() * 10000 + weekend.month() * 100 + weekend.day(), 20240105);

    // Real hours keep the exchange's day at the moment's time, closed
    // outside its hours: before an open and on a weekend too, as a feed
    // that ran past midnight serves it; a run noted on another day is no
    // reason to serve that day.
    const struct {
        const char* utc;
        int date;
        int64_t timeOfDayUs;
        bool tradingDay;
    } reals[] = {
        {"2026-12-15 15:00:00", 20261215, 10 * 3600LL * 1000000, true},             // open
        {"2026-12-15 22:30:00", 20261215, (17 * 3600LL + 1800) * 1000000, true},    // after the close
        {"2026-12-15 11:00:00", 20261215, 6 * 3600LL * 1000000, true},              // 06:00 Tuesday
        {"2024-01-08 14:29:59", 20240108, (9 * 3600LL + 29 * 60 + 59) * 1000000, true}, // Monday before the open
        {"2024-01-06 17:00:00", 20240106, 12 * 3600LL * 1000000, false},            // Saturday noon
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.utc);
        ExchangeClock::DemoRun run;
        ASSERT_TRUE(ExchangeClock::DemoRun::parse(QStringLiteral("2024-01-04,1704380400000,72000000000,real"), &run));
        for (ExchangeClock::DemoRun* noted : {static_cast<ExchangeClock::DemoRun*>(nullptr), &run}) {
            const SessionClock real = ExchangeClock::liveSession(utcMs(c.utc), ExchangeClock::Hours::Real, &demo, noted);
            EXPECT_FALSE(demo);
            EXPECT_EQ(real.year() * 10000 + real.month() * 100 + real.day(), c.date);
            EXPECT_EQ(real.timeOfDayUs(), c.timeOfDayUs);
            EXPECT_EQ(real.tradingDay(), c.tradingDay);
        }
        // The day served is noted, so a start again before its open goes on with it.
        EXPECT_EQ(run.sessionDay, SessionClock::daysFromCivil(c.date / 10000, c.date / 100 % 100, c.date % 100));
        EXPECT_TRUE(run.real);
    }
    ExchangeClock::liveSession(utcMs("2024-07-01 15:00:00"), ExchangeClock::Hours::Demo, &demo);
    EXPECT_TRUE(demo);
}

TEST(LiveSession, HoursFromTheCommandLineOrTheRegistry)
{
    FeedOptions given;
    ASSERT_TRUE(given.parse({"--hours", "REAL"}, nullptr));
    EXPECT_EQ(given.hours, ExchangeClock::Hours::Real);
    QString error;
    EXPECT_FALSE(FeedOptions().parse({"--hours", "sometimes"}, &error));
    EXPECT_FALSE(FeedOptions().parse({"--machine-time", "20:00"}, &error));

    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kSessionHoursValue,
                                     QStringLiteral("demo"));
    FeedOptions stored;
    QString warning;
    stored.readRegistryHours(&warning);
    EXPECT_EQ(stored.hours, ExchangeClock::Hours::Demo);
    EXPECT_TRUE(warning.isEmpty());
    given.readRegistryHours(&warning); // the command line wins
    EXPECT_EQ(given.hours, ExchangeClock::Hours::Real);

    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kSessionHoursValue,
                                     QStringLiteral("never"));
    FeedOptions unreadable;
    unreadable.readRegistryHours(&warning);
    EXPECT_EQ(unreadable.hours, ExchangeClock::Hours::Auto);
    EXPECT_TRUE(warning.contains(QStringLiteral("never"))) << warning.toStdString();
}

// The program on a machine in Tokyo at 20:00, as the bar starts it: a demo
// session whose quotes move.
TEST(LiveSession, TokyoAtEightInTheEveningShowsAMovingMarket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
    const quint16 l1 = halvtest::freePort();
    QProcess feed;
    feed.setProcessEnvironment(env);
    feed.start(halvtest::binPath("nyrolink"),
               {"-product", "Halv_Nyro", "-version", "2.11.5.0", "--machine-time", "2026-12-15 20:00:00",
                "--news-interval", "0", "--level1-port", QString::number(l1), "--level2-port",
                QString::number(halvtest::freePort()), "--lookup-port", QString::number(halvtest::freePort()),
                "--admin-port", QString::number(halvtest::freePort()), "--server-port",
                QStringLiteral("5=%1").arg(halvtest::freePort()), "--server-port",
                QStringLiteral("9=%1").arg(halvtest::freePort())});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += feed.readAllStandardOutput();
            return out.contains("nyrolink session:");
        },
        30000))
        << out.constData() << feed.readAllStandardError().constData();
    EXPECT_TRUE(out.contains("nyrolink session: demo, 20261215 10:00:00 ET")) << out.constData();

    FeedClient c;
    ASSERT_TRUE(c.connectTo(l1));
    c.send("S,SET CLIENT NAME,test\nwMSFT\n");
    // Two updates of MSFT with different trade or quote times: the market moves.
    const int first = c.waitForPrefix("Q,MSFT,");
    ASSERT_GE(first, 0);
    c.scanned = size_t(first) + 1;
    const int second = c.waitForPrefix("Q,MSFT,");
    ASSERT_GE(second, 0);
    EXPECT_NE(c.lines[size_t(first)], c.lines[size_t(second)]);
    feed.kill();
    feed.waitForFinished(5000);
}

} // namespace

namespace {

int dateOf(const SessionClock& c) { return c.year() * 10000 + c.month() * 100 + c.day(); }

} // namespace

// A demo started again goes on with the run of its day where the wall clock
// stands; only a new date, or a run past its session's end, starts one.
TEST(DemoRun, AStartGoesOnWithTheRunOfItsDay)
{
    constexpr int64_t kMinuteUs = 60LL * 1000000;
    const int64_t tuesday8 = utcMs("2026-12-15 13:00:00"); // 08:00 ET
    ExchangeClock::DemoRun run;
    bool demo = false;
    const SessionClock first = ExchangeClock::liveSession(tuesday8, ExchangeClock::Hours::Demo, &demo, &run);
    ASSERT_TRUE(run.valid);
    EXPECT_EQ(first.timeOfDayUs(), ExchangeClock::kDemoOpenUs);
    ExchangeClock::DemoRun stored;
    ASSERT_TRUE(ExchangeClock::DemoRun::parse(run.text(), &stored));
    EXPECT_EQ(stored.text(), run.text());

    const struct {
        const char* name;
        const char* utc;
        ExchangeClock::Hours hours;
        int64_t reachedUs; // what the run had served (0: just its start)
        int date;
        int64_t timeOfDayUs;
        bool demo;
    } cases[] = {
        {"twenty minutes later", "2026-12-15 13:20:00", ExchangeClock::Hours::Demo, 0, 20261215,
         ExchangeClock::kDemoOpenUs + 20 * kMinuteUs, true},
        {"auto, before the open", "2026-12-15 13:20:00", ExchangeClock::Hours::Auto, 0, 20261215,
         ExchangeClock::kDemoOpenUs + 20 * kMinuteUs, true},
        // Open by now, but the run stands later: it goes on rather than going back.
        {"auto, the exchange open", "2026-12-15 15:00:00", ExchangeClock::Hours::Auto, 0, 20261215,
         ExchangeClock::kDemoOpenUs + 120 * kMinuteUs, true},
        {"the clock set back an hour", "2026-12-15 12:30:00", ExchangeClock::Hours::Demo,
         ExchangeClock::kDemoOpenUs + 31 * kMinuteUs, 20261215, ExchangeClock::kDemoOpenUs + 31 * kMinuteUs, true},
        {"past midnight in New York", "2026-12-16 05:30:00", ExchangeClock::Hours::Demo, 0, 20261216,
         ExchangeClock::kDemoOpenUs, true},
        {"past its session's end", "2026-12-15 23:30:00", ExchangeClock::Hours::Demo, 0, 20261215,
         ExchangeClock::kDemoOpenUs, true},
        {"real hours keep their own", "2026-12-15 13:20:00", ExchangeClock::Hours::Real, 0, 20261215,
         (8 * 60 + 20) * kMinuteUs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeClock::DemoRun r = stored;
        if (c.reachedUs)
            r.reachedUs = c.reachedUs;
        const SessionClock s = ExchangeClock::liveSession(utcMs(c.utc), c.hours, &demo, &r);
        EXPECT_EQ(demo, c.demo);
        EXPECT_EQ(dateOf(s), c.date);
        EXPECT_EQ(s.timeOfDayUs(), c.timeOfDayUs);
        if (c.demo) { // the run served from here stands where the session does
            EXPECT_EQ(r.startUtcMs + (s.timeOfDayUs() - ExchangeClock::kDemoOpenUs) / 1000, utcMs(c.utc));
        }
    }

    // Auto served the exchange's own hours today: after the close a start
    // keeps that day's closed market rather than opening a demo at 10:00.
    ExchangeClock::DemoRun realDay;
    const SessionClock open =
        ExchangeClock::liveSession(utcMs("2026-12-15 19:00:00"), ExchangeClock::Hours::Auto, &demo, &realDay); // 14:00
    EXPECT_FALSE(demo);
    ASSERT_TRUE(realDay.valid && realDay.real);
    ExchangeClock::DemoRun realStored;
    ASSERT_TRUE(ExchangeClock::DemoRun::parse(realDay.text(), &realStored));
    EXPECT_TRUE(realStored.real);
    EXPECT_EQ(dateOf(open), 20261215);
    for (const char* after : {"2026-12-15 21:30:00", "2026-12-16 01:30:00"}) { // 16:30 and 20:30 ET
        SCOPED_TRACE(after);
        ExchangeClock::DemoRun r = realStored;
        const SessionClock closed = ExchangeClock::liveSession(utcMs(after), ExchangeClock::Hours::Auto, &demo, &r);
        EXPECT_FALSE(demo);
        EXPECT_EQ(dateOf(closed), 20261215);
        EXPECT_GT(closed.timeOfDayUs(), 16LL * 3600 * 1000000);
    }
    // The next morning is a new day: before its open, a demo of it.
    ExchangeClock::DemoRun r = realStored;
    const SessionClock morning =
        ExchangeClock::liveSession(utcMs("2026-12-16 12:00:00"), ExchangeClock::Hours::Auto, &demo, &r);
    EXPECT_TRUE(demo);
    EXPECT_EQ(dateOf(morning), 20261216);
    EXPECT_EQ(morning.timeOfDayUs(), ExchangeClock::kDemoOpenUs);

    // A Friday's run goes on into the weekend, whose demo is that Friday.
    ExchangeClock::DemoRun friday;
    ExchangeClock::liveSession(utcMs("2024-01-05 22:00:00"), ExchangeClock::Hours::Auto, &demo, &friday); // 17:00 ET
    const SessionClock saturday =
        ExchangeClock::liveSession(utcMs("2024-01-06 06:00:00"), ExchangeClock::Hours::Auto, &demo, &friday); // 01:00
    EXPECT_EQ(dateOf(saturday), 20240105);
    EXPECT_EQ(saturday.timeOfDayUs(), ExchangeClock::kDemoOpenUs + 8 * 60 * kMinuteUs);
}

TEST(DemoRun, TextThatIsNoRunIsRefused)
{
    ExchangeClock::DemoRun run;
    for (const char* text : {"", "garbage", "2026-12-15,1781528400000", "2026-13-01,1781528400000,36000000000",
                             "2026-12-15,17815x8400000,36000000000", "2026-12-15,1781528400000,1",
                             "2026-12-15,1781528400000,86400000000", "2026-12-15, 1781528400000,36000000000",
                             "2026-12-15,-9223372036854775808,36000000000", "2026-12-15,1781528400000,36000000000,fake",
                             "2026-12-15,1781528400000,36000000000,real,real",
                             "2026-12-15,1781528400000,36000000000,from=x", "2026-12-15,1781528400000,36000000000,seed=",
                             "2026-12-15,1781528400000,36000000000,seed=1,from=36000000000",
                             "2026-12-15,1781528400000,36000000000,from=86400000000",
                             "2026-12-15,1781528400000,36000000000,pace=-5:10",
                             "2026-12-15,1781528400000,36000000000,pace=36000000000:10;36000000000:20",
                             "2026-12-15,1781528400000,36000000000,pace=36000000000:x",
                             "2026-12-15,1781528400000,34200000000", // before the demo's open, not real
                             "2026-12-15,1781528400000,600000000,real"}) { // before the open, served from no midnight
        EXPECT_FALSE(ExchangeClock::DemoRun::parse(QString::fromLatin1(text), &run)) << text;
        EXPECT_FALSE(run.valid) << text;
    }
    EXPECT_TRUE(ExchangeClock::DemoRun::parse(QStringLiteral("2026-12-15,1781528400000,36000000000"), &run));
    // A day of real hours served from its open, with where it streamed from, its seed and paces.
    const QString full =
        QStringLiteral("2026-12-15,1781528400000,34200000000,real,from=34200000000,seed=7,pace=34200000000:200;36000000000:10");
    ASSERT_TRUE(ExchangeClock::DemoRun::parse(full, &run));
    EXPECT_EQ(run.fromUs, 34200000000LL);
    EXPECT_EQ(run.seed, 7u);
    ASSERT_EQ(run.paces.size(), 2u);
    EXPECT_EQ(run.paces[1], std::make_pair(int64_t(36000000000LL), 10));
    EXPECT_EQ(run.text(), full);
    // Paces kept within their bound. The oldest that no grid needs go (the
    // first streamed at the third change); then the two oldest merge at
    // the faster one, and what streamed before the next is cut.
    const int64_t second = 1000000;
    const int64_t needed = 36000000000LL + 2 * second;
    for (int i = 0; i < int(ExchangeClock::DemoRun::kMaxPaces) + 5; ++i)
        run.notePace(36000000000LL + i * second, i % 2 ? 1 : 300, needed);
    ASSERT_EQ(run.paces.size(), ExchangeClock::DemoRun::kMaxPaces);
    EXPECT_EQ(run.paces.front(), std::make_pair(needed, 300)) << "the one that stands at the first stream";
    EXPECT_EQ(run.cuts, 3);
    EXPECT_EQ(run.cutUs, needed + 4 * second);
    EXPECT_EQ(run.paces[1].first, run.cutUs);
    ExchangeClock::DemoRun again;
    ASSERT_TRUE(ExchangeClock::DemoRun::parse(run.text(), &again));
    EXPECT_EQ(again.paces, run.paces);
    EXPECT_EQ(again.cuts, run.cuts);
    EXPECT_EQ(again.cutUs, run.cutUs);
    EXPECT_EQ(again.text(), run.text());
}

// The feed ended and started again within its demo session goes on with its
// clock and its day's volume: nothing it serves goes back, not even after
// the machine's clock was set back an hour.
TEST(DemoRun, AFeedStartedAgainGoesOnWithItsSession)
{
    halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kDemoSessionValue);
    struct Served {
        int date = 0;
        int64_t timeOfDayUs = 0;
        int64_t volume = 0;
    };
    auto runFeed = [](const char* machineTime, Served* served) {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess,
                                {"--hours", "demo", "--machine-time", machineTime, "--news-interval", "0"});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send("S,SET CLIENT NAME,test\nwIBM\n");
        ASSERT_GE(c.waitForPrefix("Q,IBM,"), 0);
        MarketEngine& e = feed.service().engine();
        const int ibm = e.universe().find("IBM");
        const int64_t from = e.clock().timeOfDayUs();
        // A few seconds of trading, then the feed ends.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            c.pump();
            return e.clock().timeOfDayUs() - from > 2000000 && e.quoteUpToNow(ibm).volume > 0;
        }, halvtest::kWaitLimitMs));
        served->date = dateOf(e.clock());
        served->timeOfDayUs = e.clock().timeOfDayUs();
        served->volume = e.quoteUpToNow(ibm).volume;
        feed.stop();
    };
    Served first, again, setBack, nextDay;
    runFeed("2026-12-16 08:00:00", &first);
    runFeed("2026-12-16 08:20:00", &again);
    EXPECT_EQ(again.date, first.date);
    EXPECT_GE(again.timeOfDayUs, ExchangeClock::kDemoOpenUs + 20 * 60 * 1000000LL);
    EXPECT_GT(again.volume, first.volume);
    // Twenty minutes of the day's trading, about its average share, not a new day's.
    EXPECT_GT(again.volume, first.volume + 20000);

    runFeed("2026-12-16 07:20:00", &setBack); // the clock an hour back
    EXPECT_EQ(setBack.date, first.date);
    EXPECT_GE(setBack.timeOfDayUs, again.timeOfDayUs);
    EXPECT_GE(setBack.volume, again.volume);

    runFeed("2026-12-17 08:00:00", &nextDay); // a new day is a new session
    EXPECT_GT(nextDay.date, first.date);
    halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kDemoSessionValue);
}
