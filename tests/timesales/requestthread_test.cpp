#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/history/historyconstants.h"
#include "feedwire/exchangetime.h"
#include "support/casename.h"
#include "support/livetradelines.h"
#include "support/seamevidencecases.h"
#include "tnstestnames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <tuple>

using namespace halv;
using namespace halv::timesales;
using Link = CTNSRequestManagerThread::Link;

namespace {

// A thread that is never started: its lines are fed by hand and its writes
// stay pending.
struct ThreadFixture : ::testing::Test {
    ThreadFixture() { thread.SetNameSource(&names); }

    // Sends the store's request and returns the id the reply lines carry.
    std::string Request(CTNSDataStore& store, int type)
    {
        store.SetRequestType(type);
        thread.SendHistoryRequest(&store);
        const std::vector<std::string> writes = thread.PendingWrites(Link::History);
        if (writes.empty())
            return {};
        std::string line = writes.back();
        line.pop_back(); // LF
        return line.substr(line.rfind(',') + 1);
    }
    void History(const std::string& line) { thread.OnHistoryLine(line.c_str()); }
    void Level1(const std::string& line) { thread.OnLevel1Line(line.c_str()); }

    TestNames names;
    CTNSRequestManagerThread thread;
};

// A level-1 update line of the selected fields; unnamed fields are empty.
std::string Q(char kind, const char* symbol, std::map<int, std::string> fields)
{
    std::string line(1, kind);
    line += ',';
    line += symbol;
    for (int n = 2; n <= 22; ++n) {
        line += ',';
        line += fields[n];
    }
    return line;
}

std::string Trade(const char* symbol, const char* date, const char* time, const char* price, const char* size,
                  const char* contents, const char* volume = "1000")
{
    return Q('Q', symbol, {{2, volume}, {3, size}, {4, "26"}, {5, "25"}, {6, "25.4"}, {7, "25.6"}, {8, "3"},
                           {9, "4"}, {10, time}, {12, "25.1"}, {14, date}, {15, price}, {17, "77"}, {18, "7"},
                           {19, "8"}, {20, "9"}, {21, contents}, {22, "3D1A"}});
}

} // namespace

TEST_F(ThreadFixture, RequestIsOneWriteWithTheProtocolLine)
{
    CTNSDataStore store;
    store.SetSymbol("IBM");
    store.SetMaxDatapoints(5);
    store.SetDataDirection("1");
    store.SetComplete(true);
    const std::string id = Request(store, kHTX);
    EXPECT_FALSE(store.IsComplete());
    ASSERT_EQ(thread.PendingWrites(Link::History),
              std::vector<std::string>{"S,SET PROTOCOL,5.2\nHTX,IBM,5,1," + id + "\n"});
    EXPECT_EQ(id[0], '0');

    // An unsafe symbol never reaches the feed.
    CTNSDataStore bad;
    bad.SetSymbol("IBM\r\nHTX,MSFT");
    Request(bad, kHTX);
    EXPECT_EQ(thread.PendingWrites(Link::History).size(), 1u);
}

TEST_F(ThreadFixture, TickRowsByBasis)
{
    CTNSDataStore store;
    store.SetSymbol("IBM");
    const std::string id = Request(store, kHTX);
    const std::string stamp = ",2024-01-05 10:00:01.000250,";
    History(id + stamp + "25.45,100,1000,25.4,25.5,11,C,7,3D1A,");
    History(id + stamp + "25.45,100,1000,25.4,25.5,12,E,7,1,");
    History(id + stamp + "25.45,100,1000,25.4,25.5,13,O,7,1,");
    History(id + stamp + "25.45,100,1000,25.4,25.5,14,S,7,14,");
    History(id + stamp + "25.45,100,1000,25.4,25.5,15,X,7,1,");
    ASSERT_EQ(store.GetRowCount(), 2); // C and S; E and O need extended trades
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.price, 25.45);
    EXPECT_EQ(r.tickId, 11u);
    EXPECT_EQ(r.marketCenter, "M7");
    EXPECT_EQ(r.tradeConditions, "C26/C61");
    EXPECT_EQ(r.timeStamp.microseconds, 250);
    EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 5, 10, 0, 1));

    store.SetExtendedTrades(true);
    History(id + stamp + "25.45,100,1000,25.4,25.5,16,E,7,1,");
    EXPECT_EQ(store.GetRowCount(), 3);
    EXPECT_FALSE(store.IsComplete());
    History(id + ",E,Invalid symbol,");
    EXPECT_FALSE(store.IsComplete());
    History(id + ",!ENDMSG!,");
    EXPECT_TRUE(store.IsComplete());
    EXPECT_EQ(thread.SkippedHistoryLines(), 0u);
}

TEST_F(ThreadFixture, BarRowsAndTheDisplayCodeOfTheFirstPrice)
{
    CTNSDataStore intervals, days;
    intervals.SetSymbol("IBM");
    days.SetSymbol("IBM");
    intervals.SetPriceDisplayCode(0);
    const std::string i = Request(intervals, kHIX);
    const std::string d = Request(days, kHDX);
    History(i + ",2024-01-05 10:05:00,102.125,101,101.5,102,5000000000,300,");
    History(d + ",2024-01-04,26,25,25.5,25.75,900,42,");
    EXPECT_EQ(intervals.GetPriceDisplayCode(), 13);
    TNS_TRADE_RECORD r;
    intervals.GetRow(0, r);
    EXPECT_EQ(std::tie(r.high, r.low, r.open, r.close), std::make_tuple(102.125, 101.0, 101.5, 102.0));
    EXPECT_EQ(r.totalVolume, 5000000000LL);
    EXPECT_EQ(r.size, 300u);
    EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 5, 10, 5, 0));
    days.GetRow(0, r);
    EXPECT_EQ(r.openInterest, 42);
    EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 4, 0, 0, 0));
}

TEST_F(ThreadFixture, BadLinesAreSkippedAndCounted)
{
    CTNSDataStore store;
    store.SetSymbol("IBM");
    const std::string id = Request(store, kHTX);
    const std::string good = ",2024-01-05 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,";
    const std::string bad[] = {
        id + ",2024-01-05 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7", // short
        id + ",2024-13-05 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,", // month 13
        id + ",2024-02-30 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,", // no such day
        id + ",yesterday,25.45,100,1000,25.4,25.5,11,C,7,1,",
        "0x" + good,
        "0" + good,                                   // type digit without a number
        "099999999999999999999" + good,                // overflows
        "0" + std::to_string(999999) + good,           // no such request
        std::string(70000, '7') + good,
    };
    for (const std::string& line : bad)
        History(line);
    EXPECT_EQ(store.GetRowCount(), 0);
    EXPECT_EQ(thread.SkippedHistoryLines(), std::size(bad));
    History(id + good);
    EXPECT_EQ(store.GetRowCount(), 1);
}

// A value no market gives (NaN, an infinity, 1e308, a size below zero, text
// not wholly a number) is refused and counted alone: its row comes with that
// cell empty. A day before 1900 refuses its row, and a volume past 2^32 is
// kept whole.
TEST_F(ThreadFixture, ValuesNoMarketGivesAreRefusedAlone)
{
    CTNSDataStore ticks, bars;
    ticks.SetSymbol("IBM");
    bars.SetSymbol("IBM");
    const std::string t = Request(ticks, kHTX);
    const std::string b = Request(bars, kHIX);
    const std::string stamp = ",2024-01-05 10:00:01.000250,";
    History(t + stamp + "25.45,100,37969443614,25.4,25.5,11,C,7,1,");
    History(b + ",2024-01-05 10:05:00,102.125,101,101.5,102,37969443614,300,");
    const struct {
        std::string tick, bar;
    } hostile[] = {
        {stamp + "nan,100,1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,nan,101,101.5,102,5000,300,"},
        {stamp + "inf,100,1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,-inf,101.5,102,5000,300,"},
        {stamp + "1e308,100,1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,1e308,102,5000,300,"},
        {stamp + "25.45,-5,1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,102,5000,-300,"},
        {stamp + "25.45,100,-1,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,102,-5000,300,"},
        {stamp + "25.45,100,1000,NaN,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,NaN,5000,300,"},
        {",1899-12-30 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,",
         ",1899-12-30 10:06:00,102,101,101.5,102,5000,300,"},
        // Text not wholly a number: dates, the halves of a quoted "1,5" cut at
        // its comma, numbers with more behind them.
        {stamp + "01/05/2024,100,1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,12/30/1899,101,101.5,102,5000,300,"},
        {stamp + "25.45,5\",1000,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,\"1,101.5,102,5000,300,"},
        {stamp + "25.45,100,12abc,25.4,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,102,5000,5\","},
        {stamp + "25.45,100,1000,25.4 5,25.5,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,102x,5000,300,"},
        {stamp + "25.45,100,1000,25.4,\"1,11,C,7,1,", ",2024-01-05 10:06:00,102,101,101.5,102,1 5,300,"},
        {stamp + "25.45,100,1000,25.4,25.5,00/00/0000,C,7,1,",
         ",2024-01-05 10:06:00,00/00/0000,101,101.5,102,5000,300,"},
    };
    for (const auto& h : hostile) {
        History(t + h.tick);
        History(b + h.bar);
    }
    EXPECT_EQ(thread.RefusedRows(), 2 * std::size(hostile));
    // A day of zeros is no stamp at all.
    History(t + ",0000-00-00 00:00:00.000000,25.45,100,1000,25.4,25.5,11,C,7,1,");
    // Every row but the one before 1900.
    ASSERT_EQ(ticks.GetRowCount(), int(std::size(hostile)));
    ASSERT_EQ(bars.GetRowCount(), int(std::size(hostile)));
    TNS_TRADE_RECORD r;
    ticks.GetRow(0, r);
    EXPECT_EQ(r.price, 25.45);
    EXPECT_EQ(r.totalVolume, 37969443614LL);
    bars.GetRow(0, r);
    EXPECT_EQ(r.totalVolume, 37969443614LL);
    EXPECT_EQ(r.high, 102.125);
    // The refused value is empty, the rest of its row as sent.
    ticks.GetRow(1, r);
    EXPECT_TRUE(std::isnan(r.price));
    EXPECT_EQ(std::tie(r.size, r.totalVolume, r.bid, r.ask), std::make_tuple(int64_t{100}, int64_t{1000}, 25.4, 25.5));
    ticks.GetRow(4, r);
    EXPECT_EQ(std::tie(r.price, r.size), std::make_tuple(25.45, kNoTradeCount));
    bars.GetRow(2, r);
    EXPECT_EQ(std::tie(r.high, r.open, r.totalVolume, r.size), std::make_tuple(102.0, 101.5, int64_t{5000}, int64_t{300}));
    EXPECT_TRUE(std::isnan(r.low));
    // Blanks around a number are no part of it.
    History(t + stamp + " 25.45 ,100 ,1000,25.4,25.5,11,C,7,1,");
    History(b + ",2024-01-05 10:06:00,102, 101,101.5,102,5000,300 ,");
    EXPECT_EQ(ticks.GetRowCount(), int(std::size(hostile)) + 1);
    EXPECT_EQ(bars.GetRowCount(), int(std::size(hostile)) + 1);
    EXPECT_EQ(thread.RefusedRows(), 2 * std::size(hostile));
}

// A bar of more than 2,147,483,647 shares in its period is kept whole.
TEST_F(ThreadFixture, ABarPastTwoBillionSharesIsKeptWhole)
{
    CTNSDataStore bars;
    bars.SetSymbol("IBM");
    const std::string b = Request(bars, kHIX);
    History(b + ",2024-01-05 10:05:00,102.125,101,101.5,102,37969443614,2147483648,");
    History(b + ",2024-01-05 10:06:00,102.125,101,101.5,102,37969443614,37969443614,");
    EXPECT_EQ(thread.RefusedRows(), 0u);
    ASSERT_EQ(bars.GetRowCount(), 2);
    TNS_TRADE_RECORD r;
    bars.GetRow(0, r);
    EXPECT_EQ(r.size, 2147483648);
    bars.GetRow(1, r);
    EXPECT_EQ(r.size, 37969443614);
}

TEST_F(ThreadFixture, ANewRequestDropsTheRestOfTheEarlierReply)
{
    CTNSDataStore store, other;
    store.SetSymbol("IBM");
    other.SetSymbol("IBM");
    const std::string first = Request(store, kHTX);
    const std::string otherId = Request(other, kHTX);
    const std::string second = Request(store, kHTX);
    ASSERT_NE(first, second);
    ASSERT_NE(first, otherId);
    const std::string row = ",2024-01-05 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,";
    History(first + row);
    History(first + ",!ENDMSG!,");
    EXPECT_EQ(store.GetRowCount(), 0);
    EXPECT_FALSE(store.IsComplete());
    History(second + row);
    History(otherId + row);
    EXPECT_EQ(store.GetRowCount(), 1);
    EXPECT_EQ(other.GetRowCount(), 1);
}

TEST_F(ThreadFixture, AStoreLeftByItsWindowIsFreedAtItsEndLine)
{
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    auto* store = new CTNSDataStore;
    store->SetSymbol("IBM");
    const std::string id = Request(*store, kHTX);
    const size_t before = registry.Size();
    registry.Release(store); // still arriving: the thread frees it
    EXPECT_EQ(registry.Size(), before);
    History(id + ",2024-01-05 10:00:01.000250,25.45,100,1000,25.4,25.5,11,C,7,1,"); // ignored
    History(id + ",!ENDMSG!,");
    EXPECT_EQ(registry.Size(), before - 1);
}

TEST(StoreRegistry, OrphansGoWithTheLastThreadAndAtOnceWithoutOne)
{
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    const size_t before = registry.Size();
    auto thread = std::make_unique<CTNSRequestManagerThread>();
    auto* orphan = new CTNSDataStore;
    registry.Register(orphan);
    registry.Release(orphan);
    EXPECT_EQ(registry.Size(), before + 1); // the thread may still get its end line
    thread.reset();
    EXPECT_EQ(registry.Size(), before);

    auto* late = new CTNSDataStore;
    registry.Register(late);
    registry.Release(late); // no thread: nothing would ever free it later
    EXPECT_EQ(registry.Size(), before);
}

TEST(StoreRegistry, WithTwoThreadsAnOrphanGoesWithTheThreadItsRequestWentOutOn)
{
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    const size_t before = registry.Size();
    auto lost = std::make_unique<CTNSRequestManagerThread>();
    auto fresh = std::make_unique<CTNSRequestManagerThread>();
    EXPECT_EQ(registry.Threads(), 2);
    auto* onLost = new CTNSDataStore;
    auto* onFresh = new CTNSDataStore;
    registry.Register(onLost, lost.get());
    registry.Register(onFresh, fresh.get());
    registry.Release(onLost);
    registry.Release(onFresh);
    EXPECT_EQ(registry.Size(), before + 2);
    // The lost thread's end line never comes: its orphan goes with it, though another thread runs.
    lost.reset();
    EXPECT_EQ(registry.Threads(), 1);
    EXPECT_EQ(registry.Size(), before + 1);
    // Released after its thread ended: freed at once.
    auto* late = new CTNSDataStore;
    registry.Register(late, fresh.get());
    fresh.reset();
    EXPECT_EQ(registry.Size(), before + 1); // still owned by its window
    registry.Release(late);
    EXPECT_EQ(registry.Size(), before);
    EXPECT_EQ(registry.Threads(), 0);
}

TEST_F(ThreadFixture, WatchesAndUnwatches)
{
    CTNSDataStore a, b, empty;
    a.SetSymbol("IBM");
    b.SetSymbol("IBM");
    thread.AddRequest(&a);
    thread.AddRequest(&b);
    thread.AddRequest(&empty);
    EXPECT_EQ(thread.WatchCount("IBM"), 2);
    thread.RemoveRequest(&a);
    EXPECT_EQ(thread.PendingWrites(Link::Level1), (std::vector<std::string>{"wIBM\r\n", "wIBM\r\n"}));
    thread.RemoveRequest(&b);
    EXPECT_EQ(thread.WatchCount("IBM"), 0);
    EXPECT_EQ(thread.PendingWrites(Link::Level1).back(), "rIBM\r\n");

    // Lines of symbols nobody watches draw an unwatch, except system, time and news lines.
    const size_t writes = thread.PendingWrites(Link::Level1).size();
    for (const char* line : {"S,KEY,NYRO", "T,20240105 10:00:00", "N,NYRO,1,IBM,", "Q,MS\rFT,1,", "n"})
        Level1(line);
    EXPECT_EQ(thread.PendingWrites(Link::Level1).size(), writes);
    Level1("n,MSFT,");
    EXPECT_EQ(thread.PendingWrites(Link::Level1).back(), "rMSFT\r\n");
}

namespace {

struct LiveFixture : ThreadFixture {
    CTNSDataStore& Store(int type, int interval = 60)
    {
        store.SetSymbol("IBM");
        store.SetInterval(interval);
        thread.AddRequest(&store);
        Request(store, type);
        store.SetComplete(true);
        return store;
    }
    ~LiveFixture() override { thread.RemoveRequest(&store); }
    // A minute bar ending at 10:05 on 2024-01-05, all four prices 25.
    void AppendBar(int64_t size)
    {
        TNS_TRADE_RECORD bar;
        bar.timeStamp.dateTime = OleDateTime(2024, 1, 5, 10, 5, 0);
        bar.open = bar.high = bar.low = bar.close = 25;
        bar.size = size;
        store.AppendRow(bar);
    }
    std::vector<std::string> Stamps()
    {
        std::vector<std::string> out;
        for (int i = 0; i < store.GetRowCount(); ++i) {
            TNS_TRADE_RECORD r;
            store.GetRow(i, r);
            out.push_back(r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S"));
        }
        return out;
    }
    CTNSDataStore store;
};

} // namespace

namespace {

struct LiveTickCase {
    const char* name;
    const char* contents;
    bool extended, quotes;
    bool adds;
    const char* conditions;
};

struct LiveTicks : LiveFixture, ::testing::WithParamInterface<LiveTickCase> {};

} // namespace

TEST_P(LiveTicks, FromTradesAndQuotes)
{
    const LiveTickCase& c = GetParam();
    Store(kHTX);
    store.SetExtendedTrades(c.extended);
    store.SetQuoteUpdates(c.quotes);
    Level1(Trade("IBM", "01/05/2024", "10:00:01.000250", "25.5", "100", c.contents));
    ASSERT_EQ(store.GetRowCount(), c.adds ? 1 : 0);
    if (!c.adds)
        return;
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.tradeConditions, c.conditions);
    EXPECT_EQ(r.info, std::string(1, c.contents[0]));
    const bool quote = c.contents[0] == 'b';
    EXPECT_EQ(r.price, quote ? 0 : 25.5);
    EXPECT_EQ(r.marketCenter, quote ? "M8/M9" : "M7");
    EXPECT_EQ(r.timeStamp.microseconds, 250);
}

INSTANTIATE_TEST_SUITE_P(LiveFixture, LiveTicks,
                         ::testing::Values(LiveTickCase{"Trade", "C", false, false, true, "C26/C61"},
                                           LiveTickCase{"TradeWithQuotes", "Cba", false, false, true, "C26/C61"},
                                           LiveTickCase{"BasisS", "S", false, false, true, "C26/C61"},
                                           LiveTickCase{"BidNotAsked", "b", false, false, false, ""},
                                           LiveTickCase{"BidAsked", "b", false, true, true, "BID"},
                                           LiveTickCase{"BidAndAskAsked", "ba", false, true, true, "BID/ASK"},
                                           LiveTickCase{"ExtendedNotAsked", "E", false, true, false, ""},
                                           LiveTickCase{"ExtendedWithABidAsked", "Eb", false, true, true, "C26/C61"},
                                           LiveTickCase{"BasisOAsked", "O", true, false, true, "C26/C61"},
                                           LiveTickCase{"HighOnly", "h", true, true, false, ""}),
                         halvtest::CaseName());

TEST_F(LiveFixture, TicksWaitForTheHistorysEndAndATradeWithoutATimeIsARow)
{
    Store(kHTX);
    // Before the history's end line nothing is added: the line waits for it.
    store.SetComplete(false);
    Level1(Trade("IBM", "01/05/2024", "10:00:01.000250", "25.5", "100", "C"));
    store.SetComplete(true);
    EXPECT_EQ(store.GetRowCount(), 0);
    // A trade time that does not read is a row of its day without a time,
    // as a refused price is a row without a price.
    const char* times[] = {"10.00", "", "25:00", "24:00:00", "12abc"};
    for (const char* time : times)
        Level1(Trade("IBM", "01/05/2024", time, "25.5", "100", "C"));
    ASSERT_EQ(store.GetRowCount(), int(std::size(times)));
    for (int i = 0; i < store.GetRowCount(); ++i) {
        TNS_TRADE_RECORD r;
        store.GetRow(i, r);
        EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 5, 0, 0, 0)) << times[i];
        EXPECT_EQ(r.timeStamp.microseconds, kNoTradeTime) << times[i];
        EXPECT_EQ(std::tie(r.price, r.size), std::make_tuple(25.5, int64_t{100})) << times[i];
    }
    EXPECT_EQ(thread.SkippedLevel1Lines(), 0u);
}

// A live trade's value no market gives is refused alone: the trade is shown
// with that cell empty, its price too (as a history row shows it).
TEST_F(LiveFixture, LiveValuesNoMarketGivesAreRefusedAlone)
{
    Store(kHTX);
    Level1(Trade("IBM", "01/05/2024", "10:00:01.000250", "25.5", "100", "C", "37969443614"));
    ASSERT_EQ(store.GetRowCount(), 1);
    for (const char* price : {"nan", "inf", "-inf", "1e308"})
        Level1(Trade("IBM", "01/05/2024", "10:00:02.000000", price, "100", "C"));
    for (const char* size : {"-5", "nan", "1e308"})
        Level1(Trade("IBM", "01/05/2024", "10:00:02.000000", "25.5", size, "C"));
    Level1(Trade("IBM", "01/05/2024", "10:00:02.000000", "25.5", "100", "C", "-1"));
    EXPECT_EQ(thread.RefusedRows(), 8u);
    ASSERT_EQ(store.GetRowCount(), 9);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.totalVolume, 37969443614LL);
    EXPECT_EQ(r.price, 25.5);
    for (int i = 1; i <= 4; ++i) {
        store.GetRow(i, r);
        EXPECT_TRUE(std::isnan(r.price)) << "row " << i;
        EXPECT_EQ(std::tie(r.size, r.totalVolume, r.bid), std::make_tuple(int64_t{100}, int64_t{1000}, 25.4));
        EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 5, 10, 0, 2));
    }
    store.GetRow(5, r);
    EXPECT_EQ(std::tie(r.price, r.size, r.totalVolume, r.bid, r.bidSize),
              std::make_tuple(25.5, kNoTradeCount, int64_t{1000}, 25.4, int64_t{3}));
    store.GetRow(8, r);
    EXPECT_EQ(std::tie(r.price, r.size, r.totalVolume), std::make_tuple(25.5, int64_t{100}, kNoTradeCount));
    // The next good trade is taken.
    Level1(Trade("IBM", "01/05/2024", "10:00:03.000000", "25.75", "200", "C", "37969443814"));
    EXPECT_EQ(store.GetRowCount(), 10);
}

namespace {

// A trade date as a feed may write it, and the day the trade is kept on.
struct LiveDateCase {
    const char* name;
    const char* date;
    const char* day; // YYYY-MM-DD
};

struct LiveDates : LiveFixture, ::testing::WithParamInterface<LiveDateCase> {
    ~LiveDates() override { ExchangeTime::ForgetFeedTime(); }
};

} // namespace

// Every trade date a feed may write makes a row, a bar and a day; one that
// does not read (blank, no day, a day before 1900) is the session's day by
// the feed's clock, and the trade is kept.
TEST_P(LiveDates, MakeRowsBarsAndDays)
{
    const LiveDateCase& c = GetParam();
    Level1("T,20261216 14:30:00");
    const std::string day = c.day;
    const auto trade = [&](const char* price) {
        return Trade("IBM", c.date, "10:04:59.000250", price, "100", "C");
    };
    {
        Store(kHTX);
        Level1(trade("25.5"));
        ASSERT_EQ(store.GetRowCount(), 1);
        TNS_TRADE_RECORD r;
        store.GetRow(0, r);
        EXPECT_EQ(r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S"), day + " 10:04:59");
        EXPECT_EQ(r.timeStamp.microseconds, 250);
        EXPECT_EQ(r.price, 25.5);
    }
    thread.RemoveRequest(&store);
    store.ResetData();
    {
        Store(kHIX);
        AppendBar(100); // 2024-01-05 10:05:00
        Level1(trade("26"));
        Level1(trade("27"));
        EXPECT_EQ(Stamps(), (std::vector<std::string>{"2024-01-05 10:05:00", day + " 10:05:00"}));
        TNS_TRADE_RECORD r;
        store.GetRow(1, r);
        EXPECT_EQ(std::tie(r.open, r.high, r.close, r.size), std::make_tuple(26.0, 27.0, 27.0, 200u));
    }
    thread.RemoveRequest(&store);
    store.ResetData();
    {
        Store(kHDX);
        TNS_TRADE_RECORD bar;
        bar.timeStamp.dateTime = OleDateTime(2024, 1, 4, 0, 0, 0);
        store.AppendRow(bar);
        Level1(trade("28"));
        EXPECT_EQ(Stamps(), (std::vector<std::string>{"2024-01-04 00:00:00", day + " 00:00:00"}));
    }
    EXPECT_EQ(thread.SkippedLevel1Lines(), 0u);
    EXPECT_EQ(thread.RefusedRows(), 0u);
}

// A summary line names its day by its date: without one it adds no day.
TEST_F(LiveFixture, ASummaryWithoutADateAddsNoDay)
{
    Store(kHDX);
    TNS_TRADE_RECORD bar;
    bar.timeStamp.dateTime = OleDateTime(2024, 1, 4, 0, 0, 0);
    store.AppendRow(bar);
    std::string summary = Trade("IBM", "", "16:00:00.000000", "25.7", "100", "C");
    summary[0] = 'P';
    Level1(summary);
    EXPECT_EQ(Stamps(), std::vector<std::string>{"2024-01-04 00:00:00"});
    summary = Trade("IBM", "1/5/24", "16:00:00.000000", "25.7", "100", "C");
    summary[0] = 'P';
    Level1(summary);
    EXPECT_EQ(Stamps(), (std::vector<std::string>{"2024-01-04 00:00:00", "2024-01-05 00:00:00"}));
}

INSTANTIATE_TEST_SUITE_P(Table, LiveDates,
                         ::testing::Values(LiveDateCase{"Fixed", "12/15/2026", "2026-12-15"},
                                           LiveDateCase{"TwoDigitYear", "12/16/26", "2026-12-16"},
                                           LiveDateCase{"NoLeadingZeros", "1/5/2026", "2026-01-05"},
                                           LiveDateCase{"Blank", "", "2026-12-16"},
                                           LiveDateCase{"NoDay", "00/00/0000", "2026-12-16"},
                                           LiveDateCase{"Before1900", "01/01/1899", "2026-12-16"},
                                           LiveDateCase{"NotADate", "2026-12-15", "2026-12-16"}),
                         halvtest::CaseName());

namespace {

struct CountCase {
    const char* name;
    const char* text;
    bool shown;
    uint64_t value;
};

struct LiveCounts : LiveFixture, ::testing::WithParamInterface<CountCase> {};

} // namespace

// Sizes, volumes and tick ids are whole 64-bit counts: 2^31 and past it are
// shown as sent, 2^63 and past it refused alone.
TEST_P(LiveCounts, AreShownUpTo2To63Less1)
{
    const CountCase& c = GetParam();
    Store(kHTX);
    Level1(Q('Q', "IBM", {{2, c.text}, {3, c.text}, {6, "25.4"}, {7, "25.6"}, {8, c.text}, {9, c.text},
                          {10, "10:00:01.000000"}, {14, "01/05/2024"}, {15, "25.5"}, {17, c.text}, {21, "C"}}));
    ASSERT_EQ(store.GetRowCount(), 1);
    EXPECT_EQ(thread.RefusedRows(), c.shown ? 0u : 1u);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.price, 25.5);
    EXPECT_EQ(r.bid, 25.4);
    const int64_t count = c.shown ? int64_t(c.value) : kNoTradeCount;
    EXPECT_EQ(std::tie(r.size, r.totalVolume, r.bidSize, r.askSize), std::tie(count, count, count, count));
    EXPECT_EQ(r.tickId, c.shown ? c.value : kNoTickId);
}

INSTANTIATE_TEST_SUITE_P(
    LiveFixture, LiveCounts,
    ::testing::Values(CountCase{"Int32Max", "2147483647", true, 2147483647u},
                      CountCase{"TwoTo31", "2147483648", true, 2147483648u},
                      CountCase{"TwoTo32", "4294967296", true, 4294967296u},
                      CountCase{"TwoE18", "2000000000000000000", true, 2000000000000000000u},
                      CountCase{"Int64Max", "9223372036854775807", true, 9223372036854775807u},
                      CountCase{"MinusZero", "-0", true, 0}, CountCase{"Decimal", "300.75", true, 300},
                      CountCase{"TwoTo63", "9223372036854775808", false, 0},
                      CountCase{"OneE20", "100000000000000000000", false, 0},
                      CountCase{"Text", "12abc", false, 0}),
    halvtest::CaseName());

TEST_F(LiveFixture, MinuteBarsUpdateAndRollOnTheirEnd)
{
    Store(kHIX);
    AppendBar(100);
    Level1(Trade("IBM", "01/05/2024", "10:04:59.000000", "26", "50", "C", "4294967396"));
    ASSERT_EQ(Stamps(), std::vector<std::string>{"2024-01-05 10:05:00"});
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(std::tie(r.open, r.high, r.low, r.close), std::make_tuple(25.0, 26.0, 25.0, 26.0));
    EXPECT_EQ(r.size, 150u);
    EXPECT_EQ(r.totalVolume, 4294967396LL); // past 32 bits
    Level1(Trade("IBM", "01/05/2024", "10:05:00.000000", "24", "10", "C"));
    EXPECT_EQ(Stamps(), (std::vector<std::string>{"2024-01-05 10:05:00", "2024-01-05 10:06:00"}));
    store.GetRow(1, r);
    EXPECT_EQ(std::tie(r.open, r.close, r.size), std::make_tuple(24.0, 24.0, 10u));

    // The last bar of the day is stamped midnight of the next day.
    Level1(Trade("IBM", "01/05/2024", "23:59:30.000000", "27", "5", "C"));
    Level1(Trade("IBM", "01/05/2024", "23:59:45.000000", "28", "5", "C"));
    EXPECT_EQ(Stamps().back(), "2024-01-06 00:00:00");
    EXPECT_EQ(store.GetRowCount(), 3);
    store.GetRow(2, r);
    EXPECT_EQ(std::tie(r.open, r.high, r.close, r.size), std::make_tuple(27.0, 28.0, 28.0, 10u));
    // Settles and quotes do not make bars.
    Level1(Trade("IBM", "01/06/2024", "09:30:00.000000", "28", "5", "S"));
    Level1(Trade("IBM", "01/06/2024", "09:30:00.000000", "28", "5", "ba"));
    EXPECT_EQ(store.GetRowCount(), 3);
}

// Live trades add to a bar past 2^32 shares without wrapping; a trade whose
// size is not wholly a number adds its price alone, one whose price is not
// changes nothing.
TEST_F(LiveFixture, LiveTradesAddToABarPast32Bits)
{
    Store(kHIX);
    AppendBar(4294967000);
    Level1(Trade("IBM", "01/05/2024", "10:04:59.000000", "26", "1000", "C"));
    for (const char* size : {"5\"", "\"1", "10 0", "01/05/2024"})
        Level1(Trade("IBM", "01/05/2024", "10:04:59.000000", "26", size, "C"));
    for (const char* price : {"5\"", "\"1", "26x", "12/30/1899"})
        Level1(Trade("IBM", "01/05/2024", "10:04:59.000000", price, "10", "C"));
    EXPECT_EQ(thread.RefusedRows(), 8u);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(r.size, 4294968000);
    EXPECT_EQ(std::tie(r.high, r.low, r.close), std::make_tuple(26.0, 25.0, 26.0));
}

TEST_F(LiveFixture, AnEmptyIntervalStoreStartsItsFirstBar)
{
    Store(kHIX, 300);
    Level1(Trade("IBM", "01/05/2024", "10:01:00.000000", "26", "50", "C"));
    EXPECT_EQ(Stamps(), std::vector<std::string>{"2024-01-05 10:05:00"});
}

TEST_F(LiveFixture, DailyBarsFromQAndP)
{
    Store(kHDX);
    TNS_TRADE_RECORD bar;
    bar.timeStamp.dateTime = OleDateTime(2024, 1, 5, 0, 0, 0);
    bar.open = bar.high = bar.low = bar.close = 25;
    store.AppendRow(bar);
    Level1(Trade("IBM", "01/05/2024", "10:00:00.000000", "25.5", "100", "C"));
    ASSERT_EQ(store.GetRowCount(), 1);
    TNS_TRADE_RECORD r;
    store.GetRow(0, r);
    EXPECT_EQ(std::tie(r.open, r.high, r.low, r.close), std::make_tuple(25.1, 26.0, 25.0, 25.5));
    EXPECT_EQ(r.totalVolume, 1000);

    std::string summary = Trade("IBM", "01/05/2024", "16:00:00.000000", "25.7", "100", "C");
    summary[0] = 'P';
    Level1(summary);
    EXPECT_EQ(store.GetRowCount(), 1); // a summary of the same day adds nothing
    Level1(Trade("IBM", "01/08/2024", "09:30:00.000000", "24", "100", "C"));
    ASSERT_EQ(store.GetRowCount(), 2);
    store.GetRow(1, r);
    EXPECT_EQ(r.timeStamp.dateTime, OleDateTime(2024, 1, 8, 0, 0, 0));
    EXPECT_EQ(r.close, 24);
}

TEST_F(LiveFixture, FundamentalsSetTheDisplayCodeEvenBeforeTheEnd)
{
    Store(kHTX);
    store.SetComplete(false);
    std::string f = "F,IBM";
    for (int n = 2; n <= 41; ++n)
        f += "," + std::to_string(n == 39 ? 3 : n == 40 ? 2 : 0);
    Level1(f);
    EXPECT_EQ(store.GetPriceDisplayCode(), 12);
    store.SetExchangeFormat(true);
    Level1(f);
    EXPECT_EQ(store.GetPriceDisplayCode(), 3);
}

TEST_F(LiveFixture, ClosedRangesTakeNoLiveRows)
{
    Store(kHTT);
    store.SetEndDate("20240105");
    Level1(Trade("IBM", "01/05/2024", "10:00:01.000000", "25.5", "100", "C"));
    EXPECT_EQ(store.GetRowCount(), 0);
}

namespace {

// A store watched and asked for, whose history and live lines the test hands in.
struct SeamFixture : ThreadFixture {
    void Watch(int type, int interval = 60)
    {
        store.SetSymbol("IBM");
        store.SetInterval(interval);
        store.SetExtendedTrades(true);
        thread.AddRequest(&store);
        id = Request(store, type);
    }
    ~SeamFixture() override { thread.RemoveRequest(&store); }
    // A trade of 01/05/2024 with its tick id and the day's volume.
    void LiveTick(int tickId, int volume, const char* contents = "C", const char* date = "01/05/2024")
    {
        const std::string v = std::to_string(volume), t = std::to_string(tickId);
        Level1(Q('Q', "IBM", {{2, v}, {3, "100"}, {10, "10:00:05.000000"}, {14, date}, {15, "25.5"}, {17, t},
                              {18, "7"}, {21, contents}}));
    }
    void HistoryTick(int tickId, int volume)
    {
        History(id + ",2024-01-05 10:00:01.000250,25.45,100," + std::to_string(volume) + ",25.4,25.5,"
                + std::to_string(tickId) + ",C,7,1,");
    }
    std::vector<uint64_t> TickIds()
    {
        std::vector<uint64_t> out;
        for (int i = 0; i < store.GetRowCount(); ++i) {
            TNS_TRADE_RECORD r;
            store.GetRow(i, r);
            out.push_back(r.tickId);
        }
        return out;
    }
    CTNSDataStore store;
    std::string id;
};

} // namespace

// Trades that come while the history loads wait for its end line; then those
// after its last row are shown, once each, in the order they came, and a
// quote change after the last trade with them.
TEST_F(SeamFixture, LinesThatComeWhileTheHistoryLoadsJoinItAfterItsLastRow)
{
    Watch(kHTX);
    store.SetQuoteUpdates(true);
    LiveTick(76, 900);  // printed before the request was answered: in the history
    LiveTick(77, 1000);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    LiveTick(77, 1000, "b"); // the quote after trade 77
    LiveTick(78, 1100);
    LiveTick(79, 1200);
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77}));
    History(id + ",!ENDMSG!,");
    EXPECT_TRUE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 77, 78, 79}));
    TNS_TRADE_RECORD quote;
    store.GetRow(2, quote);
    EXPECT_EQ(quote.tradeConditions, "BID");
    LiveTick(80, 1300);
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 77, 78, 79, 80}));
    // A store asked again holds afresh, and a new day's ids start again.
    id = Request(store, kHTX);
    LiveTick(1, 100, "C", "01/08/2024");
    History(id + ",!ENDMSG!,");
    EXPECT_EQ(TickIds().back(), 1u);
    EXPECT_EQ(thread.HistoriesAskedAgain(), 0u);
}

// Past the bound the store cannot know what it missed: it stays loading and
// asks its history again; the new reply's rows join after the first one's,
// and nothing is shown twice or left out.
TEST_F(SeamFixture, PastTheBoundTheHistoryIsAskedAgainAndMerged)
{
    thread.SetSeamLimit(2);
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    LiveTick(78, 1100);
    LiveTick(79, 1200);
    LiveTick(80, 1300); // one past the bound
    const size_t writes = thread.PendingWrites(Link::History).size();
    History(id + ",!ENDMSG!,");
    EXPECT_FALSE(store.IsComplete()) << "still loading: its history is asked again";
    EXPECT_EQ(thread.HistoriesAskedAgain(), 1u);
    const std::vector<std::string> sent = thread.PendingWrites(Link::History);
    ASSERT_EQ(sent.size(), writes + 1);
    std::string again = sent.back();
    again.pop_back();
    again = again.substr(again.rfind(',') + 1);
    EXPECT_NE(again, id);
    // The first reply's late lines reach nothing; the new one holds 76-80.
    HistoryTick(81, 1400);
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77}));
    id = again;
    LiveTick(81, 1400);
    for (int tick = 76; tick <= 80; ++tick)
        HistoryTick(tick, 800 + 100 * tick);
    History(id + ",!ENDMSG!,");
    EXPECT_TRUE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 78, 79, 80, 81}));
}

// Bars: a trade the history's last bar holds (by the day's volume) is not
// counted in it again; the ones after it are, each once.
TEST_F(SeamFixture, BarsCountEachTradeOfTheLoadOnce)
{
    Watch(kHIX);
    History(id + ",2024-01-05 10:01:00,25.6,25.4,25.5,25.5,1000,300,");
    LiveTick(0, 1000); // the bar's own last trade
    LiveTick(0, 1100);
    LiveTick(0, 1200);
    History(id + ",!ENDMSG!,");
    ASSERT_EQ(store.GetRowCount(), 1);
    TNS_TRADE_RECORD bar;
    store.GetRow(0, bar);
    // The live trades at 10:00:05 fall in the bar ending 10:01.
    EXPECT_EQ(bar.size, 500);
    EXPECT_EQ(bar.totalVolume, 1200);
}

// The level-1 link can lag the history link: a trade that comes only after
// the end line may be one the history holds. Those at or before its last row
// are not shown again; those after it are, as is one whose id (ticks) or day
// volume (bars) does not read, and a new day's, whose ids start again.
TEST_F(SeamFixture, TradesAfterTheEndLineThatTheHistoryHoldsAreNotShownAgain)
{
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    LiveTick(76, 900);
    LiveTick(77, 1000);
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77})) << "already in the history";
    LiveTick(78, 1100);
    Level1(Q('Q', "IBM", {{2, "1200"}, {3, "100"}, {10, "10:00:06.000000"}, {14, "01/05/2024"}, {15, "25.5"},
                          {17, "7x"}, {18, "7"}, {21, "C"}}));
    LiveTick(1, 100, "C", "01/08/2024");
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 78, kNoTickId, 1}));

    // Bars carry no tick ids: the lines held while they loaded that the
    // history holds (by the day's volume) lend theirs, and a held line sent
    // again is no new trade. A trade after them counts, whatever its volume.
    CTNSDataStore bars;
    bars.SetSymbol("IBM");
    bars.SetInterval(60);
    thread.AddRequest(&bars);
    const std::string barId = Request(bars, kHIX);
    const auto barTrade = [&](const char* tick, const char* volume) {
        Level1(Q('Q', "IBM", {{2, volume}, {3, "100"}, {10, "10:00:05.000000"}, {14, "01/05/2024"},
                              {15, "25.5"}, {17, tick}, {18, "7"}, {21, "C"}}));
    };
    barTrade("79", "900"); // held, and in the history
    barTrade("80", "1000");
    barTrade("81", "1100"); // held, after the history
    History(barId + ",2024-01-05 10:01:00,25.6,25.4,25.5,25.5,1000,300,");
    History(barId + ",!ENDMSG!,");
    ASSERT_TRUE(bars.IsComplete());
    barTrade("79", "900");
    barTrade("80", "1000");
    barTrade("81", "1100");
    barTrade("82", "1100"); // the day's volume as it was
    barTrade("", "900");    // no id, and the volume corrected down
    barTrade("x", "y");
    TNS_TRADE_RECORD bar;
    ASSERT_EQ(bars.GetRowCount(), 1);
    bars.GetRow(0, bar);
    EXPECT_EQ(bar.size, 700) << "300 in the history, then 81's, 82's, the one of no id and the unread one's";
    EXPECT_EQ(bar.totalVolume, 900) << "the feed's correction; a refused volume leaves the bar's own";
    thread.RemoveRequest(&bars);
}

// A feed may leave a trade's tick id empty or send 0 for it, and its day's
// volume may stay, fall or be left out: after a load, none of that is
// evidence that the history holds the trade. Each is shown once as a tick,
// in the minute bar and in the day, with extended trades off and on.
TEST_F(ThreadFixture, TradesTheHistoryCannotBeShownToHoldAreShownOnce)
{
    for (const halvtest::EvidenceCase& c : halvtest::EvidenceCases())
        for (const bool extended : {false, true})
            for (const int type : {kHTX, kHIX, kHDX}) {
                SCOPED_TRACE(std::string(c.name) + (extended ? " extended " : " ") + std::to_string(type));
                CTNSDataStore store;
                store.SetSymbol("IBM");
                store.SetInterval(60);
                store.SetMaxDatapoints(10);
                store.SetDataDirection("1");
                store.SetExtendedTrades(extended);
                thread.AddRequest(&store);
                const std::string id = Request(store, type);
                for (const std::string& row : halvtest::EvidenceHistory(id[0]))
                    History(id + "," + row);
                History(id + ",!ENDMSG!,");
                ASSERT_TRUE(store.IsComplete());
                for (const halvtest::EvidenceTrade& t : c.trades)
                    Level1(halvtest::EvidenceLine(t, extended ? "E" : "C"));
                TNS_TRADE_RECORD r;
                const double last = std::stod(c.trades.back().price);
                if (type == kHTX) {
                    ASSERT_EQ(store.GetRowCount(), halvtest::kEvidenceHistoryTicks + int(c.trades.size()));
                    for (size_t i = 0; i < c.trades.size(); ++i) {
                        store.GetRow(halvtest::kEvidenceHistoryTicks + int(i), r);
                        EXPECT_EQ(r.price, std::stod(c.trades[i].price)) << i;
                    }
                } else {
                    ASSERT_EQ(store.GetRowCount(), 1);
                    store.GetRow(0, r);
                    EXPECT_EQ(r.close, last);
                    EXPECT_EQ(r.high, last);
                    EXPECT_EQ(r.totalVolume, c.volume);
                    const int64_t size = halvtest::kEvidenceBarSize
                                         + halvtest::kEvidenceTradeSize * int64_t(c.trades.size());
                    if (type == kHIX) {
                        EXPECT_EQ(r.size, size);
                    }
                }
                thread.RemoveRequest(&store);
            }
}

// Quote changes from a feed that sends only the fields that changed carry no
// tick id and no day's volume: no evidence that the history holds them.
// Each is a row, held while the history loads or after its end line.
TEST_F(SeamFixture, QuoteChangesWithoutATickIdOrVolumeAreEveryOneShown)
{
    store.SetQuoteUpdates(true);
    Watch(kHTX);
    const auto quote = [&](const char* contents, const char* bid) {
        Level1(Q('Q', "IBM", {{6, bid}, {7, "25.6"}, {8, "3"}, {9, "4"}, {10, "10:00:05.000000"},
                              {14, "01/05/2024"}, {19, "8"}, {20, "9"}, {21, contents}}));
    };
    quote("b", "25.40"); // while it loads
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    History(id + ",!ENDMSG!,");
    quote("a", "25.41");
    quote("ba", "25.42");
    quote("b", "25.40"); // the same as the held one, to the letter: a quote may come back
    ASSERT_EQ(store.GetRowCount(), 6);
    std::vector<std::string> conditions;
    for (int i = 2; i < 6; ++i) {
        TNS_TRADE_RECORD r;
        store.GetRow(i, r);
        conditions.push_back(r.tradeConditions);
    }
    EXPECT_EQ(conditions, (std::vector<std::string>{"BID", "ASK", "BID/ASK", "BID"}));
}

// A tick id is evidence only against the history's last: one that goes back
// but stays after it is shown; a new day's ids and volume start again. A
// history without tick ids places nothing: every live trade is shown.
TEST_F(SeamFixture, TicksArePlacedByTheirIdsAlone)
{
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    History(id + ",!ENDMSG!,");
    LiveTick(78, 1100); // the next: the watch missed nothing
    LiveTick(80, 1200);
    LiveTick(79, 1300); // goes back, after the history
    LiveTick(77, 1400); // the history's own
    LiveTick(1, 100, "C", "01/06/2024");
    LiveTick(2, 200, "C", "01/06/2024");
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 78, 80, 79, 1, 2}));

    id = Request(store, kHTX);
    History(id + ",2024-01-05 10:00:01.000250,25.45,100,900,25.4,25.5,,C,7,1,");
    History(id + ",2024-01-05 10:00:02.000250,25.45,100,1000,25.4,25.5,0,C,7,1,");
    History(id + ",!ENDMSG!,");
    const int loaded = store.GetRowCount();
    LiveTick(1, 900);
    LiveTick(0, 1000);
    EXPECT_EQ(store.GetRowCount(), loaded + 2);
}

// A symbol that counts no volume (its day's volume always 0): nothing says
// its bar holds a trade, held while it loaded or after: each counts once.
TEST_F(SeamFixture, BarsOfASymbolThatCountsNoVolumeTakeEveryTrade)
{
    Watch(kHIX);
    LiveTick(80, 0);
    History(id + ",2024-01-05 10:01:00,25.6,25.4,25.5,25.5,0,300,");
    History(id + ",!ENDMSG!,");
    LiveTick(81, 0);
    LiveTick(82, 0);
    ASSERT_EQ(store.GetRowCount(), 1);
    TNS_TRADE_RECORD bar;
    store.GetRow(0, bar);
    EXPECT_EQ(bar.size, 600);
}

// Every field of a trade line empty in turn (a feed may send only those that
// changed) after a load: the trade is a tick row, and counts once in the
// minute bar unless it lacks its price (no place in a bar); one without a
// date is the session's, in a bar of that day.
TEST_F(ThreadFixture, ATradeWithAnyFieldEmptyIsShownOnce)
{
    CTNSDataStore ticks, bars;
    for (CTNSDataStore* store : {&ticks, &bars}) {
        store->SetSymbol("IBM");
        store->SetInterval(60);
        store->SetMaxDatapoints(10);
        store->SetDataDirection("1");
        thread.AddRequest(store);
        const std::string id = Request(*store, store == &ticks ? kHTX : kHIX);
        for (const std::string& row : halvtest::EvidenceHistory(id[0]))
            History(id + "," + row);
        History(id + ",!ENDMSG!,");
        ASSERT_TRUE(store->IsComplete());
    }
    std::vector<int> fields;
    for (int n = 2; n <= 22; ++n)
        if (n != 14 && n != 21) // the date last; a line without contents is no trade
            fields.push_back(n);
    fields.push_back(14);
    int rows = halvtest::kEvidenceHistoryTicks;
    int64_t size = halvtest::kEvidenceBarSize;
    for (const int n : fields) {
        SCOPED_TRACE(n);
        auto f = halvtest::GoodTradeFields(); // 01/05/2024 10:04:59, the day's volume 5000
        f[17] = "1030"; // the history's next: the watch missed nothing
        f[size_t(n)] = "";
        Level1(halvtest::TradeLineOf(f));
        EXPECT_EQ(ticks.GetRowCount(), ++rows);
        // Without a date it is the session's: a bar of that day, or this one.
        ASSERT_EQ(bars.GetRowCount(), 1 + (n == 14 && bars.GetRowCount() > 1));
        int64_t sizes = 0;
        for (int i = 0; i < bars.GetRowCount(); ++i) {
            TNS_TRADE_RECORD bar;
            bars.GetRow(i, bar);
            sizes += bar.size;
            if (i == 0)
                EXPECT_EQ(bar.totalVolume, 5000);
        }
        size += n == 3 || n == 15 ? 0 : 100;
        EXPECT_EQ(sizes, size);
    }
    thread.RemoveRequest(&ticks);
    thread.RemoveRequest(&bars);
}

// Bars asked again: the last bar, grown since, takes its own place.
TEST_F(SeamFixture, ABarAskedAgainReplacesTheOneItGrewFrom)
{
    thread.SetSeamLimit(1);
    Watch(kHIX);
    History(id + ",2024-01-05 10:01:00,25.6,25.4,25.5,25.5,1000,300,");
    LiveTick(0, 1100);
    LiveTick(0, 1200);
    History(id + ",!ENDMSG!,");
    ASSERT_FALSE(store.IsComplete());
    id = thread.PendingWrites(Link::History).back();
    id.pop_back();
    id = id.substr(id.rfind(',') + 1);
    History(id + ",2024-01-05 10:00:00,25.6,25.4,25.5,25.5,700,700,"); // shown already
    History(id + ",2024-01-05 10:01:00,25.7,25.4,25.5,25.5,1200,500,");
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    ASSERT_EQ(store.GetRowCount(), 1);
    TNS_TRADE_RECORD bar;
    store.GetRow(0, bar);
    EXPECT_EQ(bar.size, 500);
    EXPECT_EQ(bar.high, 25.7);
}

namespace {

// A live line of IBM: a print, or a quote change, on a day at a time.
struct SeamLine {
    const char* date;
    const char* time;
    const char* contents;
};

struct MissedCase {
    const char* name;
    int type, points, interval;
    bool quotes;       // quote changes are rows of the store
    std::vector<SeamLine> lines;
    int asked;         // the datapoints of the request asked again
};

struct SeamMissed : ThreadFixture, ::testing::WithParamInterface<MissedCase> {};

// The request line of a write, without its protocol line and its id.
std::string RequestOf(std::string write)
{
    write = write.substr(write.find('\n') + 1);
    return write.substr(0, write.rfind(','));
}

// The line a request of type for points asks, as FormatHistoryRequest makes it.
std::string Asked(int type, int points, int interval)
{
    HistoryRequestParams p;
    p.type = type;
    p.symbol = "IBM";
    p.maxDatapoints = points;
    p.days = 3;
    p.interval = interval;
    p.direction = "1";
    const std::string line = FormatHistoryRequest(p, 1);
    return line.substr(0, line.rfind(','));
}

std::vector<SeamLine> Prints(int n, const char* contents = "C")
{
    std::vector<SeamLine> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"01/05/2024", "10:00:05.000000", contents});
    return out;
}

std::vector<SeamLine> operator+(std::vector<SeamLine> a, const std::vector<SeamLine>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Past the bound, a request for the last rows asks again for as many more as
// it can have missed, in its own unit: the prints for ticks (never the quote
// changes that came with them), the bars and the days the prints fall in; a
// range asks for nothing more, it reaches back by itself.
TEST_P(SeamMissed, PastTheBoundTheRequestAsksForWhatItMissedInItsOwnUnit)
{
    const MissedCase& c = GetParam();
    thread.SetSeamLimit(4);
    CTNSDataStore store;
    store.SetSymbol("IBM");
    store.SetMaxDatapoints(c.points);
    store.SetDays(3);
    store.SetInterval(c.interval);
    store.SetDataDirection("1");
    store.SetQuoteUpdates(c.quotes);
    thread.AddRequest(&store);
    const std::string id = Request(store, c.type);
    ASSERT_EQ(RequestOf(thread.PendingWrites(Link::History).back()), Asked(c.type, c.points, c.interval));
    int tick = 100, volume = 1000;
    for (const SeamLine& l : c.lines) {
        const bool print = std::string_view(l.contents).find('C') != std::string_view::npos;
        if (print)
            ++tick, volume += 100;
        Level1(Q('Q', "IBM", {{2, std::to_string(volume)}, {3, "100"}, {10, l.time}, {14, l.date}, {15, "25.5"},
                              {17, std::to_string(tick)}, {21, l.contents}}));
    }
    History(id + ",!ENDMSG!,");
    EXPECT_FALSE(store.IsComplete());
    ASSERT_EQ(thread.HistoriesAskedAgain(), 1u);
    EXPECT_EQ(RequestOf(thread.PendingWrites(Link::History).back()), Asked(c.type, c.asked, c.interval));
    thread.RemoveRequest(&store);
}

INSTANTIATE_TEST_SUITE_P(
    SeamFixture, SeamMissed,
    ::testing::Values(
        MissedCase{"TicksCountPrintsNotQuotes", kHTX, 1000, 60, true, Prints(6) + Prints(300, "ba") + Prints(2), 1008},
        MissedCase{"TicksOfQuotesAlone", kHTX, 1000, 60, true, Prints(30, "b"), 1000},
        MissedCase{"BarsCountTheBarsThePrintsFallIn", kHIX, 5, 60, false,
                   {{"01/05/2024", "10:00:05.000000", "C"}, {"01/05/2024", "10:00:50.000000", "C"},
                    {"01/05/2024", "10:01:00.000000", "C"}, {"01/05/2024", "10:01:30.000000", "Cb"},
                    {"01/05/2024", "10:04:10.000000", "C"}, {"01/05/2024", "10:04:11.000000", "a"},
                    {"01/08/2024", "10:04:12.000000", "C"}},
                   9},
        MissedCase{"DaysCountTheDaysThePrintsFallIn", kHDX, 30, 60, false,
                   Prints(5) + std::vector<SeamLine>{{"01/08/2024", "09:30:00.000000", "C"}} + Prints(2, "ab"), 32},
        MissedCase{"ARangeReachesBackByItself", kHTD, 1000, 60, false, Prints(9), 1000}),
    halvtest::CaseName());

// Prints still on their way when the history was asked again are not
// counted: a reply that then begins after the rows shown, and after the
// first print held, is not taken, and the request is asked again for more
// until one reaches back. The last try allowed is taken as it comes.
TEST_F(SeamFixture, AReplyAskedAgainThatBeginsTooLateIsAskedAgainForMore)
{
    thread.SetSeamLimit(2);
    store.SetDataDirection("1");
    store.SetMaxDatapoints(2);
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    for (int tick = 78; tick <= 80; ++tick)
        LiveTick(tick, 100 * (tick - 68));
    History(id + ",!ENDMSG!,");
    ASSERT_EQ(thread.HistoriesAskedAgain(), 1u);
    const auto asked = [&] {
        const std::string request = RequestOf(thread.PendingWrites(Link::History).back());
        const size_t direction = request.rfind(',');
        const size_t points = request.rfind(',', direction - 1);
        return std::stoi(request.substr(points + 1, direction - points - 1));
    };
    EXPECT_EQ(asked(), 2 + 3);
    const auto newId = [&] {
        std::string line = thread.PendingWrites(Link::History).back();
        line.pop_back();
        return line.substr(line.rfind(',') + 1);
    };
    // Trades 81 and 82 were on their way: the last five end at 84.
    id = newId();
    LiveTick(81, 1300);
    LiveTick(82, 1400);
    for (int tick = 80; tick <= 84; ++tick)
        HistoryTick(tick, 100 * (tick - 68));
    History(id + ",!ENDMSG!,");
    EXPECT_FALSE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77})) << "no row of a reply that fell short is taken";
    ASSERT_EQ(thread.HistoriesAskedAgain(), 2u);
    const int more = asked();
    EXPECT_GT(more, 5 + 2 + 2) << "room for the prints of the load that fell short, and more";
    id = newId();
    LiveTick(85, 1700);
    LiveTick(86, 1800);
    for (int tick = 76; tick <= 85; ++tick)
        HistoryTick(tick, 100 * (tick - 68));
    History(id + ",!ENDMSG!,");
    EXPECT_TRUE(store.IsComplete());
    std::vector<uint64_t> every(11);
    std::iota(every.begin(), every.end(), 76);
    EXPECT_EQ(TickIds(), every);

    // Falling short every time: asked again up to the bound, then the last
    // reply is taken with its gap, and the log and the store say so (the
    // window's status shows it) until the next request.
    id = Request(store, kHTX);
    HistoryTick(90, 2000);
    for (int tick = 91; tick <= 93; ++tick)
        LiveTick(tick, 2000 + tick);
    History(id + ",!ENDMSG!,");
    const uint64_t first = thread.HistoriesAskedAgain();
    for (int round = 0; round < history::kReaskLimit; ++round) {
        id = newId();
        HistoryTick(200 + round, 5000 + round);
        History(id + ",!ENDMSG!,");
        ASSERT_FALSE(store.IsComplete()) << round;
    }
    EXPECT_EQ(thread.HistoriesAskedAgain(), first + history::kReaskLimit);
    id = newId();
    HistoryTick(300, 6000);
    EXPECT_FALSE(store.HasHistoryGap());
    History(id + ",!ENDMSG!,");
    EXPECT_TRUE(store.IsComplete());
    EXPECT_TRUE(store.HasHistoryGap());
    EXPECT_EQ(thread.HistoriesAskedAgain(), first + history::kReaskLimit);
    EXPECT_EQ(TickIds().back(), 300u);
    Request(store, kHTX);
    EXPECT_FALSE(store.HasHistoryGap());
}

// Quote changes have no id to place them among the rows of a reply asked
// again: those of a load past the bound go with its other lines, and those
// that come while the reply asked again loads are shown after its last trade.
TEST_F(SeamFixture, PastTheBoundOnlyTheQuoteChangesOfTheLoadAskedAgainAreShown)
{
    thread.SetSeamLimit(3);
    store.SetDataDirection("1");
    store.SetMaxDatapoints(2);
    store.SetQuoteUpdates(true);
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    LiveTick(77, 1000, "b");
    LiveTick(78, 1100);
    LiveTick(78, 1100, "a");
    LiveTick(79, 1200); // one past the bound
    History(id + ",!ENDMSG!,");
    ASSERT_EQ(thread.HistoriesAskedAgain(), 1u);
    std::string line = thread.PendingWrites(Link::History).back();
    line.pop_back();
    id = line.substr(line.rfind(',') + 1);
    LiveTick(79, 1200, "b");
    for (int tick = 76; tick <= 79; ++tick)
        HistoryTick(tick, 100 * (tick - 67));
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 78, 79, 79}));
    TNS_TRADE_RECORD quote;
    store.GetRow(4, quote);
    EXPECT_EQ(quote.tradeConditions, "BID");
}

// The watch is asked before the history: queued in that order before the
// links are up, the watch goes out first.
TEST_F(ThreadFixture, AWatchAskedBeforeAHistoryGoesOutBeforeIt)
{
    CTNSDataStore store;
    store.SetSymbol("IBM");
    store.SetMaxDatapoints(10);
    store.SetDataDirection("1");
    thread.AddRequest(&store);
    Request(store, kHTX);
    std::vector<std::pair<Link, std::string>> sent;
    thread.SetSender([&](Link link, std::string_view text) { sent.emplace_back(link, std::string(text)); });
    thread.RemoveRequest(&store); // what waits goes out with it
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::make_pair(Link::Level1, std::string("wIBM\r\n")));
    EXPECT_EQ(sent[1].first, Link::Level1);
    EXPECT_EQ(sent[2].first, Link::History);
}

namespace {

// The request line of the last history write, without its protocol line and id.
std::string LastRequest(const CTNSRequestManagerThread& thread)
{
    std::string write = thread.PendingWrites(Link::History).back();
    write = write.substr(write.find('\n') + 1);
    return write.substr(0, write.rfind(','));
}

std::string LastId(const CTNSRequestManagerThread& thread)
{
    std::string line = thread.PendingWrites(Link::History).back();
    line.pop_back();
    return line.substr(line.rfind(',') + 1);
}

} // namespace

// The watch began after its history was made: trades 78 and 79 are in
// neither. The first live line past the history's last row shows it, at the
// end line or after it; the history is asked again for them, and every trade
// is shown once, in order, the lines that came meanwhile after them.
TEST_F(SeamFixture, AGapBetweenTheHistoryAndTheWatchIsAskedAgainAndFilled)
{
    store.SetDataDirection("1");
    store.SetMaxDatapoints(2);
    store.SetQuoteUpdates(true);
    Watch(kHTX);
    HistoryTick(76, 900);
    HistoryTick(77, 1000);
    LiveTick(80, 1300);
    History(id + ",!ENDMSG!,");
    EXPECT_FALSE(store.IsComplete()) << "asked again for what the watch missed";
    EXPECT_EQ(thread.HistoryGapsFilled(), 1u);
    EXPECT_EQ(LastRequest(thread), "HTX,IBM,4,1") << "two more than asked";
    id = LastId(thread);
    LiveTick(81, 1400);
    for (int tick = 76; tick <= 81; ++tick) // from a row shown: it reaches back
        HistoryTick(tick, 100 * (tick - 67));
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{76, 77, 78, 79, 80, 81}));

    // A new load whose first live line comes after its end line: a quote
    // change of the last trade shows, one of a trade not told asks again.
    thread.RemoveRequest(&store);
    store.ResetData();
    Watch(kHTX);
    HistoryTick(80, 1300);
    HistoryTick(81, 1400);
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    LiveTick(80, 1300); // the history holds it: not shown again
    LiveTick(81, 1400, "b");
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{80, 81, 81}));
    LiveTick(83, 1600, "a");
    EXPECT_FALSE(store.IsComplete());
    EXPECT_EQ(thread.HistoryGapsFilled(), 2u);
    id = LastId(thread);
    LiveTick(84, 1700);
    for (int tick = 80; tick <= 83; ++tick)
        HistoryTick(tick, 100 * (tick - 67));
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    EXPECT_EQ(TickIds(), (std::vector<uint64_t>{80, 81, 81, 82, 83, 83, 84}));
    TNS_TRADE_RECORD quote;
    store.GetRow(5, quote);
    EXPECT_EQ(quote.tradeConditions, "ASK");
    // Judged once: a later gap of the same watch is no seam.
    LiveTick(90, 2300);
    EXPECT_TRUE(store.IsComplete());
    EXPECT_EQ(thread.HistoryGapsFilled(), 2u);
}

// A store whose symbol changed never takes a line of the symbol it left,
// whatever watch is still on its way out.
TEST_F(SeamFixture, ALineOfAnotherSymbolNeverEntersTheStore)
{
    Watch(kHTX);
    History(id + ",!ENDMSG!,");
    ASSERT_TRUE(store.IsComplete());
    store.SetSymbol("MSFT"); // its watch of IBM not yet taken off
    LiveTick(78, 1100);
    EXPECT_EQ(store.GetRowCount(), 0);
    thread.RemoveRequest(&store);
    EXPECT_EQ(thread.WatchCount("IBM"), 0) << "taken off wherever it was";
    EXPECT_EQ(thread.PendingWrites(Link::Level1).back(), "rIBM\r\n");
}
