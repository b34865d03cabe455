// The chart's request thread without sockets: its writes go to a fake
// sender, and lines are handed to it as its sockets would.
#include "chartlines.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
#include "feedwire/exchangetime.h"
#include "support/casename.h"
#include "support/seamevidencecases.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace halv;
using namespace halv::chart;
using charttest::TradeLine;
using Link = CChartRequestManagerThread::Link;

namespace {

struct ChartThread : ::testing::Test {
    void SetUp() override
    {
        thread.SetSender([this](Link link, std::string_view text) { sent.emplace_back(link, std::string(text)); });
    }
    std::vector<std::string> Sent(Link link) const
    {
        std::vector<std::string> out;
        for (const auto& [l, text] : sent)
            if (l == link)
                out.push_back(text);
        return out;
    }
    // Sends the record's request; returns the id its reply lines carry.
    std::string Send(CChartHistRequest& r)
    {
        thread.SendHistoryRequest(&r);
        const std::string text = Sent(Link::History).back();
        const size_t comma = text.rfind(',');
        return text.substr(comma + 1, text.size() - comma - 2);
    }
    static void Prepare(CChartHistRequest& r, int type, const char* symbol = "IBM", int interval = 300)
    {
        r.SetSymbol(symbol);
        r.SetRequestType(type);
        r.SetInterval(interval);
        r.SetMaxDatapoints(10);
        r.SetDataDirection("1");
    }
    // A record whose history has ended with the given rows.
    std::string Loaded(CChartHistRequest& r, int type, const std::vector<std::string>& rows, int interval = 300)
    {
        Prepare(r, type, "IBM", interval);
        thread.AddRequest(&r);
        const std::string id = Send(r);
        for (const std::string& row : rows)
            thread.OnHistoryLine((id + "," + row).c_str());
        thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
        return id;
    }
    void Live(const TradeLine& line) { thread.OnLevel1Line(line.Text().c_str()); }
    // A five-minute bar load holding one live line at most: the reply's bar,
    // then two trades of it (t, the last) while it loads, past the bound.
    // Returns the reply's id; its end line is the caller's.
    std::string PastTheBound(CChartHistRequest& r, TradeLine& t)
    {
        thread.SetSeamLimit(1);
        Prepare(r, kHIX, "IBM", 300);
        thread.AddRequest(&r);
        const std::string id = Send(r);
        thread.OnHistoryLine((id + ",2024-01-05 10:05:00,100.60,99.90,100.00,100.50,5000,800,").c_str());
        t.time = "10:04:58.000000";
        for (const char* volume : {"5100", "5200"}) {
            t.volume = volume;
            Live(t);
        }
        return id;
    }
    static std::string Stamp(const CChartHistRequest& r, int i)
    {
        return r.GetTime(i).dateTime.Format("%Y-%m-%d %H:%M:%S");
    }

    CChartRequestManagerThread thread;
    std::vector<std::pair<Link, std::string>> sent;
};

} // namespace

TEST_F(ChartThread, EveryRequestHasItsOwnNumberAndOldLinesFindNothing)
{
    CChartHistRequest r;
    Prepare(r, kHIX, "ABC", 60);
    r.SetMaxDatapoints(500);
    const std::string first = Send(r);
    ASSERT_EQ(first[0], '3');
    EXPECT_EQ(Sent(Link::History).back(), "S,SET PROTOCOL,5.2\nHIX,ABC,60,500,1," + first + "\n");
    const std::string second = Send(r);
    EXPECT_NE(first, second);

    // The first reply's rest, its end included, finds nothing.
    thread.OnHistoryLine((first + ",2024-01-05 10:05:00,1,1,1,1,10,10,").c_str());
    thread.OnHistoryLine((first + ",!ENDMSG!,").c_str());
    EXPECT_EQ(r.GetRowCount(), 0);
    EXPECT_FALSE(r.IsComplete());
    EXPECT_EQ(thread.SkippedHistoryLines(), 2u);
    thread.OnHistoryLine((second + ",2024-01-05 10:05:00,1,1,1,1,10,10,").c_str());
    thread.OnHistoryLine((second + ",!ENDMSG!,").c_str());
    EXPECT_EQ(r.GetRowCount(), 1);
    EXPECT_TRUE(r.IsComplete());

    // Removed, the record takes no row of its request.
    const std::string third = Send(r);
    thread.RemoveRequest(&r);
    thread.OnHistoryLine((third + ",2024-01-05 10:10:00,1,1,1,1,10,10,").c_str());
    thread.OnHistoryLine((third + ",!ENDMSG!,").c_str());
    EXPECT_EQ(r.GetRowCount(), 1);
    EXPECT_FALSE(r.IsComplete());
}

// A history line on its own; "@" stands for the live request's id.
namespace {

struct LineKindCase {
    const char* name;
    const char* line;
    int rows;
    bool complete;
    bool skipped;
};

struct ChartThreadLineKinds : ChartThread, ::testing::WithParamInterface<LineKindCase> {};

} // namespace

TEST_P(ChartThreadLineKinds, RowsCompletionAndSkips)
{
    const LineKindCase& c = GetParam();
    CChartHistRequest r;
    Prepare(r, kHIX);
    const std::string id = Send(r);
    std::string line = c.line;
    if (const size_t at = line.find('@'); at != std::string::npos)
        line.replace(at, 1, id);
    thread.OnHistoryLine(line.c_str());
    EXPECT_EQ(r.GetRowCount(), c.rows);
    EXPECT_EQ(r.IsComplete(), c.complete);
    EXPECT_EQ(thread.SkippedHistoryLines(), c.skipped ? 1u : 0u);
    if (c.rows) {
        EXPECT_EQ(r.GetHighAt(0), 2);
        EXPECT_EQ(r.GetCloseAt(0), 1.75);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChartThread, ChartThreadLineKinds,
    ::testing::Values(LineKindCase{"Empty", "", 0, false, false},
                      LineKindCase{"ErrorWithoutId", "E,!NO_DATA!,", 0, false, false},
                      LineKindCase{"SystemLine", "S,SERVER CONNECTED", 0, false, false},
                      LineKindCase{"ErrorReply", "@,E,Invalid symbol,", 0, false, false},
                      LineKindCase{"Notice", "@,!NOTICE!,", 0, false, false},
                      LineKindCase{"UnknownId", "3999999,2024-01-05 10:05:00,1,1,1,1,10,10,", 0, false, true},
                      LineKindCase{"BadId", "x3,2024-01-05 10:05:00,1,1,1,1,10,10,", 0, false, true},
                      LineKindCase{"TooFewFields", "@,2024-01-05 10:05:00,1,1,1,1,10", 0, false, true},
                      LineKindCase{"InvalidDate", "@,2024-02-30 10:05:00,1,1,1,1,10,10,", 0, false, true},
                      LineKindCase{"Data", "@,2024-01-05 10:05:00,2,1,1.5,1.75,10,10,", 1, false, false},
                      LineKindCase{"End", "@,!ENDMSG!,", 0, true, false}),
    halvtest::CaseName());

namespace {

struct TickBasisCase {
    const char* name;
    const char* basis;
    bool extended;
    bool stored;
};

struct ChartThreadTickBasis : ChartThread, ::testing::WithParamInterface<TickBasisCase> {};

} // namespace

TEST_P(ChartThreadTickBasis, TradesAndExtendedTradesOnlyWhenAsked)
{
    const TickBasisCase& c = GetParam();
    CChartHistRequest r;
    Prepare(r, kHTX);
    r.SetEnableExtendedTrades(c.extended);
    const std::string id = Send(r);
    thread.OnHistoryLine(
        (id + ",2024-01-05 10:00:01.000123,25.50,100,7000,25.49,25.51,42," + c.basis + ",7,1,").c_str());
    EXPECT_EQ(r.GetRowCount(), c.stored ? 1 : 0);
    if (c.stored) {
        EXPECT_EQ(r.GetLastAt(0), 25.5);
        EXPECT_EQ(r.GetTotalVolumeAt(0), 7000);
        EXPECT_EQ(r.GetTime(0).microseconds, 123);
    }
}

INSTANTIATE_TEST_SUITE_P(ChartThread, ChartThreadTickBasis,
                         ::testing::Values(TickBasisCase{"Trade", "C", false, true},
                                           TickBasisCase{"BasisENotAsked", "E", false, false},
                                           TickBasisCase{"BasisONotAsked", "O", false, false},
                                           TickBasisCase{"BasisEAsked", "E", true, true},
                                           TickBasisCase{"BasisOAsked", "O", true, true},
                                           TickBasisCase{"BasisSNever", "S", true, false},
                                           TickBasisCase{"NoBasisNever", "", true, false}),
                         halvtest::CaseName());

TEST_F(ChartThread, DisplayCodes)
{
    // From the first price of a reply, when the record's code is 0.
    for (const auto& [price, code] : {std::pair{"123.45", 12}, {"7.1", 11}, {"123", 13}, {"102.125", 13}}) {
        CChartHistRequest r;
        Prepare(r, kHDX);
        r.SetPriceFormatCode(0);
        const std::string id = Send(r);
        thread.OnHistoryLine((id + ",2024-01-05," + price + ",1,1,1,100,0,").c_str());
        EXPECT_EQ(r.GetPriceFormatCode(), code) << price;
    }
    // F lines: decimals in field 40 plus 10, or the exchange's code in field 39;
    // complete or not.
    CChartHistRequest a, b;
    Prepare(a, kHIX);
    Prepare(b, kHIX);
    b.SetUseExchangeFormat(true);
    thread.AddRequest(&a);
    thread.AddRequest(&b);
    std::string f = "F,IBM";
    for (int n = 2; n <= 40; ++n)
        f += "," + std::string(n == 39 ? "17" : n == 40 ? "3" : "x");
    thread.OnLevel1Line(f.c_str());
    EXPECT_EQ(a.GetPriceFormatCode(), 13);
    EXPECT_EQ(b.GetPriceFormatCode(), 17);
    thread.OnLevel1Line("F,IBM,1,2,3"); // too short: nothing
    EXPECT_EQ(a.GetPriceFormatCode(), 13);
    // A code that is not wholly a number ("12abc") is none, as time and
    // sales reads it: the code stays.
    std::string bad = "F,IBM";
    for (int n = 2; n <= 40; ++n)
        bad += "," + std::string(n >= 39 ? "12abc" : "x");
    thread.OnLevel1Line(bad.c_str());
    EXPECT_EQ(a.GetPriceFormatCode(), 13);
    EXPECT_EQ(b.GetPriceFormatCode(), 17);
}

TEST_F(ChartThread, WatchesAreCountedPerRecordAndUnwantedSymbolsUnwatched)
{
    CChartHistRequest first, second;
    Prepare(first, kHIX);
    Prepare(second, kHIX);
    thread.AddRequest(&first);
    thread.AddRequest(&second);
    EXPECT_EQ(thread.WatchCount("IBM"), 2);
    thread.RemoveRequest(&first);
    EXPECT_EQ(thread.WatchCount("IBM"), 1);
    thread.RemoveRequest(&second);
    EXPECT_EQ(thread.WatchCount("IBM"), 0);
    EXPECT_EQ(Sent(Link::Level1), (std::vector<std::string>{"wIBM\r\n", "wIBM\r\n", "rIBM\r\n"}));

    sent.clear();
    TradeLine other;
    other.symbol = "MSFT";
    Live(other);
    thread.OnLevel1Line("T,20240105 10:00:00");
    thread.OnLevel1Line("n,NOPE");
    thread.OnLevel1Line("Q,BAD\rX,1,2");
    EXPECT_EQ(Sent(Link::Level1), (std::vector<std::string>{"rMSFT\r\n"}));

    // A symbol no feed command may carry reaches neither link.
    CChartHistRequest unsafe;
    Prepare(unsafe, kHIX, "IBM\r\nwX");
    thread.AddRequest(&unsafe);
    thread.SendHistoryRequest(&unsafe);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ChartThread, LinesWhileLoadingWaitForEachRecordsHistoryAndJoinAfterIt)
{
    CChartHistRequest a, b;
    Prepare(a, kHTX);
    Prepare(b, kHTX);
    thread.AddRequest(&a);
    thread.AddRequest(&b);
    const std::string idA = Send(a);
    const std::string idB = Send(b);
    TradeLine t;
    int tick = 9000;
    for (const char* price : {"10.00", "11.00", "12.00"}) {
        t.price = price;
        t.tickId = std::to_string(++tick);
        Live(t);
    }
    EXPECT_EQ(a.GetRowCount(), 0);
    // A's history ends with trade 9001: the two after it join, once.
    thread.OnHistoryLine((idA + ",2024-01-05 10:04:58.000000,10.00,100,5000,9.9,10.1,9001,C,7,1,").c_str());
    thread.OnHistoryLine((idA + ",!ENDMSG!,").c_str());
    ASSERT_EQ(a.GetRowCount(), 3);
    EXPECT_EQ(a.GetLastAt(0), 10.0);
    EXPECT_EQ(a.GetLastAt(1), 11.0);
    EXPECT_EQ(a.GetLastAt(2), 12.0);
    EXPECT_EQ(b.GetRowCount(), 0);
    // B's history is empty: all three are after it.
    thread.OnHistoryLine((idB + ",!ENDMSG!,").c_str());
    EXPECT_EQ(b.GetRowCount(), 3);
    EXPECT_EQ(a.GetRowCount(), 3);
}

// The bar of the history's end counts each trade of the load once: those its
// volume holds are not added again.
TEST_F(ChartThread, TheLastBarCountsEachTradeOfTheLoadOnce)
{
    CChartHistRequest r;
    Prepare(r, kHIX, "IBM", 300);
    thread.AddRequest(&r);
    const std::string id = Send(r);
    TradeLine t;
    t.time = "10:04:58.000000";
    for (const char* volume : {"5000", "5100", "5250"}) {
        t.volume = volume;
        t.size = volume == std::string("5250") ? "150" : "100";
        Live(t);
    }
    thread.OnHistoryLine((id + ",2024-01-05 10:05:00,100.60,99.90,100.00,100.50,5000,800,").c_str());
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    ASSERT_EQ(r.GetRowCount(), 1);
    sHIST_ROW bar;
    r.GetRow(0, bar);
    EXPECT_EQ(bar.size, 1050) << "800 in the history, then 100 and 150";
    EXPECT_EQ(bar.totalVolume, 5250);
}

// The level-1 link can lag the history link: a trade that comes only after
// the end line may be one the history holds. Ticks at or before its last row
// are not added again; bars, which carry no tick ids, take theirs from the
// lines held while they loaded that the history holds. A trade whose id does
// not read is added.
TEST_F(ChartThread, TradesAfterTheEndLineThatTheHistoryHoldsAreNotAddedAgain)
{
    CChartHistRequest ticks, bars;
    Loaded(ticks, kHTX, {"2024-01-05 10:04:57.000000,10.00,100,4900,9.9,10.1,9000,C,7,1,",
                         "2024-01-05 10:04:58.000000,11.00,100,5000,9.9,10.1,9001,C,7,1,"});
    ASSERT_TRUE(ticks.IsComplete());
    const struct {
        const char* tickId;
        const char* volume;
        const char* price;
    } lines[] = {{"9000", "4900", "10.00"}, {"9001", "5000", "11.00"}, {"9002", "5100", "12.00"},
                 {"x", "y", "13.00"}};
    TradeLine t;
    t.time = "10:04:59.000000";
    const auto live = [&](const auto& line) {
        t.tickId = line.tickId;
        t.volume = line.volume;
        t.price = line.price;
        Live(t);
    };
    // Trades 9000 and 9001 come while the bars load, and are in their history.
    Prepare(bars, kHIX);
    thread.AddRequest(&bars);
    const std::string id = Send(bars);
    live(lines[0]);
    live(lines[1]);
    thread.OnHistoryLine((id + ",2024-01-05 10:05:00,100.60,99.90,100.00,100.50,5000,800,").c_str());
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    ASSERT_TRUE(bars.IsComplete());
    for (const auto& line : lines)
        live(line);
    ASSERT_EQ(ticks.GetRowCount(), 4);
    EXPECT_EQ(ticks.GetLastAt(2), 12.0);
    EXPECT_EQ(ticks.GetLastAt(3), 13.0);
    ASSERT_EQ(bars.GetRowCount(), 1);
    sHIST_ROW bar;
    bars.GetRow(0, bar);
    EXPECT_EQ(bar.size, 1000) << "800 in the history, then 9002's and the unread one's";
    EXPECT_EQ(bar.close, 13.0);
}

// A feed may leave a trade's tick id empty or send 0 for it, and its day's
// volume may stay, fall or be left out: after a load, none of that is
// evidence that the history holds the trade. Each counts once in the tick
// chart, the minute bar and the day, with extended trades off and on.
TEST_F(ChartThread, TradesTheHistoryCannotBeShownToHoldAreAddedOnce)
{
    for (const halvtest::EvidenceCase& c : halvtest::EvidenceCases())
        for (const bool extended : {false, true})
            for (const int type : {kHTX, kHIX, kHDX}) {
                SCOPED_TRACE(std::string(c.name) + (extended ? " extended " : " ") + std::to_string(type));
                CChartHistRequest r;
                Prepare(r, type, "IBM", 60);
                r.SetEnableExtendedTrades(extended);
                thread.AddRequest(&r);
                const std::string id = Send(r);
                for (const std::string& row : halvtest::EvidenceHistory(id[0]))
                    thread.OnHistoryLine((id + "," + row).c_str());
                thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
                ASSERT_TRUE(r.IsComplete());
                for (const halvtest::EvidenceTrade& t : c.trades)
                    thread.OnLevel1Line(halvtest::EvidenceLine(t, extended ? "E" : "C").c_str());
                sHIST_ROW row;
                const double last = std::stod(c.trades.back().price);
                if (type == kHTX) {
                    ASSERT_EQ(r.GetRowCount(), halvtest::kEvidenceHistoryTicks + int(c.trades.size()));
                    for (size_t i = 0; i < c.trades.size(); ++i)
                        EXPECT_EQ(r.GetLastAt(halvtest::kEvidenceHistoryTicks + int(i)), std::stod(c.trades[i].price))
                            << i;
                } else {
                    ASSERT_EQ(r.GetRowCount(), 1);
                    r.GetRow(0, row);
                    EXPECT_EQ(row.close, last);
                    EXPECT_EQ(row.high, last);
                    EXPECT_EQ(row.totalVolume, c.volume);
                    const int64_t size = halvtest::kEvidenceBarSize
                                         + halvtest::kEvidenceTradeSize * int64_t(c.trades.size());
                    if (type == kHIX) {
                        EXPECT_EQ(row.size, size);
                    }
                }
                thread.RemoveRequest(&r);
            }
}

// Past the bound the record asks its history again and merges the new reply
// after the first one's rows: the bar grown since takes its place.
TEST_F(ChartThread, PastTheBoundTheHistoryIsAskedAgain)
{
    CChartHistRequest r;
    TradeLine t;
    const std::string id = PastTheBound(r, t);
    const size_t sends = Sent(Link::History).size();
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    EXPECT_FALSE(r.IsComplete());
    EXPECT_EQ(thread.HistoriesAskedAgain(), 1u);
    ASSERT_EQ(Sent(Link::History).size(), sends + 1);
    std::string again = Sent(Link::History).back();
    again = again.substr(again.rfind(',') + 1);
    again.pop_back();
    ASSERT_NE(again, id);
    thread.OnHistoryLine((again + ",2024-01-05 10:00:00,100.00,99.00,99.50,99.80,4200,4200,").c_str()); // shown
    thread.OnHistoryLine((again + ",2024-01-05 10:05:00,100.70,99.90,100.00,100.60,5200,1000,").c_str());
    t.volume = "5300";
    Live(t);
    thread.OnHistoryLine((again + ",!ENDMSG!,").c_str());
    ASSERT_TRUE(r.IsComplete());
    ASSERT_EQ(r.GetRowCount(), 1);
    sHIST_ROW bar;
    r.GetRow(0, bar);
    EXPECT_EQ(bar.size, 1100) << "the grown bar, then the trade of the second load";
    EXPECT_EQ(bar.high, 100.7);
}

// A bar reply asked again that begins after the last bar shown (prints on
// their way when it was asked were not counted) is not taken: the history is
// asked again for more, and the reply that reaches back takes the grown bar's place.
TEST_F(ChartThread, ABarReplyAskedAgainThatBeginsAfterTheLastBarShownIsAskedAgain)
{
    CChartHistRequest r;
    TradeLine t;
    const std::string id = PastTheBound(r, t);
    const auto last = [&] {
        std::string again = Sent(Link::History).back();
        again = again.substr(again.rfind(',') + 1);
        again.pop_back();
        return again;
    };
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    ASSERT_EQ(thread.HistoriesAskedAgain(), 1u);
    std::string again = last();
    thread.OnHistoryLine((again + ",2024-01-05 10:10:00,101.00,100.00,100.60,100.90,7000,1800,").c_str());
    thread.OnHistoryLine((again + ",!ENDMSG!,").c_str());
    EXPECT_FALSE(r.IsComplete());
    ASSERT_EQ(thread.HistoriesAskedAgain(), 2u);
    sHIST_ROW bar;
    ASSERT_EQ(r.GetRowCount(), 1) << "nothing of the reply that fell short";
    r.GetRow(0, bar);
    EXPECT_EQ(bar.totalVolume, 5000);
    again = last();
    thread.OnHistoryLine((again + ",2024-01-05 10:05:00,100.70,99.90,100.00,100.60,5200,1000,").c_str());
    thread.OnHistoryLine((again + ",2024-01-05 10:10:00,101.00,100.00,100.60,100.90,7000,1800,").c_str());
    thread.OnHistoryLine((again + ",!ENDMSG!,").c_str());
    ASSERT_TRUE(r.IsComplete());
    ASSERT_EQ(r.GetRowCount(), 2);
    r.GetRow(0, bar);
    EXPECT_EQ(bar.size, 1000) << "the grown bar in its place";
    r.GetRow(1, bar);
    EXPECT_EQ(bar.totalVolume, 7000);
}

// The chart draws prints alone: the quote changes that come while its
// history loads are not held and fill no bound. Past the bound, its request
// asks again for the prints it can have missed, not for every line.
TEST_F(ChartThread, QuoteChangesFillNoSeamAndOnlyPrintsAreAskedAgain)
{
    thread.SetSeamLimit(3);
    const auto load = [&](CChartHistRequest& r, int prints) {
        Prepare(r, kHTX);
        r.SetMaxDatapoints(1000);
        thread.AddRequest(&r);
        const std::string id = Send(r);
        TradeLine t;
        for (int i = 0; i < prints; ++i) {
            t.contents = "ba";
            for (int quote = 0; quote < 200; ++quote)
                Live(t);
            t.contents = "C";
            t.tickId = std::to_string(9001 + i);
            Live(t);
        }
        thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    };
    CChartHistRequest within;
    load(within, 3);
    EXPECT_TRUE(within.IsComplete());
    EXPECT_EQ(thread.HistoriesAskedAgain(), 0u);
    EXPECT_EQ(within.GetRowCount(), 3);

    CChartHistRequest past;
    load(past, 4);
    EXPECT_FALSE(past.IsComplete());
    EXPECT_EQ(thread.HistoriesAskedAgain(), 1u);
    const std::string again = Sent(Link::History).back();
    EXPECT_EQ(again.substr(0, again.rfind(',')), "S,SET PROTOCOL,5.2\nHTX,IBM,1004,1");
}

TEST_F(ChartThread, AReusedRecordTakesNoLiveTradeBetweenItsWatchAndItsHistory)
{
    // The window's one record: the last symbol's history ended, so it was complete.
    CChartHistRequest r;
    Loaded(r, kHTX, {});
    ASSERT_TRUE(r.IsComplete());
    thread.RemoveRequest(&r);
    r.ResetData();
    Prepare(r, kHTX, "MSFT");
    thread.AddRequest(&r);
    EXPECT_FALSE(r.IsComplete()) << "cleared as the watch starts";
    TradeLine t;
    t.symbol = "MSFT";
    Live(t);
    EXPECT_EQ(r.GetRowCount(), 0) << "the trade waits for the history";
    const std::string id = Send(r);
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    EXPECT_EQ(r.GetRowCount(), 1) << "and comes after it";
}

namespace {

struct OpenEndedCase {
    const char* name;
    int type;
    const char* endDate;
    const char* endTime;
    const char* beginFilter;
    const char* endFilter;
    bool open;
};

struct ChartOpenEnded : ::testing::TestWithParam<OpenEndedCase> {};

} // namespace

TEST_P(ChartOpenEnded, ByTypeAndBounds)
{
    const OpenEndedCase& c = GetParam();
    CChartHistRequest r;
    r.SetRequestType(c.type);
    r.SetEndDate(c.endDate);
    r.SetEndTime(c.endTime);
    r.SetBeginFilterTime(c.beginFilter);
    r.SetEndFilterTime(c.endFilter);
    EXPECT_EQ(r.IsOpenEnded(), c.open);
}

INSTANTIATE_TEST_SUITE_P(ChartThread, ChartOpenEnded,
                         ::testing::Values(OpenEndedCase{"HTX", kHTX, "20240105", "", "", "", true},
                                           OpenEndedCase{"HTDWithoutEndFilter", kHTD, "", "", "093000", "", true},
                                           OpenEndedCase{"HTDWithEndFilter", kHTD, "", "", "", "160000", false},
                                           OpenEndedCase{"HTTOpen", kHTT, "", "", "", "", true},
                                           OpenEndedCase{"HTTEndTime", kHTT, "", "120000", "", "", false},
                                           OpenEndedCase{"HIX", kHIX, "20240105", "", "", "", true},
                                           OpenEndedCase{"HIDNoFilters", kHID, "20240105", "120000", "", "", true},
                                           OpenEndedCase{"HIDNoEnd", kHID, "", "", "093000", "160000", true},
                                           OpenEndedCase{"HIDFilterAndEnd", kHID, "20240105", "", "", "160000", false},
                                           OpenEndedCase{"HITOpen", kHIT, "", "", "093000", "160000", true},
                                           OpenEndedCase{"HITEndDate", kHIT, "20240105", "", "", "", false},
                                           OpenEndedCase{"HDX", kHDX, "20240105", "", "", "", true},
                                           OpenEndedCase{"HDTOpen", kHDT, "", "", "", "", true},
                                           OpenEndedCase{"HDTClosed", kHDT, "20240105", "", "", "", false},
                                           OpenEndedCase{"HWX", kHWX, "", "", "", "", false},
                                           OpenEndedCase{"HMX", kHMX, "", "", "", "", false},
                                           OpenEndedCase{"NoRequest", -1, "", "", "", "", false}),
                         halvtest::CaseName());

TEST_F(ChartThread, AClosedRangeTakesNoLiveTrade)
{
    CChartHistRequest closed;
    closed.SetEndDate("20240105");
    Loaded(closed, kHIT, {"2024-01-05 10:05:00,1,1,1,1,10,10,"});
    Live(TradeLine{});
    EXPECT_EQ(closed.GetRowCount(), 1);
    EXPECT_EQ(closed.GetSizeAt(0), 10);
}

TEST_F(ChartThread, IntervalBarsAreStampedWithTheirEnd)
{
    CChartHistRequest r;
    Loaded(r, kHIX, {"2024-01-05 10:05:00,101,99,100,100.5,4000,200,"});
    TradeLine t; // 10:04:59, 100 at 102.00
    t.price = "102.00";
    t.volume = "6000000000"; // past 32 bits
    Live(t);
    ASSERT_EQ(r.GetRowCount(), 1);
    EXPECT_EQ(r.GetHighAt(0), 102);
    EXPECT_EQ(r.GetCloseAt(0), 102);
    EXPECT_EQ(r.GetSizeAt(0), 300);
    EXPECT_EQ(r.GetTotalVolumeAt(0), 6000000000LL);

    t.time = "10:05:00.000000";
    t.price = "98.00";
    Live(t);
    ASSERT_EQ(r.GetRowCount(), 2);
    EXPECT_EQ(Stamp(r, 1), "2024-01-05 10:10:00");
    sHIST_DATA bar;
    r.GetBar(1, bar);
    EXPECT_EQ(bar.open, 98);
    EXPECT_EQ(bar.high, 98);
    EXPECT_EQ(bar.low, 98);
    EXPECT_EQ(bar.close, 98);
    EXPECT_EQ(bar.volume, 100);

    // Bid and ask changes and unkept extended trades are no trades.
    for (const char* contents : {"ba", "E", "O"}) {
        t.contents = contents;
        t.price = "50.00";
        Live(t);
    }
    EXPECT_EQ(r.GetLowAt(1), 98);
}

// A busy symbol's bar holds more than 2,147,483,647 shares: its volume is
// kept whole from the reply, as the bar and the sums read it, and a live
// trade adds to it without wrapping.
TEST_F(ChartThread, BarVolumesPast32BitsAreKeptWhole)
{
    const struct {
        const char* name;
        int type;
        const char* row;
        int64_t volume;
    } cases[] = {
        {"interval bar", kHIX, "2024-01-05 10:05:00,101,99,100,100.5,9000000000,2147483648,", 2147483648LL},
        {"interval bar past 2^32", kHIX, "2024-01-05 10:05:00,101,99,100,100.5,9000000000,5000000000,", 5000000000LL},
        {"daily bar", kHDX, "2024-01-04,101,99,100,100.5,3000000000,77,", 3000000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CChartHistRequest r;
        Loaded(r, c.type, {c.row});
        ASSERT_EQ(r.GetRowCount(), 1);
        const bool days = c.type == kHDX;
        EXPECT_EQ(days ? r.GetTotalVolumeAt(0) : r.GetSizeAt(0), c.volume);
        EXPECT_EQ(r.SumOf(days ? CChartHistRequest::ColTotalVolume : CChartHistRequest::ColSize, 0, 1),
                  double(c.volume));
        if (!days) {
            sHIST_DATA bar;
            r.GetBar(0, bar);
            EXPECT_EQ(bar.volume, c.volume);
        }
    }

    CChartHistRequest r;
    Loaded(r, kHIX, {"2024-01-05 10:05:00,101,99,100,100.5,9000000000,2147483600,"});
    TradeLine t; // 10:04:59, 100 shares; the day's volume grows past the history's
    t.volume = "9000000100";
    Live(t);
    ASSERT_EQ(r.GetRowCount(), 1);
    EXPECT_EQ(r.GetSizeAt(0), 2147483700LL);
}

TEST_F(ChartThread, ABarEndingAtMidnightIsTheNextDaysFirstStamp)
{
    CChartHistRequest r;
    Loaded(r, kHIX, {"2024-01-05 23:00:00,1,1,1,1,10,10,"}, 3600);
    TradeLine t;
    t.time = "23:30:00.000000";
    Live(t);
    ASSERT_EQ(r.GetRowCount(), 2);
    EXPECT_EQ(Stamp(r, 1), "2024-01-06 00:00:00");
    t.time = "23:45:00.000000";
    t.price = "120.00";
    Live(t);
    ASSERT_EQ(r.GetRowCount(), 2);
    EXPECT_EQ(r.GetHighAt(1), 120);
}

TEST_F(ChartThread, DailyBarsAreReplacedOrAppendedAndSummariesOnlyAddLaterDays)
{
    CChartHistRequest r;
    Loaded(r, kHDX, {"2024-01-04,101,99,100,100.5,4000,77,"});
    TradeLine t;
    t.kind = 'P';
    t.date = "01/04/2024";
    Live(t);
    EXPECT_EQ(r.GetCloseAt(0), 100.5); // a summary of the bar's own day
    t.kind = 'Q';
    Live(t); // a trade that day replaces the bar from the line's day values
    ASSERT_EQ(r.GetRowCount(), 1);
    EXPECT_EQ(r.GetCloseAt(0), 100.5);
    EXPECT_EQ(r.GetOpenAt(0), 99.5);
    EXPECT_EQ(r.GetTotalVolumeAt(0), 5000);

    t.date = "01/05/2024";
    t.price = "103.00";
    t.high = t.low = t.open = "0";
    Live(t); // the next day's first trade: a bar of its own, all at the price
    ASSERT_EQ(r.GetRowCount(), 2);
    EXPECT_EQ(Stamp(r, 1), "2024-01-05 00:00:00");
    EXPECT_EQ(r.GetOpenAt(1), 103);
    EXPECT_EQ(r.GetLowAt(1), 103);
    t.price = "104.00";
    t.contents = "E";
    r.SetEnableExtendedTrades(true);
    Live(t); // an extended trade only widens the day
    ASSERT_EQ(r.GetRowCount(), 2);
    EXPECT_EQ(r.GetHighAt(1), 104);
    EXPECT_EQ(r.GetLowAt(1), 103);

    t.kind = 'P';
    t.contents = "C";
    t.date = "01/08/2024";
    Live(t);
    EXPECT_EQ(r.GetRowCount(), 3);
}

TEST_F(ChartThread, ReleasedRecordsAreFreedOnceAndTheirLinesFindNothing)
{
    const int before = CChartHistRequest::Alive();
    auto* loading = new CChartHistRequest;
    Prepare(*loading, kHIX);
    thread.AddRequest(loading);
    const std::string id = Send(*loading);
    thread.OnHistoryLine((id + ",2024-01-05 10:05:00,1,1,1,1,10,10,").c_str());
    thread.RemoveRequest(loading);
    thread.Release(loading);
    EXPECT_EQ(CChartHistRequest::Alive(), before);
    thread.OnHistoryLine((id + ",2024-01-05 10:10:00,1,1,1,1,10,10,").c_str());
    thread.OnHistoryLine((id + ",!ENDMSG!,").c_str());
    EXPECT_EQ(Sent(Link::Level1).back(), "rIBM\r\n");
}

namespace {

// A line with one value no market gives; the rest as TradeLine has them.
struct RefusedValueCase {
    const char* name;
    void (*spoil)(TradeLine&);
    bool taken; // only a refused price costs the trade its place
};

struct ChartThreadRefusedValues : ChartThread, ::testing::WithParamInterface<RefusedValueCase> {};

} // namespace

// A live trade whose price is not wholly a number (or is NaN, an infinity,
// past the bound) changes no tick, bar or day: "12abc" is no trade at 12. A
// value refused elsewhere leaves the trade and its other values: a size adds
// nothing, a day's range is widened by the price. The next good trade is
// taken.
TEST_P(ChartThreadRefusedValues, LeaveTicksBarsAndDaysAsTheyWere)
{
    CChartHistRequest ticks, bars, days;
    Loaded(ticks, kHTX, {"2024-01-05 10:04:58.000000,100.5,100,4900,100.4,100.6,9000,C,"});
    Loaded(bars, kHIX, {"2024-01-05 10:05:00,101,99,100,100.5,4000,200,"});
    Loaded(days, kHDX, {"2024-01-04,101,99,100,100.5,400000,77,"});
    TradeLine t;
    t.price = "100.25";
    GetParam().spoil(t);
    Live(t);
    const bool taken = GetParam().taken;
    EXPECT_EQ(ticks.GetRowCount(), taken ? 2 : 1);
    ASSERT_EQ(bars.GetRowCount(), 1);
    const int64_t size = taken && t.size == "100" ? 300 : 200;
    EXPECT_EQ(std::make_tuple(bars.GetHighAt(0), bars.GetLowAt(0), bars.GetCloseAt(0), bars.GetSizeAt(0)),
              std::make_tuple(101.0, 99.0, taken ? 100.25 : 100.5, size));
    EXPECT_EQ(days.GetRowCount(), taken ? 2 : 1);
    EXPECT_EQ(std::make_tuple(days.GetHighAt(0), days.GetLowAt(0), days.GetCloseAt(0)),
              std::make_tuple(101.0, 99.0, 100.5));
    if (taken) {
        EXPECT_EQ(ticks.GetLastAt(1), 100.25);
        EXPECT_EQ(days.GetCloseAt(1), 100.25);
    }
    EXPECT_EQ(thread.RefusedRows(), 1u); // one line, refused once for all its records

    Live(TradeLine{});
    EXPECT_EQ(ticks.GetRowCount(), taken ? 3 : 2);
    EXPECT_EQ(ticks.GetLastAt(ticks.GetRowCount() - 1), 100.5);
    EXPECT_EQ(bars.GetSizeAt(0), size + 100);
    EXPECT_EQ(days.GetRowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartThreadRefusedValues,
    ::testing::Values(RefusedValueCase{"PriceTrailingText", [](TradeLine& t) { t.price = "12abc"; }, false},
                      RefusedValueCase{"PriceNaN", [](TradeLine& t) { t.price = "nan"; }, false},
                      RefusedValueCase{"PriceInfinity", [](TradeLine& t) { t.price = "inf"; }, false},
                      RefusedValueCase{"PricePastTheBound", [](TradeLine& t) { t.price = "1e308"; }, false},
                      RefusedValueCase{"PriceADate", [](TradeLine& t) { t.price = "12/30/1899"; }, false},
                      RefusedValueCase{"PriceBackHalf", [](TradeLine& t) { t.price = "5\""; }, false},
                      RefusedValueCase{"SizeBelowZero", [](TradeLine& t) { t.size = "-5"; }, true},
                      RefusedValueCase{"SizeInnerBlank", [](TradeLine& t) { t.size = "10 0"; }, true},
                      RefusedValueCase{"VolumeTrailingText", [](TradeLine& t) { t.volume = "12abc"; }, true},
                      RefusedValueCase{"HighTrailingText", [](TradeLine& t) { t.high = "12abc"; }, true},
                      RefusedValueCase{"OpenFrontHalf", [](TradeLine& t) { t.open = "\"1"; }, true},
                      RefusedValueCase{"BidTrailingText", [](TradeLine& t) { t.bid = "12abc"; }, true}),
    halvtest::CaseName());

// History rows are held to the same checks.
TEST_F(ChartThread, HistoryRowsWithValuesNoMarketGivesAreRefused)
{
    CChartHistRequest ticks, bars;
    Loaded(ticks, kHTX,
           {"2024-01-05 10:04:58.000000,100.5,100,4900,100.4,100.6,9000,C,",
            "2024-01-05 10:04:59.000000,12abc,100,4900,100.4,100.6,9001,C,",
            "2024-01-05 10:04:59.000000,100.5,-100,4900,100.4,100.6,9001,C,",
            "2024-01-05 10:04:59.000000,100.5,100,4900,nan,100.6,9001,C,"});
    Loaded(bars, kHIX,
           {"2024-01-05 10:05:00,101,99,100,100.5,4000,200,", "2024-01-05 10:06:00,12abc,99,100,100.5,4000,200,",
            "2024-01-05 10:06:00,101,99,100,100.5,4000,5\",", "2024-01-05 10:06:00,101,99,100,1e308,4000,200,"});
    EXPECT_EQ(ticks.GetRowCount(), 1);
    EXPECT_EQ(bars.GetRowCount(), 1);
    EXPECT_EQ(thread.RefusedRows(), 6u);
    EXPECT_EQ(bars.GetHighAt(0), 101);
}

namespace {

// A trade date as a feed may write it, and the day the trade is kept on.
struct LiveDateCase {
    const char* name;
    const char* date;
    const char* day; // YYYY-MM-DD
};

struct ChartThreadLiveDates : ChartThread, ::testing::WithParamInterface<LiveDateCase> {
    void TearDown() override { ExchangeTime::ForgetFeedTime(); }
};

} // namespace

// Every trade date a feed may write makes a tick, a bar and a day; one that
// does not read (blank) is the session's day by the feed's clock.
TEST_P(ChartThreadLiveDates, MakeTicksBarsAndDays)
{
    const LiveDateCase& c = GetParam();
    thread.OnLevel1Line("T,20261216 14:30:00");
    CChartHistRequest ticks, bars, days;
    Loaded(ticks, kHTX, {"2024-01-05 10:04:58.000000,100.5,100,4900,100.4,100.6,9000,C,"});
    Loaded(bars, kHIX, {"2024-01-05 10:05:00,101,99,100,100.5,4000,200,"}, 60);
    Loaded(days, kHDX, {"2024-01-04,101,99,100,100.5,400000,77,"});
    TradeLine t;
    t.date = c.date;
    t.time = "10:04:59.000250";
    t.price = "102.00";
    Live(t);
    const std::string day = c.day;
    ASSERT_EQ(ticks.GetRowCount(), 2);
    EXPECT_EQ(Stamp(ticks, 1), day + " 10:04:59");
    EXPECT_EQ(ticks.GetTime(1).microseconds, 250);
    EXPECT_EQ(ticks.GetLastAt(1), 102);
    ASSERT_EQ(bars.GetRowCount(), 2);
    EXPECT_EQ(Stamp(bars, 1), day + " 10:05:00");
    EXPECT_EQ(bars.GetCloseAt(1), 102);
    ASSERT_EQ(days.GetRowCount(), 2);
    EXPECT_EQ(Stamp(days, 1), day + " 00:00:00");
    EXPECT_EQ(thread.SkippedLevel1Lines(), 0u);

    // The same day again: the bar of the minute takes the trade.
    t.time = "10:04:59.500000";
    t.price = "103.00";
    Live(t);
    EXPECT_EQ(ticks.GetRowCount(), 3);
    ASSERT_EQ(bars.GetRowCount(), 2);
    EXPECT_EQ(bars.GetHighAt(1), 103);
    EXPECT_EQ(days.GetRowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ChartThreadLiveDates,
                         ::testing::Values(LiveDateCase{"Fixed", "12/15/2026", "2026-12-15"},
                                           LiveDateCase{"TwoDigitYear", "12/16/26", "2026-12-16"},
                                           LiveDateCase{"NoLeadingZeros", "1/5/2026", "2026-01-05"},
                                           LiveDateCase{"Blank", "", "2026-12-16"},
                                           LiveDateCase{"NoDay", "00/00/0000", "2026-12-16"},
                                           LiveDateCase{"NotADate", "2026-12-15", "2026-12-16"}),
                         halvtest::CaseName());

// A summary line names its day by its date: without one it adds no day.
TEST_F(ChartThread, ASummaryWithoutADateAddsNoDay)
{
    CChartHistRequest days;
    Loaded(days, kHDX, {"2024-01-04,101,99,100,100.5,400000,77,"});
    TradeLine t;
    t.kind = 'P';
    t.date = "";
    Live(t);
    EXPECT_EQ(days.GetRowCount(), 1);
    EXPECT_EQ(days.GetCloseAt(0), 100.5);
    t.date = "1/5/24";
    Live(t);
    ASSERT_EQ(days.GetRowCount(), 2);
    EXPECT_EQ(Stamp(days, 1), "2024-01-05 00:00:00");
}

// Tick ids, sizes and open interest past 32 bits are kept whole, from the
// history and from live trades alike.
TEST_F(ChartThread, CountsPast32BitsAreKeptWholeFromHistoryAndLive)
{
    CChartHistRequest ticks, days;
    Loaded(ticks, kHTX, {"2024-01-05 10:04:58.000000,100.5,5000000000,4900,100.4,100.6,5000000001,C,"});
    Loaded(days, kHDX, {"2024-01-04,101,99,100,100.5,400000,5000000002,"});
    ASSERT_EQ(ticks.GetRowCount(), 1);
    ASSERT_EQ(days.GetRowCount(), 1);
    TradeLine t;
    t.size = "5000000003";
    std::string line = t.Text();
    // Tick id (field 17, the history's next) and open interest (field 11) past 32 bits too.
    line.replace(line.find(",9001,"), 6, ",5000000002,");
    line.replace(line.find(",77,"), 4, ",5000000005,");
    thread.OnLevel1Line(line.c_str());
    ASSERT_EQ(ticks.GetRowCount(), 2);
    ASSERT_EQ(days.GetRowCount(), 2);
    sHIST_ROW row;
    ticks.GetRow(0, row);
    EXPECT_EQ(std::make_tuple(row.size, row.tickId), std::make_tuple(int64_t{5000000000}, int64_t{5000000001}));
    ticks.GetRow(1, row);
    EXPECT_EQ(std::make_tuple(row.size, row.tickId), std::make_tuple(int64_t{5000000003}, int64_t{5000000002}));
    days.GetRow(0, row);
    EXPECT_EQ(row.openInterest, 5000000002);
    days.GetRow(1, row);
    EXPECT_EQ(row.openInterest, 5000000005);
    EXPECT_EQ(thread.RefusedRows(), 0u);
}

// The watch began after the history was made: trades 9002 and 9003 are in
// neither. The first live trade past the history's last row shows it; the
// record loads again for them, and every trade is a tick once, in order.
TEST_F(ChartThread, AGapBetweenTheHistoryAndTheWatchIsAskedAgainAndFilled)
{
    CChartHistRequest r;
    Loaded(r, kHTX, {"2024-01-05 10:04:57.000000,10.00,100,4900,9.9,10.1,9000,C,7,1,",
                     "2024-01-05 10:04:58.000000,11.00,100,5000,9.9,10.1,9001,C,7,1,"});
    ASSERT_TRUE(r.IsComplete());
    TradeLine t;
    t.tickId = "9004";
    t.price = "14.00";
    Live(t);
    EXPECT_FALSE(r.IsComplete());
    EXPECT_EQ(thread.HistoryGapsFilled(), 1u);
    std::string again = Sent(Link::History).back();
    again = again.substr(again.rfind(',') + 1);
    again.pop_back();
    t.tickId = "9005";
    t.price = "15.00";
    Live(t); // waits for the reply
    EXPECT_EQ(r.GetRowCount(), 2);
    for (const char* row : {"10:04:58.000000,11.00,100,5000,9.9,10.1,9001", "10:04:58.500000,12.00,100,5100,9.9,10.1,9002",
                            "10:04:58.700000,13.00,100,5200,9.9,10.1,9003", "10:04:59.000000,14.00,100,5300,9.9,10.1,9004"})
        thread.OnHistoryLine((again + ",2024-01-05 " + row + ",C,7,1,").c_str());
    thread.OnHistoryLine((again + ",!ENDMSG!,").c_str());
    ASSERT_TRUE(r.IsComplete());
    ASSERT_EQ(r.GetRowCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.GetLastAt(i), 10.0 + i) << i;
}

// A line of another symbol never enters the record, whatever watch is still
// on its way out.
TEST_F(ChartThread, ALineOfAnotherSymbolNeverEntersTheRecord)
{
    CChartHistRequest r;
    Loaded(r, kHTX, {});
    r.SetSymbol("MSFT"); // its watch of IBM not yet taken off
    Live(TradeLine{});
    EXPECT_EQ(r.GetRowCount(), 0);
}
