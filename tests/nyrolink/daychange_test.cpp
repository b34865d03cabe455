// A feed left running moves on by itself on the exchange's calendar: to the
// next day at midnight in New York, opening at 09:30, whatever the machine's
// zone. The program runs as the suite runs it, its clock sped up where a
// night or a weekend has to pass.
#include "support/feedclient.h"
#include "support/feedruntest.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"
#include "platform/registrystore.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// "YYYYMMDD HH:MM:SS" of a time line, or empty.
std::string timeOf(const std::string& line)
{
    return startsWith(line, "T,") && line.size() == 19 ? line.substr(2) : std::string();
}

// Both data ports of a running feed.
struct Ports {
    FeedClient level1, level2;

    bool connect(const halvtest::TestFeed& feed, const std::string& fields = {})
    {
        if (!level1.connectTo(feed.level1) || !level2.connectTo(feed.level2))
            return false;
        level1.send("S,SET CLIENT NAME,test\nS,KEY,H\nS,SET PROTOCOL,5.2\n");
        if (!fields.empty())
            level1.send("S,SELECT UPDATE FIELDS," + fields + "\nwIBM\n");
        return true;
    }
};

// Waits for a time line of the port at or past `at` ("YYYYMMDD HH:MM:SS");
// its index, or -1.
int waitForTime(FeedClient& c, const std::string& at, int ms)
{
    return c.waitFor([&](const std::string& l) { return !timeOf(l).empty() && timeOf(l) >= at; }, ms);
}

// The time lines of a port never go back, across every day change.
void ExpectTimeGoesOn(const FeedClient& c)
{
    std::string before;
    for (const std::string& l : c.lines) {
        const std::string t = timeOf(l);
        if (t.empty())
            continue;
        EXPECT_GE(t, before) << "the time went back";
        before = t;
    }
}

// The machine's zone and the demo run a test leaves behind are its own.
class DayChange : public halvtest::FeedRunTest {
protected:
    DayChange() : FeedRunTest(nullptr) {}
    static void Zone(const char* zone) { setZone(zone); }
    // The run's own note alone: a start after it begins afresh.
    static void ForgetRun()
    {
        halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, halv::kDemoSessionValue);
    }
    static std::unique_ptr<halvtest::TestFeed> Feed(const QStringList& args)
    {
        return std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process,
                                                    QStringList{"--news-interval", "0"} + args);
    }
};

} // namespace

// Midnight in New York moves the time lines of both ports to the new date,
// at the turn of a month and of the year, and for a --start run too.
TEST_F(DayChange, MidnightMovesTheTimeLinesToTheNewDate)
{
    struct Case {
        const char* name;
        QStringList args;
        std::string last, next; // the last second of the day, the new date
    };
    const Case cases[] = {
        {"real hours", {"--hours", "real", "--machine-time", "2026-12-16 23:59:50", "--clock-speed", "2"},
         "20261216 23:59:5", "20261217 00:00:"},
        {"the year's end", {"--hours", "real", "--machine-time", "2026-12-31 23:59:50", "--clock-speed", "2"},
         "20261231 23:59:5", "20270101 00:00:"},
        {"a start given", {"--start", "2026-11-30 23:59:50", "--clock-speed", "2"}, "20261130 23:59:5",
         "20261201 00:00:"},
    };
    Zone("America/New_York");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetRun();
        auto feed = Feed(c.args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed));
        for (FeedClient* port : {&ports.level1, &ports.level2}) {
            const int last = port->waitFor([&](const std::string& l) { return startsWith(l, "T," + c.last); }, 20000);
            ASSERT_GE(last, 0);
            const int next = port->waitFor([&](const std::string& l) { return startsWith(l, "T," + c.next); }, 20000);
            ASSERT_GT(next, last) << "no time line of the new date";
            ExpectTimeGoesOn(*port);
        }
        // The new day starts closed, and the depth port says so.
        bool closedSaid = false;
        for (const std::string& l : ports.level2.lines)
            closedSaid = closedSaid || (l == "C,MARKET CLOSED" && &l != &ports.level2.lines.front());
        EXPECT_TRUE(closedSaid);
        feed->stop();
    }
}

// A watched symbol is quoted afresh at once when the day changes: the new
// day's count starts from nothing; its trade is still the day before's
// closing print, dated that day.
TEST_F(DayChange, AWatchedSymbolIsQuotedAfreshOnTheNewDay)
{
    Zone("America/New_York");
    auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-16 23:59:50", "--clock-speed", "2"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    Ports ports;
    ASSERT_TRUE(ports.connect(*feed, "Symbol,Total Volume,Previous Day Volume,Close,Last,Most Recent Trade Date"));
    FeedClient& c = ports.level1;
    const int before = c.waitForPrefix("P,IBM,", 10000);
    ASSERT_GE(before, 0);
    const std::vector<std::string> old = splitFields(c.lines[size_t(before)]);
    ASSERT_GE(old.size(), 7u);
    EXPECT_EQ(old[6], "12/16/2026");
    c.scanned = size_t(before) + 1;
    const int after = c.waitForPrefix("P,IBM,", 20000);
    ASSERT_GE(after, 0) << "IBM was not quoted afresh on the new day";
    const std::vector<std::string> now = splitFields(c.lines[size_t(after)]);
    ASSERT_GE(now.size(), 7u);
    EXPECT_NE(old[2], "0");
    EXPECT_EQ(now[2], "0"); // today's volume
    EXPECT_EQ(now[6], "12/16/2026");
    feed->stop();
}

// Started in the last seconds before the open, the feed serves the day,
// closed; at 09:30 the market opens on both ports, and the day's trades
// carry its date.
TEST_F(DayChange, AStartBeforeTheOpenOpensAtNineThirty)
{
    Zone("America/New_York");
    auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-16 09:29:50", "--clock-speed", "2"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    Ports ports;
    ASSERT_TRUE(ports.connect(*feed, "Symbol,Most Recent Trade Date"));
    ASSERT_GE(ports.level2.waitForLine("C,MARKET CLOSED"), 0);
    ASSERT_GE(ports.level1.waitForPrefix("T,20261216 09:29:5"), 0);
    ASSERT_GE(ports.level1.waitForPrefix("P,IBM,"), 0);
    const int open = ports.level2.waitForLine("O,MARKET OPEN", 30000);
    ASSERT_GE(open, 0) << "the market never opened";
    ports.level2.scanned = size_t(open) + 1;
    EXPECT_GE(ports.level2.waitForPrefix("T,20261216 09:30:"), 0);
    EXPECT_GE(ports.level1.waitForPrefix("Q,IBM,12/16/2026", 10000), 0) << "no trade of the day";
    ExpectTimeGoesOn(ports.level1);
    ExpectTimeGoesOn(ports.level2);
    feed->stop();
}

// A weekend passes: the exchange's hours go through Saturday and Sunday,
// closed, and open on Monday at 09:30; a demo opens Monday's demo. In Berlin,
// whose clocks change that weekend, Monday still opens at 09:30 in New York.
TEST_F(DayChange, AFridayEveningReachesMondaysSession)
{
    struct Case {
        const char* name;
        const char* zone;
        QStringList args;
        std::string sunday, monday; // the open is on Monday from `monday` on, within the hour
        bool opens;                 // says O on level 2
    };
    const Case cases[] = {
        {"real hours", "America/New_York",
         {"--hours", "real", "--machine-time", "2026-12-18 19:59:30", "--clock-speed", "100000"}, "20261220", "20261221 09:30:00", true},
        {"real hours, Berlin's clocks going forward", "Europe/Berlin",
         {"--hours", "real", "--machine-time", "2027-03-26 23:59:30", "--clock-speed", "100000"}, "20270328", "20270329 09:30:00", true},
        {"a demo", "America/New_York",
         {"--hours", "demo", "--machine-time", "2026-12-18 19:59:30", "--clock-speed", "100000"}, "", "20261221 10:00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetRun();
        Zone(c.zone);
        auto feed = Feed(c.args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed));
        const int monday = ports.level2.waitFor(
            [&](const std::string& l) {
                return timeOf(l) >= c.monday || (c.opens && l == "O,MARKET OPEN");
            },
            60000);
        ASSERT_GE(monday, 0) << "Monday's session never came";
        if (c.opens) {
            // The open comes first, at 09:30 and not an hour off.
            ASSERT_EQ(ports.level2.lines[size_t(monday)], "O,MARKET OPEN");
            ASSERT_GE(size_t(monday), 1u);
            const std::string before = timeOf(ports.level2.lines[size_t(monday) - 1]);
            EXPECT_TRUE(before.empty() || before < c.monday) << before;
            ports.level2.scanned = size_t(monday) + 1;
            const int after = ports.level2.waitForPrefix("T,");
            ASSERT_GE(after, 0);
            const std::string opened = timeOf(ports.level2.lines[size_t(after)]);
            EXPECT_GE(opened, c.monday);
            EXPECT_LT(opened, c.monday.substr(0, 9) + "10:30:00");
        }
        for (FeedClient* port : {&ports.level1, &ports.level2}) {
            ASSERT_GE(waitForTime(*port, c.monday, halvtest::kWaitLimitMs), 0);
            ExpectTimeGoesOn(*port);
        }
        if (c.opens) {
            // Saturday and Sunday were served, closed.
            bool weekend = false;
            for (const std::string& l : ports.level1.lines)
                weekend = weekend || startsWith(l, "T," + c.sunday);
            EXPECT_TRUE(weekend) << "no time line of Sunday";
        }
        feed->stop();
    }
}

// --start is the exchange's time: in Berlin an hour its clocks skip is an
// hour like any in New York, and a run across New York's own changes keeps
// Eastern time, never going back.
TEST_F(DayChange, StartIsEasternTimeInAnyZone)
{
    struct Case {
        const char* name;
        QStringList args;
        std::string first, then, never; // time lines seen, and one never seen
    };
    const Case cases[] = {
        {"Berlin's skipped hour", {"--start", "2027-03-28 02:30:00"}, "20270328 02:30:0", "20270328 02:30:00", ""},
        {"New York's clocks forward", {"--start", "2027-03-14 01:59:00", "--clock-speed", "10"}, "20270314 01:59:",
         "20270314 03:00:00", "20270314 02:"},
        {"New York's clocks back", {"--start", "2026-11-01 01:59:00", "--clock-speed", "500"}, "20261101 01:59:",
         "20261101 02:00:00", ""},
    };
    Zone("Europe/Berlin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto feed = Feed(c.args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed));
        FeedClient& t = ports.level1;
        ASSERT_GE(t.waitForPrefix("T," + c.first, 10000), 0);
        ASSERT_GE(waitForTime(t, c.then, 20000), 0);
        if (!c.never.empty())
            EXPECT_FALSE(t.has([&](const std::string& l) { return startsWith(l, "T," + c.never); }));
        ExpectTimeGoesOn(t);
        feed->stop();
    }
}

// The machine's clock set back across a midnight the feed served: started
// again, it goes on with the later day rather than serving the one before.
TEST_F(DayChange, AClockSetBackAcrossMidnightKeepsTheLaterDay)
{
    Zone("America/New_York");
    {
        auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-17 09:30:05"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed));
        ASSERT_GE(ports.level1.waitForPrefix("T,20261217 09:30:", 10000), 0);
        feed->stop();
    }
    auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-16 23:59:00"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    Ports ports;
    ASSERT_TRUE(ports.connect(*feed));
    const int first = ports.level1.waitForPrefix("T,", 10000);
    ASSERT_GE(first, 0);
    EXPECT_GE(timeOf(ports.level1.lines[size_t(first)]), "20261217 09:30:") << ports.level1.lines[size_t(first)];
    feed->stop();
}

// A link kept across midnight and on past the next open: every update line of
// the new day carries the new date from the day's first trade on, as the time
// lines do, and the day before's until then, with the exchange's hours and
// with the demo's. The old day's updates came first on the same link, so the
// lines the feed keeps ready for a symbol were made with the old date.
TEST_F(DayChange, UpdatesOfTheNewDayCarryItsDate)
{
    struct Case {
        const char* name;
        QStringList args;
        std::string opened; // a time line of the new day's trading
    };
    const Case cases[] = {
        {"real hours", {"--hours", "real", "--machine-time", "2026-12-16 15:00:00", "--clock-speed", "4000"},
         "20261217 09:31:"},
        {"demo hours", {"--hours", "demo", "--machine-time", "2026-12-16 23:59:50", "--clock-speed", "2"},
         "20261217 10:00:01"},
    };
    Zone("America/New_York");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetRun();
        auto feed = Feed(c.args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed, "Symbol,Most Recent Trade Date,Extended Trade Date,Last Date,Number of Trades Today"));
        FeedClient& l1 = ports.level1;
        ASSERT_GE(waitForTime(l1, c.opened, 60000), 0) << "the new day's trading never came";
        const auto isUpdate = [](const std::string& l) { return startsWith(l, "Q,IBM,"); };
        const int after = l1.waitFor(isUpdate, 10000);
        ASSERT_GE(after, 0);
        l1.scanned = size_t(after) + 1;
        ASSERT_GE(l1.waitFor(isUpdate, 10000), 0) << "no update of the new day";
        // The date of each update line is that of the time lines around it
        // once the day has a trade (the old day had when the link came),
        // the day before's until then.
        std::string day, before; // MM/DD/YYYY of the latest time line, and of the day before it
        int oldDay = 0, newDay = 0, wrong = 0;
        std::string firstWrong;
        for (const std::string& l : l1.lines) {
            if (const std::string t = timeOf(l); !t.empty()) {
                const std::string now = t.substr(4, 2) + "/" + t.substr(6, 2) + "/" + t.substr(0, 4);
                if (!day.empty() && now != day)
                    before = day;
                day = now;
            }
            if (!isUpdate(l) || day.empty())
                continue;
            const std::vector<std::string> f = splitFields(l);
            ASSERT_GE(f.size(), 6u) << l;
            const std::string& dated = before.empty() || f[5] != "0" ? day : before;
            if (f[2] != dated || f[3] != dated || f[4] != dated) {
                if (!wrong++)
                    firstWrong = l + " on " + day;
            }
            (day == "12/16/2026" ? oldDay : newDay) += 1;
        }
        EXPECT_EQ(wrong, 0) << "updates of another date, first " << firstWrong;
        EXPECT_GT(oldDay, 0) << "no update of the old day on the link";
        EXPECT_GT(newDay, 0);
        ExpectTimeGoesOn(l1);
        // A link opened in the new day reads it too.
        Ports morning;
        ASSERT_TRUE(morning.connect(*feed, "Symbol,Most Recent Trade Date,Extended Trade Date,Last Date,Number of Trades Today"));
        const int update = morning.level1.waitFor(isUpdate, 10000);
        ASSERT_GE(update, 0);
        const std::vector<std::string> f = splitFields(morning.level1.lines[size_t(update)]);
        ASSERT_GE(f.size(), 5u);
        EXPECT_EQ(f[2] + f[3] + f[4], "12/17/202612/17/202612/17/2026") << morning.level1.lines[size_t(update)];
        feed->stop();
    }
}

namespace {

// Level-1 quotes of a day of one feed by symbol, its fields from Last on:
// all a client reads of a quote but the times of its bid and ask.
using Quotes = std::map<std::string, std::vector<std::string>>;
constexpr const char* kDayFields = "Symbol,Last,Open,High,Low,Close,Change,Last Time,Most Recent Trade Date,"
                                   "Extended Trade Date,Last Date,Total Volume,Number of Trades Today,Bid,Ask,"
                                   "Bid Size,Ask Size,Percent Change,Extended Trade,Extended Trade Time";
constexpr size_t kDayFieldCount = 19; // after the symbol
// Their places from Last on.
enum DayField : size_t { kLast, kOpen, kHigh, kLow, kClose, kChange, kLastTime, kTradeDate, kExtendedDate, kLastDate,
                         kVolume, kTrades };

// Reads the summary of each symbol as of the day (YYYYMMDD) of the time line
// after it: a day's summaries come just before its first time line. With no
// day given, every summary counts.
Quotes quotesOn(FeedClient& c, const std::vector<std::string>& symbols, const std::string& day = {}, int ms = 30000)
{
    Quotes out, pending;
    QTest::qWaitFor([&] {
        c.pump();
        for (; c.scanned < c.lines.size(); ++c.scanned) {
            const std::string& l = c.lines[c.scanned];
            if (const std::string t = timeOf(l); !t.empty()) {
                if (t.substr(0, 8) == day)
                    for (auto& [symbol, q] : pending)
                        out[symbol] = std::move(q);
                pending.clear();
                continue;
            }
            std::vector<std::string> f = splitFields(l);
            if (f[0] == "P" && f.size() > kDayFieldCount + 1)
                (day.empty() ? out : pending)[f[1]] = std::vector<std::string>(f.begin() + 2, f.begin() + 2 + kDayFieldCount);
        }
        return out.size() == symbols.size();
    }, ms);
    return out;
}

void watchAll(FeedClient& c, const std::vector<std::string>& symbols)
{
    std::string lines = std::string("S,SELECT UPDATE FIELDS,") + kDayFields + "\n";
    for (const std::string& s : symbols)
        lines += 'w' + s + '\n';
    c.send(lines);
}

} // namespace

// Before a day's first trade its quote is the day before's as it ended,
// whether the day came at midnight or by a start: Last is yesterday's close,
// with no change, no open, high or low, at the closing print's time and
// dated that day, for every kind of instrument. A day reached by midnight
// quotes as a start at 02:00 or 09:00 does, on the exchange's hours too.
TEST_F(DayChange, BeforeItsFirstTradeADayQuotesYesterdaysClose)
{
    Zone("America/New_York");
    std::vector<std::string> symbols = {"IBM", "INDU", "IBM--CHX"};
    {
        // A future, a spread, funds of both kinds and an option, as the day lists them.
        const nyro::Universe day(nyro::SessionClock::daysFromCivil(2026, 12, 17), 0);
        for (const nyro::InstrumentKind kind : {nyro::InstrumentKind::Future, nyro::InstrumentKind::Spread,
                                                nyro::InstrumentKind::MutualFund, nyro::InstrumentKind::MoneyMarket})
            for (int i = 0; i < day.size(); ++i)
                if (day.at(i).kind == kind) {
                    symbols.push_back(day.at(i).symbol);
                    break;
                }
    }
    ASSERT_EQ(symbols.size(), 7u);

    Quotes midnight;
    {
        auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-16 23:59:50", "--clock-speed", "2"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient lookup, l1;
        ASSERT_TRUE(lookup.connectTo(feed->lookup));
        lookup.send("CEO,IBM,c,,1,F,0,0.000000,0.000000,\r\n");
        const int end = lookup.waitForLine("!ENDMSG!", 30000);
        ASSERT_GE(end, 1);
        const std::vector<std::string> calls = splitFields(lookup.lines[size_t(end - 1)]);
        ASSERT_GE(calls.size(), 3u);
        symbols.push_back(calls[calls.size() / 2]);
        ASSERT_TRUE(l1.connectTo(feed->level1));
        watchAll(l1, symbols);
        midnight = quotesOn(l1, symbols, "20261217");
        feed->stop();
    }
    ASSERT_EQ(midnight.size(), symbols.size());
    const auto started = [](const QStringList& args, const std::vector<std::string>& list) {
        ForgetRun(); // a fresh start, not one going on with the midnight served
        auto feed = Feed(args);
        Quotes fresh;
        EXPECT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        if (l1.connectTo(feed->level1)) {
            watchAll(l1, list);
            fresh = quotesOn(l1, list);
        }
        feed->stop();
        return fresh;
    };
    const std::vector<std::string> funds = {symbols[5], symbols[6]}; // priced once, all day
    const auto expectYesterdays = [&](const Quotes& quotes, size_t count, const std::string& printed) {
        ASSERT_EQ(quotes.size(), count);
        for (const auto& [symbol, q] : quotes) {
            SCOPED_TRACE(symbol);
            EXPECT_EQ(q[kLast], q[kClose]) << "Last is not yesterday's close";
            EXPECT_EQ(std::stod(q[kChange]), 0.0) << "a change with no trade";
            EXPECT_EQ(q[kLastTime].substr(0, 8), "15:59:59") << "not the closing print's time";
            EXPECT_EQ(q[kTradeDate] + q[kExtendedDate] + q[kLastDate], printed + printed + printed)
                << "not dated by the closing print";
            EXPECT_EQ(q[kVolume] + q[kTrades], "00") << "a volume with no trade";
            if (std::find(funds.begin(), funds.end(), symbol) == funds.end()) {
                EXPECT_EQ(q[kOpen] + q[kHigh] + q[kLow], "") << "an open, high or low before the open";
            }
        }
    };
    expectYesterdays(midnight, symbols.size(), "12/16/2026");
    const struct {
        const char* name;
        QStringList args;
    } starts[] = {
        {"a start at 02:00", {"--start", "2026-12-17 02:00:00", "--manual-clock"}},
        {"a start at 09:00", {"--start", "2026-12-17 09:00:00", "--manual-clock"}},
        {"the exchange's hours at 02:00", {"--hours", "real", "--machine-time", "2026-12-17 02:00:00"}},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(started(s.args, symbols), midnight);
    }
    // A weekend quotes Friday as it ended (the week's future and option expired on it).
    const std::vector<std::string> listed = {"IBM", "INDU", "IBM--CHX", symbols[5], symbols[6]};
    for (const QStringList& args : {QStringList{"--start", "2026-12-19 12:00:00", "--manual-clock"},
                                    QStringList{"--hours", "real", "--machine-time", "2026-12-19 12:00:00"}}) {
        SCOPED_TRACE("Saturday, " + args.join(' ').toStdString());
        expectYesterdays(started(args, listed), listed.size(), "12/18/2026");
    }
}

// A feed killed after a midnight it served and started again before the
// next open goes on with the later day as the feed kept running showed it:
// the same date on the time lines, which do not go back, and the same
// quotes (the day before's close). With the exchange's hours; with the
// hours on auto, a Friday served in its hours turns into a closed Saturday,
// and a weekday into the next weekday's demo.
TEST_F(DayChange, ARestartAfterAMidnightItServedGoesOnWithTheLaterDay)
{
    struct Case {
        const char* name;
        QStringList kept;
        std::string past;  // a time line of the new day the kept feed reached
        QStringList again; // a start some minutes after the kill
        std::string date;  // YYYYMMDD of the new day
        bool still;        // closed: the quotes stand
    };
    const Case cases[] = {
        {"real hours", {"--hours", "real", "--machine-time", "2026-12-16 23:59:50", "--clock-speed", "60"},
         "20261217 00:10:", {"--hours", "real", "--machine-time", "2026-12-17 00:40:00"}, "20261217", true},
        {"auto hours into a weekend", {"--hours", "auto", "--machine-time", "2026-12-18 15:59:58", "--clock-speed", "2000"},
         "20261219 00:", {"--hours", "auto", "--machine-time", "2026-12-19 05:00:00"}, "20261219", true},
        {"auto hours into a demo", {"--hours", "auto", "--machine-time", "2026-12-16 15:59:58", "--clock-speed", "2000"},
         "20261217 10:", {"--hours", "auto", "--machine-time", "2026-12-17 05:00:00"}, "20261217", false},
    };
    Zone("America/New_York");
    const std::vector<std::string> symbols = {"IBM", "INDU", "MSFT"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetRun();
        Quotes kept;
        std::string keptTime;
        {
            auto feed = Feed(c.kept);
            ASSERT_TRUE(feed->start()) << feed->why().toStdString();
            Ports ports;
            ASSERT_TRUE(ports.connect(*feed));
            FeedClient& l1 = ports.level1;
            watchAll(l1, symbols);
            const int past = waitForTime(l1, c.past, 60000);
            ASSERT_GE(past, 0) << "the kept feed never reached " << c.past;
            if (c.still) {
                l1.scanned = 0; // the day's quotes came at its midnight
                kept = quotesOn(l1, symbols, c.date);
                ASSERT_EQ(kept.size(), symbols.size());
            }
            feed->stop();
            ExpectTimeGoesOn(l1);
            for (const std::string& l : l1.lines)
                keptTime = std::max(keptTime, timeOf(l));
        }
        auto feed = Feed(c.again);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed));
        FeedClient& l1 = ports.level1;
        const int first = l1.waitForPrefix("T,", 10000);
        ASSERT_GE(first, 0);
        const std::string again = timeOf(l1.lines[size_t(first)]);
        EXPECT_EQ(again.substr(0, 8), c.past.substr(0, 8)) << "another date than the kept feed's";
        EXPECT_GE(again, keptTime) << "the time went back";
        watchAll(l1, symbols);
        const Quotes quotes = quotesOn(l1, symbols);
        EXPECT_EQ(quotes.size(), symbols.size()) << "no quotes of " << c.date;
        if (c.still) {
            EXPECT_EQ(quotes, kept);
        }
        feed->stop();
    }
}

// At the end of the extended session (20:00) nothing more trades, however
// fast the clock runs: no trade is told twice (a trade's line carries a new
// tick id).
TEST_F(DayChange, NoTradeIsToldAgainAfterTheSessionsEnd)
{
    struct Case {
        const char* speed;
        const char* start;
        std::string past; // a time line well past 20:00
    };
    const Case cases[] = {{"30", "2026-12-16 19:56:00", "20261216 20:02:"}, {"300", "2026-12-16 19:30:00", "20261216 20:15:"}};
    Zone("America/New_York");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ForgetRun();
        auto feed = Feed({"--hours", "real", "--machine-time", c.start, "--clock-speed", c.speed});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed, "Symbol,Message Contents,TickID"));
        FeedClient& l1 = ports.level1;
        ASSERT_GE(waitForTime(l1, c.past, 60000), 0);
        int trades = 0;
        long long lastTick = -1;
        for (const std::string& l : l1.lines) {
            if (!startsWith(l, "Q,IBM,"))
                continue;
            const std::vector<std::string> f = splitFields(l);
            ASSERT_GE(f.size(), 4u) << l;
            if (f[2].empty() || std::string("CEOS").find(f[2][0]) == std::string::npos)
                continue; // no trade
            ++trades;
            EXPECT_GT(std::stoll(f[3]), lastTick) << "a trade told again: " << l;
            lastTick = std::stoll(f[3]);
        }
        EXPECT_GT(trades, 0) << "no extended trade before 20:00 on the link";
        feed->stop();
    }
}

// However fast the clock runs, the closing print reaches a client as a
// trade of its own: a watched symbol's last regular tick of the day is told
// under its id at its price.
TEST_F(DayChange, TheClosingPrintReachesAClientAtAnyClockSpeed)
{
    Zone("America/New_York");
    for (const char* speed : {"1200", "300"}) {
        SCOPED_TRACE(speed);
        ForgetRun();
        auto feed = Feed({"--hours", "real", "--machine-time", "2026-12-16 15:58:00", "--clock-speed", speed});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        Ports ports;
        ASSERT_TRUE(ports.connect(*feed, "Symbol,Message Contents,TickID,Last"));
        FeedClient& l1 = ports.level1;
        const std::vector<std::string> symbols = {"IBM", "MSFT", "INTC"};
        for (const std::string& s : symbols)
            l1.send("w" + s + "\n");
        ASSERT_GE(waitForTime(l1, "20261216 16:06:", 60000), 0);
        FeedClient lookup;
        ASSERT_TRUE(lookup.connectTo(feed->lookup));
        for (const std::string& s : symbols) {
            SCOPED_TRACE(s);
            // The day's closing print: its last regular tick.
            lookup.scanned = lookup.lines.size();
            const size_t from = lookup.lines.size();
            lookup.send("HTD," + s + ",1,,,,1,7\r\n");
            ASSERT_GE(lookup.waitForPrefix("7,!ENDMSG!", 60000), 0);
            std::vector<std::string> close;
            for (size_t i = from; i < lookup.lines.size(); ++i) {
                const std::vector<std::string> f = splitFields(lookup.lines[i]);
                if (f.size() > 8 && f[0] == "7" && (f[8] == "C" || f[8] == "O"))
                    close = f;
            }
            ASSERT_FALSE(close.empty()) << "no regular tick";
            bool told = false;
            for (const std::string& l : l1.lines) {
                if (!startsWith(l, "Q," + s + ","))
                    continue;
                const std::vector<std::string> f = splitFields(l);
                told |= f.size() >= 5 && !f[2].empty() && f[2][0] == 'C' && f[3] == close[7] &&
                        std::stod(f[4]) == std::stod(close[2]);
            }
            EXPECT_TRUE(told) << "the closing print, tick " << close[7] << " at " << close[2] << ", never came";
        }
        feed->stop();
    }
}
