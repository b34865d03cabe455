// nyrolink ended and started again within its session goes on with the
// day: its counts go on, and the trades it served come back.
#include "support/feedclient.h"
#include "support/feedruntest.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/universe.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTime>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// What one run of the feed served of IBM.
struct Served {
    std::string date;                   // of today's ticks
    int64_t tickId = 0, trades = 0, volume = 0;
    int64_t firstTickId = 0, firstTrades = 0, firstVolume = 0; // its first line after the watch
    std::map<std::string, int> perMinute; // "HH:MM" -> today's ticks
    std::map<std::string, int> basis;     // basis letter -> today's ticks
};

// The machine's clock reads in UTC here, whatever the machine's zone.
class SessionRestart : public halvtest::FeedRunTest {
protected:
    SessionRestart() : FeedRunTest("UTC") {}

    // Runs the feed with args until IBM has traded `trades` times more,
    // streamed, then asks for today's ticks and ends it.
    static void Run(const QStringList& args, int trades, Served* served)
    {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess, QStringList{"--news-interval", "0"} + args);
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n"
               "S,SELECT UPDATE FIELDS,Symbol,Total Volume,Number of Trades Today,TickID\nwIBM\n");
        bool first = true;
        const auto read = [&](const std::string& l) {
            if (l.rfind("P,IBM,", 0) != 0 && l.rfind("Q,IBM,", 0) != 0)
                return false;
            const std::vector<std::string> f = splitFields(l);
            served->volume = std::stoll(f[2]);
            served->trades = std::stoll(f[3]);
            served->tickId = std::stoll(f[4]);
            if (first) {
                first = false;
                served->firstVolume = served->volume;
                served->firstTrades = served->trades;
                served->firstTickId = served->tickId;
            }
            return !first && served->trades >= served->firstTrades + trades;
        };
        ASSERT_GE(c.waitFor(read, 30000), 0) << "IBM traded " << served->trades - served->firstTrades << " times";

        FeedClient lookup;
        ASSERT_TRUE(lookup.connectTo(feed.lookup));
        lookup.send("HTD,IBM,1,,,,1,17\r\n");
        ASSERT_GE(lookup.waitForPrefix("17,!ENDMSG!", 30000), 0);
        for (const std::string& l : lookup.lines) {
            const std::vector<std::string> f = splitFields(l);
            if (f.size() < 9 || f[0] != "17")
                continue;
            served->date = f[1].substr(0, 10);
            ++served->perMinute[f[1].substr(11, 5)];
            ++served->basis[f[8]];
        }
        feed.stop();
    }

    // What the run after `before` serves of the day before it.
    static void ExpectGoesOn(const Served& before, const Served& after)
    {
        EXPECT_EQ(after.date, before.date);
        EXPECT_GE(after.firstTickId, before.tickId);
        EXPECT_GE(after.firstTrades, before.trades);
        EXPECT_GE(after.firstVolume, before.volume);
        for (const auto& [minute, ticks] : before.perMinute) {
            const auto it = after.perMinute.find(minute);
            const int again = it == after.perMinute.end() ? 0 : it->second;
            EXPECT_GE(again * 10, ticks * 9) << "minute " << minute << ": " << ticks << " served, " << again
                                             << " after the restart";
        }
    }
};

} // namespace

// A demo session started again: a few minutes later, then with the
// machine's clock set back an hour.
TEST_F(SessionRestart, ADemoGoesOnWithItsTrades)
{
    const QStringList demo{"--hours", "demo", "--machine-time"};
    Served first, later, setBack;
    Run(demo + QStringList{"2026-12-16 08:00:00"}, 8, &first); // 10:00 of the demo
    ASSERT_FALSE(first.perMinute.empty());
    Run(demo + QStringList{"2026-12-16 08:03:00"}, 8, &later);
    SCOPED_TRACE("three minutes later");
    ExpectGoesOn(first, later);
    Run(demo + QStringList{"2026-12-16 07:03:00"}, 8, &setBack);
    SCOPED_TRACE("the clock set back an hour");
    ExpectGoesOn(later, setBack);
}

// The exchange's own hours: started again after the close and with the
// machine's clock set back an hour, the day served comes back with its
// trades; after midnight in New York the new day is served.
TEST_F(SessionRestart, ADayOfRealHoursGoesOnAfterItsCloseAndPastMidnight)
{
    Served open, closed, setBack, night;
    Run({"--hours", "real", "--machine-time", "2026-12-16 20:59:45"}, 8, &open); // 15:59:45 ET
    Run({"--hours", "real", "--machine-time", "2026-12-16 21:10:00"}, 0, &closed); // 16:10 ET: little trades
    {
        SCOPED_TRACE("after the close");
        ExpectGoesOn(open, closed);
        EXPECT_GT(closed.basis["E"], 0); // the trades since the close are extended ones
    }
    Run({"--hours", "real", "--machine-time", "2026-12-16 20:10:00"}, 0, &setBack); // the clock an hour back
    {
        SCOPED_TRACE("the clock set back an hour");
        ExpectGoesOn(closed, setBack);
    }
    // Past midnight a start serves the new day, as a feed that ran past it
    // does: closed, nothing of it traded yet.
    Run({"--hours", "real", "--machine-time", "2026-12-17 05:30:00"}, 0, &night); // 00:30 ET the next day
    SCOPED_TRACE("past midnight");
    EXPECT_EQ(night.firstTrades, 0);
    EXPECT_EQ(night.firstVolume, 0);
    EXPECT_TRUE(night.perMinute.empty()) << night.date;
}

// Another seed is another market: said once, and the day's trades start
// again from the restart; the run after it goes on with that market.
TEST_F(SessionRestart, AnotherSeedIsANewMarketSaidOnce)
{
    const QStringList demo{"--hours", "demo", "--machine-time"};
    Served first, reseeded, again;
    Run(demo + QStringList{"2026-12-16 08:00:00"}, 8, &first);
    static QStringList said;
    said.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QLatin1String("seed")))
            said << m;
    });
    Run(demo + QStringList{"2026-12-16 08:02:00", "--seed", "7"}, 3, &reseeded);
    Run(demo + QStringList{"2026-12-16 08:04:00", "--seed", "7"}, 3, &again);
    qInstallMessageHandler(previous);
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said[0].contains(QLatin1String("new market"))) << said[0].toStdString();
    SCOPED_TRACE("the new market started again");
    ExpectGoesOn(reseeded, again);
}

// Started again late in a day whose earlier run streamed from the open, the
// feed makes each symbol's trades again when it is first looked at: watched
// on the level-1 port, or its trades of today asked for on the lookup port.
// Thousands looked at in one burst are made in turns: the time still goes
// out every second on both data ports, the other clients are answered at
// once, and every symbol's answer comes once it is made.
TEST_F(SessionRestart, ALateRestartLookingAtThousandsKeepsTellingTheTime)
{
    const QStringList demo{"--hours", "demo", "--machine-time"};
    Served first;
    Run(demo + QStringList{"2026-12-16 08:00:00"}, 8, &first); // streams from 10:00 of the demo
    ASSERT_FALSE(first.perMinute.empty());

    // The symbols that trade of the demo's day, every one a remake.
    constexpr int kSymbols = 7200; // some 3,000 of them equities
    std::vector<std::string> symbols;
    {
        const nyro::Universe day(nyro::SessionClock::daysFromCivil(2026, 12, 16), kSymbols);
        for (int i = 0; i < day.size(); ++i) {
            const nyro::Instrument& in = day.at(i);
            if (!in.noRights && (in.kind == nyro::InstrumentKind::Equity || in.kind == nyro::InstrumentKind::Future ||
                                 in.kind == nyro::InstrumentKind::Spread))
                symbols.push_back(in.symbol);
        }
    }
    ASSERT_GE(symbols.size(), 3000u);

    struct Burst {
        const char* name;
        bool lookup; // else watches on the level-1 port
    };
    for (const Burst& burst : {Burst{"watches", false}, Burst{"today's trades asked for", true}}) {
        SCOPED_TRACE(burst.name);
        // Its own process, so this thread reads on while the feed works;
        // each a restart of the same day, a little later.
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                QStringList{"--news-interval", "0", "--symbols", QString::number(kSymbols)} + demo +
                                    QStringList{"2026-12-16 11:00:00"}); // 13:00 of the demo
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient list, other, depth, lookup;
        ASSERT_TRUE(list.connectTo(feed.level1));
        ASSERT_TRUE(other.connectTo(feed.level1));
        ASSERT_TRUE(depth.connectTo(feed.level2));
        ASSERT_TRUE(lookup.connectTo(feed.lookup));
        list.send("S,SET CLIENT NAME,list\n");
        other.send("S,SET CLIENT NAME,other\n");
        const auto isTime = [](const std::string& l) { return l.rfind("T,", 0) == 0; };
        ASSERT_GE(list.waitFor(isTime, 10000), 0);
        ASSERT_GE(depth.waitFor(isTime, 10000), 0);

        // Today's trades cost more to answer than a snapshot: half the list.
        const size_t looks = burst.lookup ? symbols.size() / 2 : symbols.size();
        std::string lines;
        for (size_t i = 0; i < looks; ++i)
            lines += burst.lookup ? "HTX," + symbols[i] + ",1,1," + std::to_string(i) + "\r\n" : 'w' + symbols[i] + '\n';
        (burst.lookup ? lookup : list).send(lines);
        // Others ask behind it: a request, a symbol at the list's end, its book.
        const std::string last = symbols.back();
        other.send("S,REQUEST STATS\nw" + last + "\n");
        depth.send("w" + last + "\n");

        // Until every answer is in: the longest wait for a time line on
        // either port, and how soon the others were answered.
        // The clients' question's silence, past which they ask and soon show
        // their values stale: what a stall costs. A busy machine has held the
        // feed over 10 s here; a stall (minutes, on a feed that made the burst
        // at once) is far past it.
        constexpr int kMostGapMs = halv::kQuietAskMs;
        struct TimeLines {
            FeedClient* link;
            size_t seen = 0;
            QElapsedTimer since;
            qint64 longest = 0;
        } times[] = {{&list}, {&depth}};
        for (TimeLines& t : times) {
            t.seen = t.link->lines.size();
            t.since.start();
        }
        FeedClient& answers = burst.lookup ? lookup : list;
        std::set<std::string> answered;
        size_t answersSeen = answers.lines.size();
        QElapsedTimer asked;
        asked.start();
        qint64 statsMs = -1, quotedMs = -1, bookMs = -1;
        const auto answer = [&](FeedClient& c, const std::string& prefix, qint64& ms) {
            if (ms < 0 && c.has([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }))
                ms = asked.elapsed();
            return ms >= 0 || asked.elapsed() <= kMostGapMs;
        };
        const bool all = QTest::qWaitFor(
            [&] {
                for (TimeLines& t : times) {
                    t.link->pump();
                    t.longest = std::max(t.longest, t.since.elapsed());
                    for (; t.seen < t.link->lines.size(); ++t.seen)
                        if (isTime(t.link->lines[t.seen]))
                            t.since.restart();
                }
                answers.pump();
                for (; answersSeen < answers.lines.size(); ++answersSeen) {
                    const std::vector<std::string> f = splitFields(answers.lines[answersSeen]);
                    if (burst.lookup ? f.size() > 1 && f[1] == "!ENDMSG!" : f[0] == "P")
                        answered.insert(f[burst.lookup ? 0 : 1]);
                }
                // Each is looked at every time (no short cut).
                const bool others = answer(other, "S,STATS,", statsMs) & answer(other, "P," + last + ',', quotedMs) &
                                    answer(depth, "Z," + last + ',', bookMs);
                // A stalled feed fails here, not after it has caught up.
                return answered.size() == looks || times[0].longest > kMostGapMs ||
                       times[1].longest > kMostGapMs || !others;
            },
            300000);
        EXPECT_TRUE(all) << answered.size() << " of " << looks << " answered";
        EXPECT_EQ(answered.size(), looks);
        EXPECT_LE(times[0].longest, kMostGapMs) << "the level-1 port told no time for " << times[0].longest << " ms";
        EXPECT_LE(times[1].longest, kMostGapMs) << "the level-2 port told no time for " << times[1].longest << " ms";
        for (const auto& [ms, what] : {std::pair{statsMs, "the other client's stats"},
                                       std::pair{quotedMs, "the other client's snapshot"}, std::pair{bookMs, "the book"}}) {
            EXPECT_GE(ms, 0) << what << " never came";
            EXPECT_LE(ms, kMostGapMs) << what;
        }
        // No link was given up meanwhile.
        for (FeedClient* c : {&list, &other, &depth, &lookup})
            EXPECT_EQ(c->socket.state(), QAbstractSocket::ConnectedState);
    }
}

// A restart late in the day, thousands watched at once, and midnight while
// they are still being made: every symbol is answered, the new day's lines
// follow, and the time goes on.
TEST_F(SessionRestart, MidnightDuringARestartsMakingAnswersEveryWatch)
{
    const QStringList real{"--hours", "real", "--machine-time"};
    Served before;
    Run(real + QStringList{"2026-12-17 04:58:00"}, 0, &before); // 23:58 ET: a run of the 16th noted
    constexpr int kSymbols = 30000;
    std::vector<std::string> symbols;
    {
        const nyro::Universe day(nyro::SessionClock::daysFromCivil(2026, 12, 16), kSymbols);
        for (int i = 0; i < day.size(); ++i)
            if (!day.at(i).noRights && day.at(i).kind == nyro::InstrumentKind::Equity)
                symbols.push_back(day.at(i).symbol);
    }
    ASSERT_GE(symbols.size(), 10000u);
    // Midnight in New York two seconds after the start.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            QStringList{"--news-interval", "0", "--symbols", QString::number(kSymbols)} + real +
                                QStringList{"2026-12-17 04:59:58"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient c, depth;
    ASSERT_TRUE(c.connectTo(feed.level1));
    ASSERT_TRUE(depth.connectTo(feed.level2));
    std::string lines = "S,SELECT UPDATE FIELDS,Symbol,Last,Most Recent Trade Date\n";
    for (const std::string& s : symbols)
        lines += 'w' + s + '\n';
    c.send(lines);
    depth.send('w' + symbols.back() + '\n');
    const std::string book = "Z," + symbols.back() + ',';
    // Here some 12,000 are still being made at midnight; a machine fast
    // enough to make them all sooner still shows every one answered after it.
    std::set<std::string> answered, answeredAfter;
    bool newDay = false;
    const bool all = QTest::qWaitFor([&] {
        c.pump();
        for (; c.scanned < c.lines.size(); ++c.scanned) {
            const std::string& l = c.lines[c.scanned];
            // After the day's last second, all is the new day's: its
            // snapshots come before its first time line.
            if (!newDay && l.rfind("T,20261216 23:59:59", 0) == 0)
                newDay = true;
            const std::vector<std::string> f = splitFields(l);
            if (f[0] != "P" || f.size() < 2)
                continue;
            answered.insert(f[1]);
            if (newDay)
                answeredAfter.insert(f[1]);
        }
        depth.pump();
        return newDay && answeredAfter.size() == symbols.size() &&
               depth.has([&](const std::string& l) { return l.rfind(book, 0) == 0; });
    }, 240000);
    EXPECT_TRUE(newDay) << "no time line of the new day";
    EXPECT_TRUE(depth.has([&](const std::string& l) { return l.rfind(book, 0) == 0; })) << "no book";
    EXPECT_TRUE(all) << answered.size() << " answered, " << answeredAfter.size() << " of " << symbols.size()
                     << " after midnight";
    c.send("S,REQUEST STATS\n");
    ASSERT_GE(c.waitForPrefix("S,STATS,", 30000), 0) << "the link no longer answers";
}

namespace {

// The calls of IBM's nearest expiry, as a demo session lists them.
void addIbmCalls(const QStringList& demo, std::vector<std::string>* symbols)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:00:00"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    lookup.send("CEO,IBM,c,,1,F,0,0.000000,0.000000,\r\n");
    const int end = lookup.waitForLine("!ENDMSG!", 30000);
    ASSERT_GE(end, 1);
    for (const std::string& s : splitFields(lookup.lines[size_t(end - 1)]))
        if (s.rfind("IBM", 0) == 0 && s.size() > 8)
            symbols->push_back(s);
}

// The last TickID, Number of Trades Today and Total Volume of each symbol.
using Counts = std::map<std::string, std::array<int64_t, 3>>;

// Reads the symbols' level-1 lines until each has one; with `until`, goes
// on until it holds.
bool readCounts(FeedClient& c, const std::vector<std::string>& symbols, Counts& out, Counts* first,
                const std::function<bool(const Counts&)>& until = {}, int ms = 30000)
{
    return QTest::qWaitFor([&] {
        c.pump();
        for (; c.scanned < c.lines.size(); ++c.scanned) {
            const std::vector<std::string> f = splitFields(c.lines[c.scanned]);
            if ((f[0] != "P" && f[0] != "Q") || f.size() < 5)
                continue;
            const std::array<int64_t, 3> v{std::stoll(f[2]), std::stoll(f[3]), std::stoll(f[4])};
            if (first && !first->count(f[1]))
                (*first)[f[1]] = v;
            out[f[1]] = v;
        }
        for (const std::string& s : symbols)
            if (!out.count(s))
                return false;
        return !until || until(out);
    }, ms);
}

} // namespace

// Options, indexes and regional listings go on across a restart as
// equities do: no tick id, trade count or volume goes back.
TEST_F(SessionRestart, OptionsAndIndexesNeverGoBack)
{
    const QStringList demo{"--news-interval", "0", "--hours", "demo", "--machine-time"};
    std::vector<std::string> symbols = {"INDU", "IBM", "IBM--CHX", "MSFT--PHLX"};
    addIbmCalls(demo, &symbols);
    ASSERT_GE(symbols.size(), 8u);
    const std::string fields = "S,SELECT UPDATE FIELDS,Symbol,TickID,Number of Trades Today,Total Volume\n";
    std::string watches = fields;
    for (const std::string& s : symbols)
        watches += "w" + s + "\n";
    Counts before;
    {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:00:00"});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send(watches);
        Counts first;
        // Until some option has traded while streamed.
        ASSERT_TRUE(readCounts(c, symbols, before, &first, [&](const Counts& now) {
            for (size_t i = 2; i < symbols.size(); ++i)
                if (now.at(symbols[i])[1] > first.at(symbols[i])[1])
                    return now.at("INDU")[0] > first.at("INDU")[0] + 20;
            return false;
        }, 120000));
        feed.stop();
    }
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:01:00"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send(watches);
    Counts after, first;
    ASSERT_TRUE(readCounts(c, symbols, after, &first));
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        EXPECT_GE(first[s][0], before[s][0]) << "tick id";
        EXPECT_GE(first[s][1], before[s][1]) << "trades";
        EXPECT_GE(first[s][2], before[s][2]) << "volume";
    }
}

// Quick restarts keep the session with the exchange's time: five starts a
// second or two apart end within 3 s of where the demo's clock stands.
TEST_F(SessionRestart, QuickRestartsStayWithTheExchangesTime)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, {"--news-interval", "0", "--hours", "demo"});
    const auto timeLine = [&](int64_t* second) {
        FeedClient c;
        if (!c.connectTo(feed.level1))
            return false;
        c.send("S,SET CLIENT NAME,clock\n");
        const int at = c.waitForPrefix("T,", 10000);
        if (at < 0)
            return false;
        *second = int64_t(QTime::fromString(QString::fromStdString(c.lines[size_t(at)].substr(11, 8)), "HH:mm:ss")
                              .msecsSinceStartOfDay()) / 1000;
        return true;
    };
    QElapsedTimer wall;
    int64_t firstSecond = 0, lastSecond = 0;
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    ASSERT_TRUE(timeLine(&firstSecond));
    wall.start();
    for (int restart = 0; restart < 5; ++restart) {
        feed.stop();
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    }
    ASSERT_TRUE(timeLine(&lastSecond));
    const int64_t wallSeconds = wall.elapsed() / 1000;
    EXPECT_LE(std::llabs(lastSecond - firstSecond - wallSeconds), 3)
        << "the session moved " << lastSecond - firstSecond << " s in " << wallSeconds << " s";
}

// Today's ticks of each symbol by tick id: every field of the row.
using TicksById = std::map<std::string, std::map<int64_t, std::vector<std::string>>>;
static void todaysTicks(const halvtest::TestFeed& feed, const std::vector<std::string>& symbols, TicksById* rows)
{
    FeedClient lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    for (const std::string& s : symbols) {
        lookup.scanned = lookup.lines.size();
        const size_t from = lookup.lines.size();
        lookup.send("HTD," + s + ",1,,,,1,9\r\n");
        ASSERT_GE(lookup.waitForPrefix("9,!ENDMSG!", 60000), 0) << s;
        for (size_t i = from; i < lookup.lines.size(); ++i) {
            std::vector<std::string> f = splitFields(lookup.lines[i]);
            if (f.size() > 8 && f[0] == "9")
                (*rows)[s][std::stoll(f[7])] = f;
        }
    }
}

// Every tick served before comes back the same by id in now; now's join them.
static void compareAndKeep(const std::vector<std::string>& symbols, TicksById& now, TicksById* served, size_t* compared)
{
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        for (const auto& [id, row] : (*served)[s]) {
            const auto it = now[s].find(id);
            ASSERT_NE(it, now[s].end()) << "tick " << id << " is gone";
            EXPECT_EQ(it->second, row) << "tick " << id;
            ++*compared;
        }
        for (const auto& [id, row] : now[s])
            (*served)[s].emplace(id, row);
    }
}

// A trade once served is served the same way again: after a restart every
// trade the earlier run streamed comes back under its tick id at the same
// time, price and size, with the same touch, basis, market and conditions,
// for equities, an index, regional listings and options alike.
TEST_F(SessionRestart, StreamedTradesComeBackTheSameById)
{
    const QStringList demo{"--news-interval", "0", "--hours", "demo", "--machine-time"};
    std::vector<std::string> symbols = {"IBM", "MSFT", "INDU", "IBM--CHX", "MSFT--PHLX"};
    addIbmCalls(demo, &symbols);
    ASSERT_GE(symbols.size(), 8u);
    std::string watches = "S,SELECT UPDATE FIELDS,Symbol,TickID,Number of Trades Today,Total Volume,Last,Last Size\n";
    for (const std::string& s : symbols)
        watches += "w" + s + "\n";
    // Today's ticks of each symbol by tick id: every field of the row.
    using Rows = std::map<std::string, std::map<int64_t, std::vector<std::string>>>;
    const auto ticksOf = [&](halvtest::TestFeed& feed, Rows* rows) {
        todaysTicks(feed, symbols, rows);
    };
    // The trades level-1 streamed: tick id, last and last size.
    std::map<std::string, std::map<int64_t, std::pair<std::string, std::string>>> streamed;
    Rows before;
    {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:00:00"});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send(watches);
        std::map<std::string, int64_t> lastId;
        int optionTrades = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            c.pump();
            for (; c.scanned < c.lines.size(); ++c.scanned) {
                const std::vector<std::string> f = splitFields(c.lines[c.scanned]);
                if ((f[0] != "P" && f[0] != "Q") || f.size() < 7)
                    continue;
                const int64_t id = std::stoll(f[2]);
                auto [it, fresh] = lastId.emplace(f[1], id);
                if (!fresh && id != it->second && f[0] == "Q") {
                    streamed[f[1]][id] = {f[5], f[6]};
                    optionTrades += f[1].size() > 8;
                }
                it->second = id;
            }
            return optionTrades > 0 && streamed["IBM"].size() >= 10 && streamed["INDU"].size() >= 20;
        }, 120000)) << "IBM " << streamed["IBM"].size() << ", INDU " << streamed["INDU"].size() << ", options "
                    << optionTrades;
        ticksOf(feed, &before);
        feed.stop();
    }
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:01:00"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send(watches);
    Rows after;
    ticksOf(feed, &after);
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        ASSERT_FALSE(before[s].empty());
        for (const auto& [id, row] : before[s]) {
            const auto it = after[s].find(id);
            ASSERT_NE(it, after[s].end()) << "tick " << id << " is gone";
            EXPECT_EQ(it->second, row) << "tick " << id;
        }
        for (const auto& [id, trade] : streamed[s]) {
            const auto it = after[s].find(id);
            ASSERT_NE(it, after[s].end()) << "streamed tick " << id << " is gone";
            EXPECT_EQ(std::stod(it->second[2]), std::stod(trade.first)) << "streamed tick " << id;
            EXPECT_EQ(it->second[3], trade.second) << "streamed tick " << id;
        }
    }
}

// A list opened and closed again and again changes the pace every symbol
// streams at, 70 times and more: a restart after that still makes every
// streamed symbol again as it was served, a regional listing too, and no
// volume goes back.
TEST_F(SessionRestart, ManyPaceChangesThenARestartKeepTheServedTrades)
{
    const QStringList demo{"--news-interval", "0", "--hours", "demo", "--machine-time"};
    const std::vector<std::string> symbols = {"IBM", "IBM--CHX", "MSFT--PHLX"};
    std::vector<std::string> list;
    {
        const nyro::Universe day(nyro::SessionClock::daysFromCivil(2026, 12, 16), 0);
        for (int i = 0; i < day.size() && list.size() < 59; ++i)
            if (day.at(i).kind == nyro::InstrumentKind::Equity && day.at(i).symbol != "IBM" &&
                day.at(i).symbol != "MSFT")
                list.push_back(day.at(i).symbol);
    }
    ASSERT_EQ(list.size(), 59u);
    std::string fields = "S,SELECT UPDATE FIELDS,Symbol,TickID,Total Volume,Number of Trades Today\n";
    for (const std::string& s : symbols)
        fields += "w" + s + "\n";
    using Rows = std::map<std::string, std::map<int64_t, std::vector<std::string>>>;
    const auto ticksOf = [&](halvtest::TestFeed& feed, Rows* rows) {
        todaysTicks(feed, symbols, rows);
    };
    const auto pacesNoted = [] {
        const QString note = halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                             halv::kDemoSessionValue);
        const qsizetype at = note.indexOf(QStringLiteral(",pace="));
        return at < 0 ? 0 : int(note.mid(at).section(QLatin1Char(','), 1, 1).count(QLatin1Char(';'))) + 1;
    };
    Counts before;
    Rows served;
    {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:00:00"});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c, churn;
        ASSERT_TRUE(c.connectTo(feed.level1));
        ASSERT_TRUE(churn.connectTo(feed.level1));
        c.send(fields);
        ASSERT_TRUE(readCounts(c, symbols, before, nullptr));
        churn.send("S,SELECT UPDATE FIELDS,Symbol\n");
        // Each turn slows every symbol at once and speeds them up at the
        // next second: two paces noted a turn.
        for (int turn = 0; pacesNoted() < 72; ++turn) {
            ASSERT_LT(turn, 300) << pacesNoted() << " paces noted";
            std::string add, remove;
            for (const std::string& s : list) {
                add += "w" + s + "\n";
                remove += "r" + s + "\n";
            }
            churn.scanned = churn.lines.size();
            churn.send(add);
            ASSERT_GE(churn.waitForPrefix("P," + list.back() + ",", 30000), 0);
            churn.send(remove);
            // The faster pace is noted as a second begins: the next time line.
            churn.scanned = churn.lines.size();
            ASSERT_GE(churn.waitForPrefix("T,", 10000), 0);
            c.pump();
        }
        ASSERT_TRUE(readCounts(c, symbols, before, nullptr));
        ticksOf(feed, &served);
        feed.stop();
    }
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{"2026-12-16 08:01:00"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    c.send(fields);
    Counts after, first;
    ASSERT_TRUE(readCounts(c, symbols, after, &first));
    Rows again;
    ticksOf(feed, &again);
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        EXPECT_GE(first[s][0], before[s][0]) << "tick id";
        EXPECT_GE(first[s][1], before[s][1]) << "volume";
        ASSERT_FALSE(served[s].empty());
        int differ = 0;
        for (const auto& [id, row] : served[s]) {
            const auto it = again[s].find(id);
            if (it == again[s].end() || it->second != row)
                ++differ;
        }
        EXPECT_EQ(differ, 0) << "of " << served[s].size() << " ticks served, e.g. the first: "
                             << served[s].begin()->first;
    }
}

// Options whose underlying nobody watches, and a stock's regional listings
// switched on as a list's regional row does: across five restarts every
// tick a run served comes back the same by id, the underlying's too.
TEST_F(SessionRestart, UnwatchedUnderlyingsAndRegionalsComeBackTheSameById)
{
    const QStringList demo{"--news-interval", "0", "--hours", "demo", "--machine-time"};
    std::vector<std::string> options;
    addIbmCalls(demo, &options);
    ASSERT_GE(options.size(), 4u);
    std::vector<std::string> symbols = options;
    for (const char* s : {"MSFT--PHLX", "MSFT--CSE", "IBM"}) // IBM: looked at, never watched
        symbols.push_back(s);
    std::string watches = "S,SELECT UPDATE FIELDS,Symbol,TickID,Number of Trades Today,Total Volume\nwMSFT\nS,REGON,MSFT\n";
    for (const std::string& s : options)
        watches += "w" + s + "\n";
    using Rows = std::map<std::string, std::map<int64_t, std::vector<std::string>>>;
    const auto ticksOf = [&](halvtest::TestFeed& feed, Rows* rows) {
        todaysTicks(feed, symbols, rows);
    };
    Rows served;
    size_t compared = 0;
    // Five restarts, further apart as the day goes on.
    for (const char* start : {"2026-12-16 08:00:00", "2026-12-16 08:01:00", "2026-12-16 08:02:00", "2026-12-16 08:04:00",
                              "2026-12-16 08:07:00", "2026-12-16 08:12:00"}) {
        SCOPED_TRACE(start);
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{start});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send(watches);
        // Until an option and a regional listing have traded while streamed.
        std::set<std::string> traded;
        std::map<std::string, int64_t> firstId;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            c.pump();
            for (; c.scanned < c.lines.size(); ++c.scanned) {
                const std::vector<std::string> f = splitFields(c.lines[c.scanned]);
                if ((f[0] != "P" && f[0] != "Q") || f.size() < 3 || f[2].empty())
                    continue;
                const int64_t id = std::stoll(f[2]);
                auto [it, fresh] = firstId.emplace(f[1], id);
                if (!fresh && id > it->second)
                    traded.insert(f[1] == "MSFT" ? "MSFT" : "option");
            }
            return traded.count("option") && traded.count("MSFT");
        }, 120000)) << traded.size();
        Rows now;
        ticksOf(feed, &now);
        feed.stop();
        compareAndKeep(symbols, now, &served, &compared);
    }
    EXPECT_GT(compared, 0u);
}

// A symbol looked at unwatched in several runs before one first streams it,
// and an option of it first watched after it streamed: their prints from
// before they streamed, and those they streamed, come back the same by id
// after a restart.
TEST_F(SessionRestart, ASymbolLookedAtBeforeItStreamedComesBackTheSame)
{
    const QStringList demo{"--news-interval", "0", "--hours", "demo", "--machine-time"};
    std::vector<std::string> options;
    addIbmCalls(demo, &options);
    ASSERT_FALSE(options.empty());
    const std::vector<std::string> symbols = {"IBM", options.front()};
    TicksById served;
    size_t compared = 0;
    struct Run {
        const char* start;
        bool watch;
    };
    for (const Run& run : {Run{"2026-12-16 08:00:00", false}, Run{"2026-12-16 08:01:00", false},
                           Run{"2026-12-16 08:02:00", true}, Run{"2026-12-16 08:03:00", false}}) {
        SCOPED_TRACE(run.start);
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, demo + QStringList{run.start});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient lookup, c;
        ASSERT_TRUE(lookup.connectTo(feed.lookup));
        ASSERT_TRUE(c.connectTo(feed.level1));
        c.send("S,SELECT UPDATE FIELDS,Symbol,TickID\n");
        for (const std::string& s : run.watch ? symbols : std::vector<std::string>{}) {
            c.send("w" + s + "\n"); // the option once its stock streamed
            int64_t first = -1;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                c.pump();
                for (; c.scanned < c.lines.size(); ++c.scanned) {
                    const std::vector<std::string> f = splitFields(c.lines[c.scanned]);
                    if ((f[0] == "P" || f[0] == "Q") && f.size() > 2 && f[1] == s && !f[2].empty()) {
                        const int64_t id = std::stoll(f[2]);
                        if (s != symbols.front() || (first >= 0 && id > first))
                            return true; // the stock traded while streamed; the option streams
                        first = first < 0 ? id : first;
                    }
                }
                return false;
            }, 120000)) << s;
        }
        TicksById now;
        for (int look = 0; look < 2; ++look) // looked at twice a run
            todaysTicks(feed, symbols, &now);
        feed.stop();
        compareAndKeep(symbols, now, &served, &compared);
    }
    EXPECT_GT(compared, 0u);
}

// Under a history bound far smaller than the day, options and futures
// options streamed beside busy stocks come back after a restart with the
// open they had, and a high and a low no narrower.
TEST_F(SessionRestart, OptionsUnderASmallHistoryBoundKeepTheirDay)
{
    const QStringList live{"--news-interval", "0", "--hours", "real", "--history-mb", "1", "--machine-time"};
    const std::vector<std::string> busy = {"IBM", "AAPL", "GE", "AA", "XOM", "CSCO", "INTC", "KO", "PFE", "T"};
    std::vector<std::string> options;
    // Open, High and Low of each option, as level-1 tells them now.
    using Day = std::map<std::string, std::array<double, 3>>;
    const auto dayOf = [&](const halvtest::TestFeed& feed, Day* out) {
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed.level1));
        std::string watches = "S,SET PROTOCOL,5.2\nS,SELECT UPDATE FIELDS,Symbol,Open,High,Low\n";
        for (const std::string& s : options)
            watches += "w" + s + "\n";
        c.send(watches);
        ASSERT_GE(c.waitFor([&](const std::string& l) {
            const std::vector<std::string> f = splitFields(l);
            if (f.size() >= 5 && f[0] == "P" && !f[2].empty())
                (*out)[f[1]] = {std::stod(f[2]), std::stod(f[3]), std::stod(f[4])};
            return out->size() == options.size();
        }, 60000), 0) << out->size() << " of " << options.size() << " opened";
    };
    Day before;
    {
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                live + QStringList{"2026-12-16 14:40:00", "--clock-speed", "1200"}); // 09:40 ET
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient lookup;
        ASSERT_TRUE(lookup.connectTo(feed.lookup));
        for (const char* request : {"CEO,AA,pc,,1,F,0,0.000000,0.000000,", "CEO,GE,pc,,1,F,0,0.000000,0.000000,",
                                    "CFO,ES,pc,,,1,"}) {
            lookup.scanned = lookup.lines.size();
            lookup.send(std::string(request) + "\r\n");
            const int end = lookup.waitForLine("!ENDMSG!", 30000);
            ASSERT_GE(end, 1) << request;
            for (std::string s : splitFields(lookup.lines[size_t(end - 1)])) {
                if (!s.empty() && s.back() == '\r')
                    s.pop_back();
                if (s.size() > 8)
                    options.push_back(s);
            }
        }
        ASSERT_GE(options.size(), 30u);
        FeedClient l1;
        ASSERT_TRUE(l1.connectTo(feed.level1));
        std::string watches = "S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n";
        for (const std::string& s : busy)
            watches += "w" + s + "\n";
        for (const std::string& s : options)
            watches += "w" + s + "\n";
        l1.send(watches);
        ASSERT_GE(l1.waitFor([](const std::string& l) { return l.rfind("T,", 0) == 0 && l.substr(2) >= "20261216 12:00"; },
                             120000),
                  0)
            << "noon never came";
        dayOf(feed, &before);
        feed.stop();
    }
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, live + QStringList{"2026-12-16 17:30:00"}); // 12:30 ET
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Day after;
    dayOf(feed, &after);
    for (const std::string& s : options) {
        SCOPED_TRACE(s);
        EXPECT_EQ(after[s][0], before[s][0]) << "Open";
        EXPECT_GE(after[s][1], before[s][1]) << "High";
        EXPECT_LE(after[s][2], before[s][2]) << "Low";
    }
}
