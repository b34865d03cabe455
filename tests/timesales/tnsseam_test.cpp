// Time and sales against nyrolink over real TCP, with a relay in front of the
// lookup port that holds a history reply back while the symbol trades on the
// level-1 link: the trades of the seam are shown once each, none left out.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/history/historyprotocol.h"
#include "support/l1relay.h"
#include "support/testfeed.h"
#include "tnstestnames.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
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
        // A manual clock moves only when the test steps it; else it runs.
        const QStringList clock = clockSpeed ? QStringList{"--clock-speed", QString::number(clockSpeed)}
                                             : QStringList{"--manual-clock"};
        feed = std::make_unique<halvtest::TestFeed>(
            halvtest::TestFeed::Where::Process,
            clock + QStringList{"--start", "2024-01-05 10:00:00", "--news-interval", "0"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        lookup = std::make_unique<L1Relay>(feed->lookup);
        if (relayLevel1)
            level1 = std::make_unique<L1Relay>(feed->level1);
        thread.SetNameSource(&names);
        thread.SetPorts(level1 ? level1->port() : feed->level1, lookup->port());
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
            if (!clockSpeed)
                feed->step(1);
            return live.GetAppendCount() >= until;
        }, kLimitMs);
    }
    // The prints among level-1 lines (field 21, the message contents, holds a "C").
    static int Prints(const std::string& lines)
    {
        int prints = 0;
        std::vector<std::string_view> f;
        for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
            SplitHistoryFields(std::string_view(lines).substr(start, end - start), f);
            prints += f.size() > 21 && f[21].find('C') != std::string_view::npos;
        }
        return prints;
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
    // history asked once all is over, through no held relay. A running
    // clock has printed more since: as many as ticks holds.
    std::vector<Tick> FeedFrom(const std::vector<Tick>& ticks)
    {
        CTNSDataStore truth;
        Prepare(truth, int(ticks.size()) + 3000);
        thread.SendHistoryRequest(&truth);
        EXPECT_TRUE(QTest::qWaitFor([&] { return truth.IsComplete(); }, kLimitMs));
        std::vector<Tick> all = Ticks(truth);
        auto first = std::find_if(all.begin(), all.end(),
                                  [&](const Tick& t) { return t == ticks.front(); });
        auto last = clockSpeed ? first + std::min<std::ptrdiff_t>(all.end() - first, std::ptrdiff_t(ticks.size()))
                               : all.end();
        return {first, last};
    }
    // Runs the seam: store's reply is held at the relay until it has wholly
    // come, while the symbol prints trades trades; then let go.
    void HeldLoad(uint64_t trades, int points = 100, const std::function<void()>& beforeRelease = {})
    {
        Watch(live, 10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return live.IsComplete(); }, kLimitMs));
        ASSERT_TRUE(Trade(live, 1)) << "the symbol is watched";
        // Reply lines begin with the request's type digit.
        lookup->holdLines([](std::string_view line) { return !line.empty() && std::isdigit((unsigned char)line[0]); });
        // Trades between the watch and the request are held, and in the
        // history too: they are not shown twice.
        Prepare(store, points);
        thread.AddRequest(&store);
        watched.push_back(&store);
        ASSERT_TRUE(Trade(live, 5));
        thread.SendHistoryRequest(&store);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lookup->heldLines().find("!ENDMSG!") != std::string::npos; }, kLimitMs));
        // The reply is made: every trade from here on is after its last row.
        ASSERT_TRUE(Trade(live, trades));
        EXPECT_FALSE(store.IsComplete());
        if (beforeRelease)
            beforeRelease();
        const uint64_t seamRows = live.GetAppendCount();
        lookup->holdLines({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.IsComplete(); }, kLimitMs));
        // And live after it.
        ASSERT_TRUE(Trade(live, 3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(store).back() == Ticks(live).back(); }, kLimitMs));
        EXPECT_GT(live.GetAppendCount(), seamRows);
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    int clockSpeed = 0; // 0: a manual clock
    bool relayLevel1 = false;
    std::unique_ptr<L1Relay> lookup;
    std::unique_ptr<L1Relay> level1; // with relayLevel1: passes the level-1 link on, can hold its lines back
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

// The prints of the symbol printed before the history was asked again reach
// the window only after it asked (kept back on the level-1 link): counted by
// none, the reply asked again begins after the rows shown. It is not taken,
// and the history is asked again for more: still every trade once.
struct TNSSeamHeldPrints : TNSSeam {
    TNSSeamHeldPrints() { relayLevel1 = true; }
};

TEST_F(TNSSeamHeldPrints, PrintsOnTheirWayWhenAskedAgainAreStillInTheHistory)
{
    thread.SetSeamLimit(5);
    const auto quotes = [](std::string_view line) { return line.substr(0, 6) == "Q,IBM,"; };
    HeldLoad(20, 10, [&] {
        level1->holdLines(quotes);
        // A reply asked for the 10 ticks and the 25 or so counted misses more than 35.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            feed->step(1);
            return Prints(level1->heldLines()) > 60;
        }, kLimitMs));
        // The first reply goes; the one asked again is made at once, with
        // every print so far, and kept back.
        const std::string held = lookup->heldLines();
        const std::string first = held.substr(0, held.find(',') + 1);
        lookup->holdLines([first](std::string_view line) {
            return !line.empty() && std::isdigit((unsigned char)line[0]) && line.substr(0, first.size()) != first;
        });
        lookup->letHeldGo();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::string again = lookup->heldLines();
            return again.substr(0, first.size()) != first && again.find("!ENDMSG!") != std::string::npos;
        }, kLimitMs));
        // The prints reach the window while that reply is on its way.
        level1->holdLines({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return level1->heldLines().empty(); }, kLimitMs));
    });
    EXPECT_GE(thread.HistoriesAskedAgain(), 2u) << "the reply that began too late was asked again";
    const std::vector<Tick> shown = Ticks(store);
    EXPECT_EQ(shown, FeedFrom(shown));
}

// The level-1 link lags the history link: prints the history holds reach
// the window only after its end line. Each is shown once.
TEST_F(TNSSeamHeldPrints, PrintsThatComeAfterTheEndLineAreShownOnce)
{
    Watch(live, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.IsComplete(); }, kLimitMs));
    ASSERT_TRUE(Trade(live, 1)) << "the symbol is watched";
    Prepare(store, 100);
    thread.AddRequest(&store);
    watched.push_back(&store);
    level1->holdLines([](std::string_view line) { return line.substr(0, 6) == "Q,IBM,"; });
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed->step(1);
        return Prints(level1->heldLines()) >= 10;
    }, kLimitMs));
    // The reply is made with every print so far and comes at once.
    thread.SendHistoryRequest(&store);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.IsComplete(); }, kLimitMs));
    const uint64_t loaded = store.GetAppendCount();
    // The held lines that make a row of the live store (its own history
    // held none of them), then three more.
    uint64_t rows = 0;
    std::vector<std::string_view> f;
    const std::string held = level1->heldLines();
    for (size_t start = 0, end; (end = held.find('\n', start)) != std::string::npos; start = end + 1) {
        SplitHistoryFields(std::string_view(held).substr(start, end - start), f);
        rows += f.size() > 21 && f[21].find_first_of("CEO") != std::string_view::npos;
    }
    level1->holdLines({});
    ASSERT_TRUE(Trade(live, rows + 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(store).back() == Ticks(live).back(); }, kLimitMs));
    const std::vector<Tick> shown = Ticks(store);
    EXPECT_GT(store.GetAppendCount(), loaded) << "the trades after the history are shown";
    EXPECT_EQ(shown, FeedFrom(shown));
}

// The same with the clock running a hundred times as fast: prints go on
// while every reply is on its way.
struct TNSSeamRunning : TNSSeam, ::testing::WithParamInterface<int> {
    TNSSeamRunning() { clockSpeed = 100; }
};

TEST_P(TNSSeamRunning, PastTheBoundEveryTradeOfTheFeedOnce)
{
    thread.SetSeamLimit(5);
    HeldLoad(40, GetParam());
    EXPECT_GE(thread.HistoriesAskedAgain(), 1u);
    const std::vector<Tick> shown = Ticks(store);
    ASSERT_GT(shown.size(), size_t(GetParam()) + 40);
    const std::vector<Tick> feed = FeedFrom(shown);
    EXPECT_EQ(shown.size(), feed.size());
    // The first tick that differs, if any: a gap shows as the feed's tick there.
    const auto differ = std::mismatch(shown.begin(), shown.end(), feed.begin(), feed.end());
    EXPECT_TRUE(differ.first == shown.end())
        << "shown tick " << std::get<1>(*differ.first) << " where the feed has "
        << (differ.second == feed.end() ? 0 : std::get<1>(*differ.second)) << " (row "
        << (differ.first - shown.begin()) << ")";
}

INSTANTIATE_TEST_SUITE_P(Ticks, TNSSeamRunning, ::testing::Values(10, 100, 1000));

// The feed sees the watch only after it made the history, and the symbol
// trades between: those trades are in neither. The first live line shows
// it; the store asks its history again, and every trade is shown once.
struct TNSSeamLateWatch : TNSSeam {
    TNSSeamLateWatch() { relayLevel1 = true; }
};

TEST_F(TNSSeamLateWatch, TradesBetweenTheHistoryAndALateWatchAreAskedAgain)
{
    // Another client watches the symbol: the feed's clock moves it.
    CTNSDataStore watcher;
    CTNSRequestManagerThread observer;
    observer.SetNameSource(&names);
    observer.SetPorts(feed->level1, feed->lookup);
    observer.start();
    Prepare(watcher, 10);
    observer.AddRequest(&watcher);
    observer.SendHistoryRequest(&watcher);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.IsComplete(); }, kLimitMs));
    level1->holdClientLines([](std::string_view line) { return line.substr(0, 5) == "wIBM\r"; });
    Watch(store, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.IsComplete(); }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !level1->heldClientLines().empty(); }, kLimitMs));
    const uint64_t loaded = store.GetAppendCount();
    ASSERT_TRUE(feed->step(20)); // trades nobody is told of
    level1->holdClientLines({});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed->step(1);
        return store.IsComplete() && store.GetAppendCount() >= loaded + 30;
    }, kLimitMs));
    EXPECT_EQ(thread.HistoryGapsFilled(), 1u);
    // The clock stands from here: the store takes every trade there is.
    const std::vector<Tick> feedTicks = FeedFrom({Ticks(store).front()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ticks(store).size() >= feedTicks.size(); }, kLimitMs));
    EXPECT_EQ(Ticks(store), feedTicks);
    observer.RemoveRequest(&watcher);
}
