// The chart's request thread against nyrolink over real TCP, with a relay in
// front of the lookup port that holds a bar history back while the symbol
// trades on the level-1 link: the last bar counts each trade of the seam once.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
#include "support/l1relay.h"
#include "support/testfeed.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;
using namespace halv::chart;

namespace {

constexpr int kLimitMs = 60000;

// A bar as compared: stamp, high, low, close, period volume, day's volume.
using Bar = std::tuple<std::string, double, double, double, int64_t, int64_t>;

struct ChartSeam : ::testing::Test {
    void SetUp() override
    {
        feed = std::make_unique<halvtest::TestFeed>(
            halvtest::TestFeed::Where::Process,
            QStringList{"--manual-clock", "--start", "2024-01-05 10:00:30", "--news-interval", "0"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        lookup = std::make_unique<L1Relay>(feed->lookup);
        level1 = std::make_unique<L1Relay>(feed->level1);
        thread = std::make_unique<CChartRequestManagerThread>();
        thread->SetPorts(level1->port(), lookup->port());
        thread->start();
    }
    void TearDown() override
    {
        for (CChartHistRequest* r : records) {
            thread->RemoveRequest(r);
            thread->Release(r); // the thread frees it
        }
        thread.reset();
    }
    CChartHistRequest* Watch(int type, int points, int interval = 60, bool send = true)
    {
        auto* r = new CChartHistRequest;
        r->SetSymbol("IBM");
        r->SetRequestType(type);
        r->SetMaxDatapoints(points);
        r->SetInterval(interval);
        r->SetDataDirection("1");
        records.push_back(r);
        thread->AddRequest(r);
        if (send)
            thread->SendHistoryRequest(r);
        return r;
    }
    // Steps the feed's clock a second at a time until trades more trades came
    // to the live tick record.
    bool Trade(uint64_t trades)
    {
        const int until = ticks->GetRowCount() + int(trades);
        return QTest::qWaitFor([&] {
            if (ticks->GetRowCount() >= until)
                return true;
            feed->step(1);
            return ticks->GetRowCount() >= until;
        }, kLimitMs);
    }
    static std::vector<Bar> Bars(const CChartHistRequest& r)
    {
        std::vector<Bar> out;
        for (int i = 0; i < r.GetRowCount(); ++i) {
            sHIST_ROW b;
            r.GetRow(i, b);
            out.emplace_back(b.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S"), b.high, b.low, b.close, b.size,
                             b.totalVolume);
        }
        return out;
    }
    // The record's history is held at the relay until it has wholly come,
    // while the symbol prints trades trades; then let go, and live after.
    CChartHistRequest* HeldLoad(uint64_t trades)
    {
        ticks = Watch(kHTX, 10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks->IsComplete(); }, kLimitMs));
        EXPECT_TRUE(Trade(1)) << "the symbol is watched";
        lookup->holdLines([](std::string_view line) { return !line.empty() && std::isdigit((unsigned char)line[0]); });
        // Trades between the watch and the request are held, and in the
        // history's bar too: they are not counted twice.
        CChartHistRequest* bars = Watch(kHIX, 5, 60, false);
        EXPECT_TRUE(Trade(5));
        thread->SendHistoryRequest(bars);
        EXPECT_TRUE(QTest::qWaitFor([&] { return lookup->heldLines().find("!ENDMSG!") != std::string::npos; }, kLimitMs));
        // The reply is made: every trade from here on is after its last bar.
        EXPECT_TRUE(Trade(trades));
        EXPECT_FALSE(bars->IsComplete());
        lookup->holdLines({});
        EXPECT_TRUE(QTest::qWaitFor([&] { return bars->IsComplete(); }, kLimitMs));
        EXPECT_TRUE(Trade(3));
        // The feed's clock stands still from here: the last bar has every trade.
        const auto lastVolume = [](const CChartHistRequest& r) {
            return r.GetRowCount() ? r.GetTotalVolumeAt(r.GetLastIndex()) : -1;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return lastVolume(*bars) == lastVolume(*ticks); }, kLimitMs));
        return bars;
    }
    // The feed's own last bars, asked once all is over through no held
    // relay, beside as many last bars of shown.
    void ExpectFeedBars(const std::vector<Bar>& shown)
    {
        CChartHistRequest* truth = Watch(kHIX, 5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return truth->IsComplete(); }, kLimitMs));
        const std::vector<Bar> feedBars = Bars(*truth);
        ASSERT_EQ(feedBars.size(), 5u);
        ASSERT_GE(shown.size(), feedBars.size());
        // No bar twice: each one later than the one before.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_LT(std::get<0>(shown[i - 1]), std::get<0>(shown[i])) << "bar " << i;
        EXPECT_EQ(std::vector<Bar>(shown.end() - ptrdiff_t(feedBars.size()), shown.end()), feedBars);
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    std::unique_ptr<L1Relay> lookup;
    std::unique_ptr<L1Relay> level1; // can hold the thread's watches back from the feed
    std::unique_ptr<CChartRequestManagerThread> thread;
    std::vector<CChartHistRequest*> records;
    CChartHistRequest* ticks = nullptr;
};

} // namespace

TEST_F(ChartSeam, TheBarCountsEachTradeOfTheSeamOnce)
{
    const CChartHistRequest* bars = HeldLoad(20);
    const std::vector<Bar> shown = Bars(*bars);
    ASSERT_FALSE(shown.empty());
    ExpectFeedBars(shown);
    EXPECT_EQ(thread->HistoriesAskedAgain(), 0u);
}

// More lines during the load than the bound holds: the record stays loading,
// asks its history again and merges it; still each trade once.
TEST_F(ChartSeam, PastTheBoundTheHistoryIsAskedAgainAndEachTradeCountedOnce)
{
    thread->SetSeamLimit(5);
    const CChartHistRequest* bars = HeldLoad(20);
    EXPECT_EQ(thread->HistoriesAskedAgain(), 1u);
    const std::vector<Bar> shown = Bars(*bars);
    ASSERT_FALSE(shown.empty());
    ExpectFeedBars(shown);
}


// The feed sees the watch only after it made its history, and the symbol
// trades between: those trades are in neither. The first live line shows
// it; the record asks its history again, and its ticks are every trade once.
TEST_F(ChartSeam, TradesBetweenTheHistoryAndALateWatchAreAskedAgain)
{
    // Another client watches the symbol: the feed's clock moves it.
    auto observer = std::make_unique<CChartRequestManagerThread>();
    observer->SetPorts(feed->level1, feed->lookup);
    observer->start();
    auto* watcher = new CChartHistRequest;
    watcher->SetSymbol("IBM");
    watcher->SetRequestType(kHTX);
    watcher->SetMaxDatapoints(10);
    watcher->SetDataDirection("1");
    observer->AddRequest(watcher);
    observer->SendHistoryRequest(watcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->IsComplete(); }, kLimitMs));
    level1->holdClientLines([](std::string_view line) { return line.substr(0, 5) == "wIBM\r"; });
    ticks = Watch(kHTX, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks->IsComplete(); }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !level1->heldClientLines().empty(); }, kLimitMs));
    const int loaded = ticks->GetRowCount();
    ASSERT_TRUE(feed->step(20)); // trades nobody tells the record of
    level1->holdClientLines({});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed->step(1);
        return ticks->IsComplete() && ticks->GetRowCount() >= loaded + 30;
    }, kLimitMs));
    EXPECT_EQ(thread->HistoryGapsFilled(), 1u);
    // The clock stands from here: the record takes every trade there is.
    CChartHistRequest* truth = Watch(kHTX, 3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return truth->IsComplete(); }, kLimitMs));
    const auto ids = [](const CChartHistRequest& r) {
        std::vector<std::tuple<int64_t, double>> out;
        for (int i = 0; i < r.GetRowCount(); ++i) {
            sHIST_ROW row;
            r.GetRow(i, row);
            out.emplace_back(row.tickId, row.last);
        }
        return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ids(*ticks).back() == ids(*truth).back(); }, kLimitMs));
    const auto shown = ids(*ticks), all = ids(*truth);
    ASSERT_GE(all.size(), shown.size());
    EXPECT_EQ(shown, decltype(all)(all.end() - ptrdiff_t(shown.size()), all.end()));
    observer->RemoveRequest(watcher);
    observer->Release(watcher);
}
