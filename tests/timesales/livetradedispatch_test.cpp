// The one dispatch of live lines that time and sales and the chart share,
// over a stand-in target: the display code of an 'F' line, a trade whose
// time does not read, a refused count in a new bar or day, and the group
// switch's rules.
#include "controls/history/livetradedispatch.h"
#include "controls/history/timewmicroseconds.h"
#include "controls/timesales/engine/tnslog.h"
#include "support/casename.h"
#include "support/livetradelines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;

namespace {

constexpr int64_t kNone = -1;

struct Row {
    sTIME_W_MICROSECONDS timeStamp;
    double open = 0, high = 0, low = 0, close = 0;
    int64_t size = 0, totalVolume = 0, openInterest = 0;
};

// The target of a window: its rows, its settings, what it was told.
struct Target {
    using Bar = Row;
    static constexpr int64_t kNoCount = kNone;
    static constexpr bool kSettlesCountDaily = true;

    bool complete = true;
    int type = kHIX;
    int interval = 60;
    bool exchange = false;
    std::vector<Row> rows;
    std::vector<std::string> ticks; // the time of each tick: "" for none
    int code = 0, skipped = 0;
    bool loading = false; // not complete, its history loading: lines wait in seam
    HistorySeam seam;
    std::string line; // the line dispatched

    bool ExchangeFormat() const { return exchange; }
    void SetDisplayCode(int c) { code = c; }
    bool TakesLive() const { return complete; }
    HistorySeam* Seam() { return loading ? &seam : nullptr; }
    const HistoryMark* Mark() const { return &seam.Mark(); }
    const HistorySeam* Loaded() const { return &seam; }
    HistoryGap* Gap() { return &seam.Gap(); } // never armed: no watch made for a load
    bool Refill(uint64_t) { return false; }
    std::string_view Line() const { return line; }
    bool ShowsTick(const LiveTrade& t) const { return t.IsPrint(); }
    HistoryGroup Group() const { return GroupOfType(type); }
    int RequestType() const { return type; }
    bool ExtendedTrades() const { return false; }
    int Interval() const { return interval; }
    bool LastBar(Bar& bar)
    {
        if (rows.empty())
            return false;
        bar = rows.back();
        return true;
    }
    void SetLastBar(const Bar& bar) { rows.back() = bar; }
    void AppendBar(const Bar& bar) { rows.push_back(bar); }
    void Tick(const LiveTrade& t) { ticks.push_back(t.Timed() ? t.Stamp().Format("%H:%M:%S") : std::string()); }
    void Skip() { ++skipped; }
};

// A minute bar ending at 10:05 on 2024-01-05: 25 to 26, 100 shares.
Row MinuteBar()
{
    Row bar;
    bar.timeStamp.dateTime = OleDateTime(2024, 1, 5, 10, 5, 0);
    bar.open = bar.low = bar.close = 25;
    bar.high = 26;
    bar.size = 100;
    bar.totalVolume = 4000;
    return bar;
}

struct Dispatch : ::testing::Test {
    // A good trade of 01/05/2024 at 10:04:59 (halvtest::GoodTradeFields) with
    // the given fields changed.
    void Line(Target& target, std::initializer_list<std::pair<int, const char*>> fields)
    {
        auto f = halvtest::GoodTradeFields();
        for (const auto& [n, text] : fields)
            f[size_t(n)] = text;
        text = halvtest::TradeLineOf(f);
        SplitHistoryFields(text, split);
        const bool traded = reader.Read(split, trade);
        target.line = text;
        dispatch.Dispatch(target, text[0], split, traded ? &trade : nullptr);
    }
    LiveTradeReader reader{lcTimeSales};
    LiveTradeDispatch dispatch;
    LiveTrade trade;
    std::string text;
    std::vector<std::string_view> split;
};

} // namespace

// An 'F' line's code is the number in field 40 plus 10, or with exchange
// format the number in field 39; text that is not wholly a number ("12abc")
// is none, and the code stays.
TEST_F(Dispatch, DisplayCodeOfAFundamentalsLine)
{
    const struct {
        const char* text;
        bool exchange;
        int code; // 0: refused
    } cases[] = {{"3", false, 13}, {"17", true, 17}, {"12abc", false, 0}, {"12abc", true, 0},
                 {"", false, 0},   {"x", true, 0},   {"2147483647", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.exchange ? " exchange" : ""));
        const int field = c.exchange ? 39 : 40;
        std::string line = "F,IBM";
        for (int n = 2; n <= 40; ++n)
            line += "," + std::string(n == field ? c.text : "2");
        std::vector<std::string_view> f;
        SplitHistoryFields(line, f);
        Target target;
        target.complete = false; // whether complete or not
        target.code = 99;
        target.exchange = c.exchange;
        dispatch.Dispatch(target, 'F', f, nullptr);
        EXPECT_EQ(target.code, c.code ? c.code : 99);
        EXPECT_EQ(target.skipped, c.code ? 0 : 1);
    }
}

// A trade whose time does not read is still a trade: its price and size
// count in the current interval bar, it is handed to the window as a tick
// (which shows it with an empty time or drops it), and no bar is opened at
// a made-up time. Without a bar it has nowhere to go.
TEST_F(Dispatch, ATradeWhoseTimeDoesNotReadCountsInTheCurrentBar)
{
    for (const char* time : halvtest::kUnreadTradeTimes) {
        SCOPED_TRACE(std::string("time \"") + time + "\"");
        Target bars;
        bars.rows = {MinuteBar()};
        Line(bars, {{10, time}, {15, "27.5"}, {3, "40"}, {2, "4100"}});
        Line(bars, {{10, time}, {15, "24.5"}, {3, "2"}, {2, "4102"}});
        ASSERT_EQ(bars.rows.size(), 1u);
        const Row& bar = bars.rows[0];
        EXPECT_EQ(std::make_tuple(bar.open, bar.high, bar.low, bar.close), std::make_tuple(25.0, 27.5, 24.5, 24.5));
        EXPECT_EQ(std::make_tuple(bar.size, bar.totalVolume), std::make_tuple(int64_t{142}, int64_t{4102}));
        EXPECT_EQ(bar.timeStamp.dateTime, OleDateTime(2024, 1, 5, 10, 5, 0));
        EXPECT_EQ(bars.skipped, 0);

        Target empty;
        Line(empty, {{10, time}});
        EXPECT_TRUE(empty.rows.empty());
        EXPECT_EQ(empty.skipped, 1);

        Target ticks;
        ticks.type = kHTX;
        Line(ticks, {{10, time}});
        EXPECT_EQ(ticks.ticks, std::vector<std::string>{""});

        // A day has no time to read.
        Target days;
        days.type = kHDX;
        Row day;
        day.timeStamp.dateTime = OleDateTime(2024, 1, 4, 0, 0, 0);
        days.rows = {day};
        Line(days, {{10, time}});
        ASSERT_EQ(days.rows.size(), 2u);
        EXPECT_EQ(days.rows[1].close, 100.5);
    }
}

// A refused count is no number: a new bar or day has none (the target's
// empty count), never the last one's nor 0; an update leaves the bar's own.
TEST_F(Dispatch, ARefusedCountIsNoneInANewBarAndKeptInAnUpdate)
{
    Target bars;
    bars.rows = {MinuteBar()};
    Line(bars, {{2, "12abc"}, {3, "-5"}});              // 10:04:59: into the 10:05 bar
    Line(bars, {{10, "10:05:30"}, {2, "12abc"}, {3, "x"}}); // a new bar
    ASSERT_EQ(bars.rows.size(), 2u);
    EXPECT_EQ(std::make_tuple(bars.rows[0].size, bars.rows[0].totalVolume), std::make_tuple(int64_t{100}, int64_t{4000}));
    EXPECT_EQ(bars.rows[1].timeStamp.dateTime, OleDateTime(2024, 1, 5, 10, 6, 0));
    EXPECT_EQ(std::make_tuple(bars.rows[1].size, bars.rows[1].totalVolume), std::make_tuple(kNone, kNone));
    // The next good trade brings the bar its counts.
    Line(bars, {{10, "10:05:40"}, {3, "7"}, {2, "4107"}});
    EXPECT_EQ(std::make_tuple(bars.rows[1].size, bars.rows[1].totalVolume), std::make_tuple(int64_t{7}, int64_t{4107}));

    Target days;
    days.type = kHDX;
    Row day;
    day.timeStamp.dateTime = OleDateTime(2024, 1, 4, 0, 0, 0);
    day.totalVolume = 400000;
    day.openInterest = 77;
    days.rows = {day};
    Line(days, {{2, "12abc"}, {11, "-1"}});
    ASSERT_EQ(days.rows.size(), 2u);
    EXPECT_EQ(std::make_tuple(days.rows[1].totalVolume, days.rows[1].openInterest), std::make_tuple(kNone, kNone));
    EXPECT_EQ(std::make_tuple(days.rows[0].totalVolume, days.rows[0].openInterest),
              std::make_tuple(int64_t{400000}, int64_t{77}));
}

// A bar's bound the window lacks (a history value refused, shown empty) is
// the trade's price, in a bar and in a day: NaN is never kept by a max.
TEST_F(Dispatch, ABoundTheBarLacksTakesThePrice)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    Target bars;
    bars.rows = {MinuteBar()};
    bars.rows[0].high = bars.rows[0].low = none;
    bars.rows[0].size = kNone;
    Line(bars, {{15, "25.5"}, {3, "30"}});
    EXPECT_EQ(std::make_tuple(bars.rows[0].high, bars.rows[0].low, bars.rows[0].size),
              std::make_tuple(25.5, 25.5, int64_t{30}));

    Target days;
    days.type = kHDX;
    Row day;
    day.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    day.high = day.low = none;
    days.rows = {day};
    Line(days, {{21, "S"}}); // a settle widens the day
    ASSERT_EQ(days.rows.size(), 1u);
    EXPECT_EQ(std::make_tuple(days.rows[0].high, days.rows[0].low), std::make_tuple(100.5, 100.5));
}

// The group switch: a target that takes no live lines gets nothing; a line
// too short to hold its contents is counted; a summary makes only days, of
// open-ended daily requests; a settle counts in a day where the window says so.
TEST_F(Dispatch, LinesGoByTheRequestsGroup)
{
    Target closed;
    closed.complete = false;
    closed.rows = {MinuteBar()};
    Line(closed, {{15, "30"}});
    EXPECT_EQ(closed.rows[0].close, 25);
    EXPECT_EQ(closed.skipped, 0);

    Target bars;
    bars.rows = {MinuteBar()};
    const std::vector<std::string_view> shortLine = {"Q", "IBM", "5000"};
    dispatch.Dispatch(bars, 'Q', shortLine, nullptr);
    EXPECT_EQ(bars.skipped, 1);
    Line(bars, {{0, "P"}, {15, "30"}});
    EXPECT_EQ(bars.rows[0].close, 25) << "a summary makes no bar";
    Line(bars, {{21, "S"}, {15, "30"}});
    EXPECT_EQ(bars.rows[0].close, 25) << "a settle makes no bar";

    Target weeks;
    weeks.type = kHWX;
    weeks.rows = {MinuteBar()};
    Line(weeks, {{15, "30"}});
    EXPECT_EQ(weeks.rows[0].close, 25);

    Target days;
    days.type = kHDT;
    Row day;
    day.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    days.rows = {day};
    Line(days, {{21, "S"}, {15, "30"}});
    EXPECT_EQ(days.rows.back().close, 30);
    Line(days, {{0, "P"}, {15, "31"}});
    EXPECT_EQ(days.rows.back().close, 30) << "a summary of the same day adds nothing";
    Line(days, {{0, "P"}, {14, "01/08/2024"}, {15, "31"}});
    ASSERT_EQ(days.rows.size(), 2u);
    EXPECT_EQ(days.rows.back().timeStamp.dateTime, OleDateTime(2024, 1, 8, 0, 0, 0));
}

// While its history loads a target holds only the lines it would use, by its
// group's rules (a quote change, a settle in a bar, a summary of no day are
// of no use), and counts every print of an update, used or not.
TEST_F(Dispatch, WhileItsHistoryLoadsATargetHoldsOnlyWhatItUses)
{
    const struct {
        const char* what;
        int type;
        std::initializer_list<std::pair<int, const char*>> fields; // 0 kind, 14 date, 21 contents
        bool held, counted;
    } cases[] = {
        {"a trade, in ticks", kHTX, {}, true, true},
        {"a quote change, in ticks", kHTX, {{21, "ba"}}, false, false},
        {"a trade, in bars", kHIX, {}, true, true},
        {"a quote change, in bars", kHIX, {{21, "b"}}, false, false},
        {"a settle, in bars", kHIX, {{21, "S"}}, false, true},
        {"an extended trade not kept, in bars", kHIX, {{21, "E"}}, false, true},
        {"a summary, in bars", kHIX, {{0, "P"}}, false, false},
        {"a settle, in days", kHDX, {{21, "S"}}, true, true},
        {"a dated summary, in days", kHDT, {{0, "P"}}, true, false},
        {"a summary of no day, in days", kHDT, {{0, "P"}, {14, ""}}, false, false},
        {"a quote change, in days", kHDX, {{21, "a"}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target target;
        target.complete = false;
        target.loading = true;
        target.type = c.type;
        target.rows = {MinuteBar()};
        Line(target, c.fields);
        EXPECT_EQ(target.seam.Size(), c.held ? 1u : 0u);
        EXPECT_EQ(target.seam.Missed(HistoryGroup::Ticks), c.counted ? 1u : 0u);
        EXPECT_EQ(target.rows[0].close, 25) << "nothing is applied while it loads";
        EXPECT_TRUE(target.ticks.empty());
    }
}
