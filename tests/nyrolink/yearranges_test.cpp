// The year's highs and lows of the fundamentals, against the daily bars
// the same feed serves.
#include "support/feedclient.h"
#include "support/qtprint.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/historysource.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/yearranges.h"

#include <QDate>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace nyro;

namespace {

int64_t day(int y, int m, int d) { return SessionClock::daysFromCivil(y, m, d); }

} // namespace

// The 52 weeks begin the day after the same date a year before, so the
// year so far always lies in them; an extreme is dated by the first day
// that reached it.
TEST(YearRangesTest, WindowsAndTheDayAnExtremeWasSet)
{
    const struct {
        int64_t today, first52, firstOfYear;
    } windows[] = {
        {day(2024, 12, 31), day(2024, 1, 1), day(2024, 1, 1)}, // a leap year's last day
        {day(2025, 12, 31), day(2025, 1, 1), day(2025, 1, 1)},
        {day(2024, 2, 29), day(2023, 3, 1), day(2024, 1, 1)},
        {day(2025, 3, 1), day(2024, 3, 2), day(2025, 1, 1)},
        {day(2026, 1, 2), day(2025, 1, 3), day(2026, 1, 1)},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(YearRanges::firstDayOf52Weeks(w.today), w.first52) << w.today;
        EXPECT_EQ(YearRanges::firstDayOfYear(w.today), w.firstOfYear) << w.today;
    }

    const int64_t today = day(2026, 1, 2);
    YearRanges r(today);
    EXPECT_EQ(r.high52, 0); // no bar: nothing to show
    r.take(day(2025, 1, 2), 500, 1);  // a day before the 52 weeks
    r.take(day(2026, 1, 5), 600, 1);  // after today
    r.take(day(2025, 6, 2), 120, 90);
    r.take(day(2025, 3, 3), 120, 95); // the same high, earlier: set then
    r.take(day(2025, 9, 1), 110, 90); // the same low, later: set before
    r.take(day(2026, 1, 2), 101, 99); // today, the year's only bar
    EXPECT_EQ(r.high52, 120);
    EXPECT_EQ(r.high52Day, day(2025, 3, 3));
    EXPECT_EQ(r.low52, 90);
    EXPECT_EQ(r.low52Day, day(2025, 6, 2));
    EXPECT_EQ(r.calHigh, 101);
    EXPECT_EQ(r.calHighDay, today);
    EXPECT_EQ(r.calLow, 99);
    EXPECT_EQ(r.calLowDay, today);

    // The year-end close is the last one dated before the year, taken in
    // any order; the year's own closes and a close of 0 are not it.
    r.takeClose(day(2025, 12, 30), 80);
    r.takeClose(day(2026, 1, 2), 70);
    r.takeClose(day(2025, 12, 31), 0);
    r.takeClose(day(2025, 12, 31), 81);
    r.takeClose(day(2025, 12, 29), 82);
    EXPECT_EQ(r.yearEndClose, 81);
    EXPECT_EQ(r.yearEndDay, day(2025, 12, 31));
}

namespace {

struct Market {
    const char* name;
    const char* start;
    const char* seed;
};

void PrintTo(const Market& m, std::ostream* os) { *os << m.name; }

struct Extremes {
    double high = 0, low = 0;
    QDate highDay, lowDay;
    void take(const QDate& d, double h, double l) // oldest first: an equal one later sets nothing
    {
        if (highDay.isNull() || h > high)
            high = h, highDay = d;
        if (lowDay.isNull() || l < low)
            low = l, lowDay = d;
    }
};

std::vector<std::string> fieldsOf(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return splitFields(line);
}

QStringList feedArgs(const Market& m)
{
    return {"--manual-clock", "--news-interval", "0", "--start", m.start, "--seed", m.seed};
}

std::vector<std::string> equities(FeedService& service, size_t count)
{
    std::vector<std::string> out;
    const Universe& u = service.engine().universe();
    for (int i = 0; i < u.size() && out.size() < count; ++i)
        if (u.at(i).kind == InstrumentKind::Equity && !u.at(i).noRights)
            out.push_back(u.at(i).symbol);
    return out;
}

// The F lines that arrive from line on, by symbol, until there is one of each.
bool fundamentals(FeedClient& c, size_t from, size_t count, std::map<std::string, std::vector<std::string>>& out)
{
    return QTest::qWaitFor([&] {
        c.pump();
        for (size_t i = from; i < c.lines.size(); ++i)
            if (c.lines[i].rfind("F,", 0) == 0) {
                const std::vector<std::string> f = fieldsOf(c.lines[i]);
                out[f[1]] = f;
            }
        return out.size() >= count;
    }, 30000);
}

struct Watched {
    std::vector<std::string> symbols;
    std::string watches; // the lines that watch them
    std::map<std::string, std::vector<std::string>> lines; // F lines, by symbol
};

// The feed's first count equities, watched on l1 until each F line has come.
bool watchEquities(halvtest::TestFeed& feed, FeedClient& l1, size_t count, Watched& out)
{
    out.symbols = equities(feed.service(), count);
    if (out.symbols.size() != count || !l1.connectTo(feed.level1))
        return false;
    for (const std::string& s : out.symbols)
        out.watches += "w" + s + "\n";
    l1.send(out.watches);
    return fundamentals(l1, 0, count, out.lines);
}

// The daily bars of a range, oldest first: date, high, low, open, close, ...
std::vector<std::vector<std::string>> dailyBars(FeedClient& lookup, const std::string& symbol, const QDate& first,
                                                const QDate& last)
{
    static int id = 100;
    const std::string tag = std::to_string(++id);
    const size_t from = lookup.lines.size();
    lookup.send("HDT," + symbol + "," + first.toString("yyyyMMdd").toStdString() + "," +
                last.toString("yyyyMMdd").toStdString() + ",,1," + tag + "\r\n");
    std::vector<std::vector<std::string>> bars;
    if (lookup.waitForPrefix(tag + ",!ENDMSG!", 60000) < 0)
        return bars;
    for (size_t i = from; i < lookup.lines.size(); ++i) {
        std::vector<std::string> f = fieldsOf(lookup.lines[i]);
        if (f[0] == tag && f[1] != "!ENDMSG!")
            bars.push_back({f.begin() + 1, f.end()});
    }
    return bars;
}

QDate barDate(const std::string& text) { return QDate::fromString(QString::fromStdString(text), "yyyy-MM-dd"); }
QDate lineDate(const std::string& text) { return QDate::fromString(QString::fromStdString(text), "MM/dd/yyyy"); }
QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

class YearRangesOverPorts : public testing::TestWithParam<Market> {};

} // namespace

// Thirty equities watched at the open and again after a quarter hour of
// trading: each 52-week and calendar-year high and low their F lines carry
// is that of the daily bars the lookup port serves for the 52 weeks (at the
// open those before today), to the cent and the day, and dated on a trading
// day; a range with no bar yet is left empty.
TEST_P(YearRangesOverPorts, FundamentalsHoldTheExtremesOfTheDailyBars)
{
    const Market m = GetParam();
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess, feedArgs(m));
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient l1;
    Watched w;
    ASSERT_TRUE(watchEquities(feed, l1, 30, w));
    const std::vector<std::string>& symbols = w.symbols;
    const std::string& watches = w.watches;
    std::map<std::string, std::vector<std::string>>& atOpen = w.lines;
    std::map<std::string, std::vector<std::string>> later;
    l1.send("X,STEP,900\n");
    ASSERT_GE(l1.waitForPrefix("X,STEPPED,900,", 60000), 0);
    const size_t after = l1.lines.size();
    l1.send(watches); // a repeated watch brings the snapshot again
    ASSERT_TRUE(fundamentals(l1, after, symbols.size(), later));

    FeedClient lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    const QDate today = QDateTime::fromString(m.start, "yyyy-MM-dd HH:mm:ss").date();
    const QDate first = today.addYears(-1).addDays(1);
    for (const std::string& symbol : symbols) {
        const std::vector<std::vector<std::string>> bars = dailyBars(lookup, symbol, first, today);
        ASSERT_GT(bars.size(), 200u) << symbol;
        ASSERT_EQ(barDate(bars.back()[0]), today) << symbol << ": today traded";
        for (const bool withToday : {false, true}) {
            Extremes weeks, year;
            for (const auto& b : bars) {
                const QDate d = barDate(b[0]);
                if (d == today && !withToday)
                    continue;
                weeks.take(d, std::stod(b[1]), std::stod(b[2]));
                if (d.year() == today.year())
                    year.take(d, std::stod(b[1]), std::stod(b[2]));
            }
            const std::vector<std::string>& line = (withToday ? later : atOpen)[symbol]; // F, then the positions
            const struct {
                const char* what;
                size_t price, date;
                double want;
                QDate wantDay;
            } checks[] = {{"52-week high", 5, 45, weeks.high, weeks.highDay},
                          {"52-week low", 6, 46, weeks.low, weeks.lowDay},
                          {"year's high", 7, 47, year.high, year.highDay},
                          {"year's low", 8, 48, year.low, year.lowDay}};
            for (const auto& c : checks) {
                const std::string where = symbol + ' ' + c.what + (withToday ? " after trading" : " at the open");
                if (c.wantDay.isNull()) {
                    EXPECT_EQ(line[c.price] + line[c.date], "") << where;
                    continue;
                }
                EXPECT_EQ(std::stod(line[c.price]), c.want) << where;
                EXPECT_EQ(iso(lineDate(line[c.date])), iso(c.wantDay)) << where;
                EXPECT_LT(lineDate(line[c.date]).dayOfWeek(), 6) << where << ": a trading day";
            }
        }
    }
}

// Each equity's year-end close on its F line is the close of the last daily
// bar the lookup port serves dated in the previous calendar year, to the cent.
TEST_P(YearRangesOverPorts, YearEndCloseIsTheCloseOfLastYearsLastDailyBar)
{
    const Market m = GetParam();
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess, feedArgs(m));
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient l1;
    Watched w;
    ASSERT_TRUE(watchEquities(feed, l1, 12, w));

    FeedClient lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    const int lastYear = QDateTime::fromString(m.start, "yyyy-MM-dd HH:mm:ss").date().year() - 1;
    for (const std::string& symbol : w.symbols) {
        const auto bars = dailyBars(lookup, symbol, QDate(lastYear, 12, 1), QDate(lastYear, 12, 31));
        ASSERT_FALSE(bars.empty()) << symbol;
        EXPECT_EQ(barDate(bars.back()[0]).year(), lastYear) << symbol;
        EXPECT_EQ(std::stod(w.lines[symbol][49]), std::stod(bars.back()[4]))
            << symbol << ": the close of " << bars.back()[0];
    }
}

// Early in January the calendar year holds a few bars, on its first trading
// day none before today's; on the 31st of December the previous year lies
// before the 52 weeks; another seed is another market with ranges of its own
// history.
INSTANTIATE_TEST_SUITE_P(Markets, YearRangesOverPorts,
                         testing::Values(Market{"FirstDayOfTheYear", "2022-01-03 09:30:00", "1"},
                                         Market{"EarlyJanuary", "2024-01-05 09:30:00", "1"},
                                         Market{"LastDayOfTheYear", "2025-12-31 09:30:00", "1"},
                                         Market{"LateNovember", "2026-11-20 09:30:00", "1"},
                                         Market{"AnotherSeed", "2026-11-20 09:30:00", "7"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A live trade past the 52-week high makes it the new high, dated today, as
// the day's bar on the lookup port has it.
TEST(YearRangesOverPorts, ALiveTradePastTheHighSetsItToday)
{
    const Market m{"", "2026-11-20 09:30:00", "1"};
    const QDate today(2026, 11, 20);
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess, feedArgs(m));
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const std::string layout = "S,SELECT UPDATE FIELDS,Symbol,Close,High\n";
    // Every equity's 52-week high and close, before the open.
    std::vector<std::pair<double, std::string>> nearest;
    std::map<std::string, std::vector<std::string>> before;
    {
        FeedClient all;
        ASSERT_TRUE(all.connectTo(feed.level1));
        const std::vector<std::string> symbols = equities(feed.service(), 100000);
        std::string watches = layout;
        for (const std::string& s : symbols)
            watches += "w" + s + "\n";
        all.send(watches);
        ASSERT_TRUE(fundamentals(all, 0, symbols.size(), before));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            all.pump();
            nearest.clear();
            for (const std::string& line : all.lines)
                if (line.rfind("P,", 0) == 0) {
                    const std::vector<std::string> p = fieldsOf(line);
                    nearest.emplace_back(std::stod(before[p[1]][5]) / std::stod(p[2]), p[1]);
                }
            return nearest.size() == symbols.size();
        }, 30000));
    }
    // The forty that closed nearest under it, traded until one passes it.
    std::sort(nearest.begin(), nearest.end());
    nearest.resize(40);
    std::string watches = layout;
    for (const auto& [ratio, symbol] : nearest)
        watches += "w" + symbol + "\n";
    FeedClient l1;
    ASSERT_TRUE(l1.connectTo(feed.level1));
    l1.send(watches);
    std::string passed;
    std::map<std::string, std::vector<std::string>> after;
    for (int minute = 0; minute < 60 && passed.empty(); ++minute) {
        l1.send("X,STEP,60\n");
        ASSERT_GE(l1.waitForPrefix("X,STEPPED,60,", 30000), 0);
        const size_t from = l1.lines.size();
        l1.scanned = from;
        l1.send(watches); // snapshots: the F line and the P line with the day's high
        after.clear();
        ASSERT_TRUE(fundamentals(l1, from, nearest.size(), after));
        ASSERT_GE(l1.waitFor([&](const std::string& line) {
            if (line.rfind("P,", 0) == 0) {
                const std::vector<std::string> p = fieldsOf(line);
                if (passed.empty() && std::stod(p[3]) > std::stod(before[p[1]][5]))
                    passed = p[1];
            }
            return line.rfind("P," + nearest.back().second + ",", 0) == 0;
        }, 30000), 0);
    }
    ASSERT_FALSE(passed.empty()) << "none passed its 52-week high within the hour";
    EXPECT_LT(lineDate(before[passed][45]), today) << passed << ' ' << before[passed][45];

    FeedClient lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    const auto bars = dailyBars(lookup, passed, today, today);
    ASSERT_EQ(bars.size(), 1u);
    const std::vector<std::string>& line = after[passed];
    EXPECT_EQ(std::stod(line[5]), std::stod(bars[0][1])) << passed << ": today's bar";
    EXPECT_EQ(iso(lineDate(line[45])), iso(today)) << passed;
    EXPECT_EQ(std::stod(line[7]), std::stod(bars[0][1])) << passed << ": the year's high too";
    EXPECT_EQ(iso(lineDate(line[47])), iso(today)) << passed;
}
