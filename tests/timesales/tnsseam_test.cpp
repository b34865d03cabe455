// Time and sales against nyrolink over real TCP, with a relay in front of the
// lookup port that holds a history reply back while the symbol trades on the
// level-1 link: the trades of the seam are shown once each, none left out.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "support/l1relay.h"
#include "support/testfeed.h"
#include "tnstestnames.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = 60000;

// The day and time, the tick id (which starts again each day), price and size.
using Tick = std::tuple<std::string, uint64_t, double, int64_t>;

struct TNSSeam : ::testing::Test {
    void SetUp() override
    {
        feed = std::make_unique<halvtest::TestFeed>(
            halvtest::TestFeed::Where::Process,
            QStringList{"--manual-clock", "--start", "2024-01-05 10:00:00", "--news-interval", "0"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        lookup = std::make_unique<L1Relay>(feed->lookup);
        thread.SetNameSource(&names);
        thread.SetPorts(feed->level1, lookup->port());
        thread.start();
    }
    void TearDown() override
    {
        for (CTNSDataStore* store : watched)
            thread.RemoveRequest(store);
        thread.postThreadMessage(WM_QUIT);
        thread.wait(10000);
    }
    void Prepare(CTNSDataStore& store, int points)
    {
        store.SetSymbol("IBM");
        store.SetDataDirection("1");
        store.SetMaxDatapoints(points);
        store.SetExtendedTrades(true);
        store.SetRequestType(kHTX);
    }
    void Watch(CTNSDataStore& store, int points)
    {
        Prepare(store, points);
        thread.AddRequest(&store);
        watched.push_back(&store);
        thread.SendHistoryRequest(&store);
    }
    // Steps the feed's clock a second at a time until the symbol has printed
    // trades more trades, as the live store shows them.
    bool Trade(CTNSDataStore& live, uint64_t trades)
    {
        const uint64_t until = live.GetAppendCount() + trades;
        return QTest::qWaitFor([&] {
            if (live.GetAppendCount() >= until)
                return true;
            feed->step(1);
            return live.GetAppendCount() >= until;
        }, kLimitMs);
    }
    static std::vector<Tick> Ticks(const CTNSDataStore& store)
    {
        std::vector<Tick> out;
        for (int i = 0; i < store.GetRowCount(); ++i) {
            TNS_TRADE_RECORD r;
            store.GetRow(i, r);
            out.emplace_back(r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S"), r.tickId, r.price, r.size);
        }
        return out;
    }
    // The feed's own record of the day from the first tick of ticks on: a
    // history asked once all is over, through no held relay.
    std::vector<Tick> FeedFrom(const std::vector<Tick>& ticks)
    {
        CTNSDataStore truth;
        Prepare(truth, 3000);
        thread.SendHistoryRequest(&truth);
        EXPECT_TRUE(QTest::qWaitFor([&] { return truth.IsComplete(); }, kLimitMs));
        std::vector<Tick> all = Ticks(truth);
        auto first = std::find_if(all.begin(), all.end(),
                                  [&](const Tick& t) { return t == ticks.front(); });
        return {first, all.end()};
    }
    // Runs the seam: store's reply is held at the relay until it has wholly
    // come, while the symbol prints trades trades; then let go.
    void HeldLoad(uint64_t trades)
    {
        Watch(live, 10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return live.IsComplete(); }, kLimitMs));
        ASSERT_TRUE(Trade(live, 1)) << "the symbol is watched";
        // Reply lines begin with the request's type digit.
        lookup->holdLines([](std::string_view line) { return !line.empty() && std::isdigit((unsigned char)line[0]); });
        // Trades between the watch and the request are held, and in the
        // history too: they are not shown twice.
        Prepare(store, 100);
        thread.AddRequest(&store);
        watched.push_back(&store);
        ASSERT_TRUE(Trade(live, 5));
        thread.SendHistoryRequest(&store);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lookup->heldLines().find("!ENDMSG!") != std::string::npos; }, kLimitMs));
        // The reply is made: every trade from here on is after its last row.
        ASSERT_TRUE(Trade(live, trades));
        EXPECT_FALSE(store.IsComplete());
        const uint64_t seamRows = live.GetAppendCount();
        lookup->holdLines({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.IsComplete(); }, kLimitMs));
        // And live after it.
        ASSERT_TRUE(Trade(live, 3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(store).back() == Ticks(live).back(); }, kLimitMs));
        EXPECT_GT(live.GetAppendCount(), seamRows);
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    std::unique_ptr<L1Relay> lookup;
    TestNames names;
    CTNSDataStore live; // a store already live: it shows what the feed printed
    CTNSDataStore store; // the one whose reply is held
    // Last: it ends before the stores go.
    CTNSRequestManagerThread thread;
    std::vector<CTNSDataStore*> watched;
};

} // namespace

TEST_F(TNSSeam, EveryTradeFromTheHistorysLastRowOnIsShownOnce)
{
    HeldLoad(20);
    const std::vector<Tick> shown = Ticks(store);
    ASSERT_GT(shown.size(), 100u + 20u);
    EXPECT_EQ(shown, FeedFrom(shown));
    EXPECT_EQ(thread.HistoriesAskedAgain(), 0u);
}

// More lines during the load than the bound holds: the store stays loading,
// asks its history again and merges it; still every trade once.
TEST_F(TNSSeam, PastTheBoundTheHistoryIsAskedAgainAndStillWhole)
{
    thread.SetSeamLimit(5);
    HeldLoad(20);
    EXPECT_EQ(thread.HistoriesAskedAgain(), 1u);
    const std::vector<Tick> shown = Ticks(store);
    ASSERT_GT(shown.size(), 100u + 20u);
    EXPECT_EQ(shown, FeedFrom(shown));
}
