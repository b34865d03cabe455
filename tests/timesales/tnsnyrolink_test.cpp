// The request thread against nyrolink over real TCP, on a manual clock.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/timesales/engine/tradeconditions.h"

#include "support/testenv.h"
#include "support/testfeed.h"


#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

// Checks what history replies and live lines leave in the stores when a CTNSRequestManagerThread
// talks to a nyrolink process. The fixture starts the feed before the thread; a test then prepares
// stores, hands them over and polls with qWaitFor, because rows come in while it waits. Watches
// and unwatches leave no mark in a store, so they are counted in the feed's log. The clock is
// manual: a test steps it to get live trades.
constexpr int kLimitMs = 30000;

struct TNSNyrolink : ::testing::Test {
    void SetUp() override
    {
        // A log of its own for each run keeps CountLevel1 from counting lines an earlier test
        // sent.
        logPath = halvtest::tempRoot() + "/nyrolink-" + QString::number(++runs) + ".log";
        QStringList args{"--manual-clock", "--news-interval", "0", "--log", logPath};
        args += extraArgs;
        feed = std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process, args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        if (startThread)
            thread.start();
    }
    void TearDown() override { StopThread(); }
    // True at once if the thread isn't running, so TearDown can follow a test that has already
    // stopped it. False means it was still running ten seconds after the quit message.
    bool StopThread()
    {
        if (!thread.isRunning())
            return true;
        thread.postThreadMessage(WM_QUIT);
        return thread.wait(10000);
    }
    // Puts the datapoint limit back to 0, with which over 10000 bars come through, so a test that
    // wants a limit sets it after this call.
    void Prepare(CTNSDataStore& store, int type, const char* symbol = "IBM")
    {
        store.SetSymbol(symbol);
        store.SetDataDirection("1");
        store.SetInterval(60);
        store.SetMaxDatapoints(0);
        store.SetRequestType(type);
    }
    // The lines nyrolink's level-1 port got from the request thread.
    int CountLevel1(const QByteArray& line) const
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        // An entry must begin with the level-1 port and end with the whole line after a space:
        // with port 5009, "5009 wIBM" counts for wIBM, the same line on another port doesn't.
        const QByteArray prefix = QByteArray::number(feed->level1) + ' ';
        for (const QByteArray& entry : file.readAll().split('\n'))
            if (entry.startsWith(prefix) && entry.endsWith(' ' + line))
                ++n;
        return n;
    }

    static inline int runs = 0;
    // Derived fixtures change this and extraArgs in their constructors, which run before SetUp
    // reads them.
    bool startThread = true;
    QStringList extraArgs;
    QString logPath;
    std::unique_ptr<halvtest::TestFeed> feed;
    CTNSRequestManagerThread thread;
};

std::string LastStamp(const CTNSDataStore& store)
{
    TNS_TRADE_RECORD r;
    store.GetRow(store.GetLastIndex(), r);
    return r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S");
}

} // namespace

TEST_F(TNSNyrolink, TwoStoresOfOneSymbolGetTheirOwnInterleavedReplies)
{
    CTNSDataStore ticks, bars;
    Prepare(ticks, kHTX);
    Prepare(bars, kHIX);
    // Both requests go out before either reply is awaited, so the thread has to sort two replies
    // for one symbol to the right stores.
    thread.SendHistoryRequest(&ticks);
    thread.SendHistoryRequest(&bars);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.IsComplete() && bars.IsComplete(); }, kLimitMs));
    EXPECT_GT(ticks.GetRowCount(), 1000);
    EXPECT_GT(bars.GetRowCount(), 10000); // forty trading days of minute bars
    EXPECT_EQ(thread.SkippedHistoryLines(), 0u);

    TNS_TRADE_RECORD first, last;
    ticks.GetRow(0, first);
    ticks.GetRow(ticks.GetLastIndex(), last);
    EXPECT_LT(first.timeStamp.dateTime, last.timeStamp.dateTime); // oldest first
    EXPECT_GT(last.price, 0);
    EXPECT_FALSE(last.marketCenter.empty()); // from the listed markets
    EXPECT_EQ(ticks.GetPriceDisplayCode(), 14);
    bars.GetRow(bars.GetLastIndex(), last);
    EXPECT_EQ(LastStamp(bars), "2024-01-04 16:00:00"); // the previous trading day's last bar
    EXPECT_GT(last.size, 0u);
}

TEST_F(TNSNyrolink, LiveTradesAppendTicksAndUpdateAndRollTheMinuteBar)
{
    CTNSDataStore ticks, bars;
    Prepare(ticks, kHTX);
    ticks.SetMaxDatapoints(10);
    ticks.SetExtendedTrades(true); // the last trades of the day before were after hours
    Prepare(bars, kHIX);
    bars.SetMaxDatapoints(5);
    for (CTNSDataStore* store : {&ticks, &bars}) {
        thread.AddRequest(store);
        thread.SendHistoryRequest(store);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.IsComplete() && bars.IsComplete(); }, kLimitMs));
    ASSERT_EQ(ticks.GetRowCount(), 10);
    ASSERT_EQ(bars.GetRowCount(), 5);
    // Watched once the "w" is through: steps now make IBM trade.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountLevel1("wIBM") == 2; }, kLimitMs));
    int steps = 0;
    // A second may pass without an IBM trade, so the clock is stepped until some show. Twenty
    // steps at most stay inside the first minute, whose bar is stamped with its end, 09:31:00.
    while (steps < 20 && ticks.GetRowCount() < 12) {
        ASSERT_TRUE(feed->step(1));
        ++steps;
        (void)QTest::qWaitFor([&] { return ticks.GetRowCount() >= 11; }, 500); // else another step
    }
    ASSERT_GE(ticks.GetRowCount(), 11);
    EXPECT_EQ(LastStamp(bars), "2024-01-05 09:31:00");
    const int barsBefore = bars.GetRowCount();
    ASSERT_EQ(barsBefore, 6);
    TNS_TRADE_RECORD bar;
    bars.GetRow(bars.GetLastIndex(), bar);
    EXPECT_GE(bar.high, bar.low);
    // Half a minute into the next minute the bar has rolled over.
    ASSERT_TRUE(feed->step(90 - steps));
    // The steps already taken count towards the 90: after 4 of them, 86 more bring the clock to
    // 09:31:30, in the minute that ends at 09:32:00.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastStamp(bars) == "2024-01-05 09:32:00"; }, kLimitMs));
    EXPECT_EQ(bars.GetRowCount(), barsBefore + 1);
    // The stores are locals, so the thread has to drop them before they go out of scope.
    for (CTNSDataStore* store : {&ticks, &bars})
        thread.RemoveRequest(store);
}

struct TNSNyrolinkLateStart : TNSNyrolink {
    TNSNyrolinkLateStart() { startThread = false; }
};

TEST_F(TNSNyrolinkLateStart, OnlyTheLastRemovalUnwatchesAndUnwantedLinesDrawAnUnwatch)
{
    CTNSDataStore a, b, msft;
    Prepare(a, kHTX);
    Prepare(b, kHTX);
    Prepare(msft, kHTX, "MSFT");
    // Before the link is up the writes wait, and go out in order once it is:
    // MSFT is out of the map before the feed answers its watch, so each of
    // its lines draws an unwatch.
    thread.AddRequest(&a);
    thread.AddRequest(&b);
    thread.AddRequest(&msft);
    thread.RemoveRequest(&msft);
    thread.start();
    // The removal writes one rMSFT itself, so a second shows that a line for the unwanted symbol
    // drew another.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountLevel1("rMSFT") >= 2; }, kLimitMs));
    EXPECT_EQ(CountLevel1("wIBM"), 2);
    // Each store sent its own watch, but b still wants IBM when a goes, so the one unwatch waits
    // for b.
    thread.RemoveRequest(&a);
    thread.RemoveRequest(&b);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountLevel1("rIBM") == 1; }, kLimitMs));
    EXPECT_TRUE(StopThread());
    EXPECT_EQ(CountLevel1("rIBM"), 1);
}

struct TNSNyrolinkHeld : TNSNyrolink {
    TNSNyrolinkHeld() { extraArgs = {"--hold-history"}; }
};

TEST_F(TNSNyrolinkHeld, AStoreLeftByItsWindowIsFreedAtItsEndLine)
{
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    const size_t before = registry.Size();
    auto* store = new CTNSDataStore;
    Prepare(*store, kHTX);
    thread.SendHistoryRequest(store);
    // The registry may delete the store from here on, so the test looks only at the registry's
    // size, compared with before because the instance is shared.
    registry.Release(store);
    EXPECT_EQ(registry.Size(), before + 1); // its reply is still to come
    ASSERT_TRUE(feed->releaseHistory());
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.Size() == before; }, kLimitMs));
    EXPECT_TRUE(StopThread());
}

TEST_F(TNSNyrolinkHeld, StoppingTheThreadFreesStoresWhoseRepliesNeverEnded)
{
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    const size_t before = registry.Size();
    auto* store = new CTNSDataStore;
    Prepare(*store, kHDX);
    thread.SendHistoryRequest(store);
    registry.Release(store);
    EXPECT_EQ(registry.Size(), before + 1);
    // This reply is never let go, so the thread's end frees the store. StopThread has waited for
    // that end, so the size needs no polling.
    EXPECT_TRUE(StopThread());
    EXPECT_EQ(registry.Size(), before);
}

TEST(TradeConditionsFeed, TheFirstLookupAfterTheFeedComesUpFetchesTheTable)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    CTradeConditions table;
    table.Request(); // nothing listens yet: not loaded
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetName(1), "");
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    // Request isn't called a second time: GetName itself fetches the table while it isn't loaded.
    EXPECT_EQ(table.GetName(1), "REGULAR");
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetName(14), "ODDLOT");
}
