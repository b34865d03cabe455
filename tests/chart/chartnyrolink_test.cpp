// The chart's request thread against nyrolink over real TCP, on a manual
// clock, with a recording relay in front of the level-1 port.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"

#include "support/testfeed.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace halv;
using namespace halv::chart;

namespace {

// Runs a chart request manager against a feed over TCP, each test with its own feed, relay and
// manager thread. A request goes in through the manager, its history fills the record while the
// test polls in an event loop, and the relay shows which watch and unwatch lines the manager sent.
// Every record has to go back to the manager, which decides when to free it.
constexpr int kLimitMs = 30000;

struct ChartFeed : ::testing::Test {
    void SetUp() override
    {
        feed = std::make_unique<halvtest::TestFeed>();
        // A failure here skips the test body but not TearDown, so StopThread is then called with
        // no thread started.
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        // The relay is fetched before the thread starts, so the record of client lines begins with
        // the first one sent.
        relay = &feed->relayLevel1();
        manager.StartThread();
    }
    void TearDown() override { manager.StopThread(); }

    CChartHistRequest* Request(const char* symbol, int type, int points, int intervalSeconds = 300)
    {
        auto* r = new CChartHistRequest;
        r->SetSymbol(symbol);
        r->SetRequestType(type);
        r->SetMaxDatapoints(points);
        r->SetInterval(intervalSeconds);
        r->SetDataDirection("1");
        manager.AddRequest(r);
        manager.SendHistoryRequest(r);
        return r;
    }
    // Removing ends the manager's use of the record for its symbol and releasing gives up
    // ownership, so the pointer must not be used afterwards.
    void Close(CChartHistRequest* r)
    {
        manager.RemoveRequest(r);
        manager.Release(r);
    }
    bool Complete(const CChartHistRequest* r) { return QTest::qWaitFor([&] { return r->IsComplete(); }, kLimitMs); }
    // Compares whole lines, terminator included: the watch lines end in \r\n, the client name line
    // in \n alone.
    int Sent(const std::string& line) const
    {
        const std::vector<std::string> lines = relay->clientLines();
        return int(std::count(lines.begin(), lines.end(), line));
    }
    // Returns as soon as the count is reached, so a test that forbids extra lines must also check
    // Sent for the exact number.
    bool WaitSent(const std::string& line, int times = 1)
    {
        return QTest::qWaitFor([&] { return Sent(line) >= times; }, kLimitMs);
    }

    std::unique_ptr<halvtest::TestFeed> feed;
    L1Relay* relay = nullptr;
    // Declared last and so destroyed first, while the feed and its relay still exist.
    CChartRequestManager manager;
};

} // namespace

TEST_F(ChartFeed, TwoRecordsOfOneSymbolWatchTwiceAndUnwatchOnce)
{
    CChartHistRequest* first = Request("IBM", kHIX, 10);
    CChartHistRequest* second = Request("IBM", kHDX, 5);
    ASSERT_TRUE(Complete(first));
    ASSERT_TRUE(Complete(second));
    EXPECT_EQ(first->GetRowCount(), 10);
    EXPECT_EQ(second->GetRowCount(), 5);
    ASSERT_TRUE(WaitSent("wIBM\r\n", 2));
    EXPECT_EQ(relay->clientLines().front(), "S,SET CLIENT NAME,HalvNyro Chart\n");

    Close(first);
    Close(second);
    ASSERT_TRUE(WaitSent("rIBM\r\n"));
    // The unwatch comes once, after the second record left.
    const std::vector<std::string> lines = relay->clientLines();
    EXPECT_EQ(Sent("wIBM\r\n"), 2);
    EXPECT_EQ(Sent("rIBM\r\n"), 1);
    EXPECT_EQ(lines.back(), "rIBM\r\n");
}

TEST_F(ChartFeed, ALineOfAnUnwantedSymbolIsUnwatched)
{
    CChartHistRequest* r = Request("IBM", kHDX, 1);
    ASSERT_TRUE(Complete(r));
    relay->sendToClient("Q,ZZZZ,1,1,,,,,,,10:00:00.000000,,,,01/05/2024,1.00,,,,,,C,,\r\n");
    EXPECT_TRUE(WaitSent("rZZZZ\r\n"));
    Close(r);
}

TEST_F(ChartFeed, ARecordSwitchedMidReplyTakesOnlyItsNewReply)
{
    // All of IBM's minute bars, then at once a few hundred of MSFT's.
    CChartHistRequest* r = Request("IBM", kHIX, 0, 60);
    // The record leaves the manager before it is emptied and renamed, then joins again under the
    // new symbol while the first reply may still be arriving.
    manager.RemoveRequest(r);
    r->ResetData();
    r->SetSymbol("MSFT");
    r->SetMaxDatapoints(300);
    manager.AddRequest(r);
    manager.SendHistoryRequest(r);
    // Stays -1 until completion is seen, and the count is taken in that same poll; a row leaking
    // in from the first reply would make it differ from 300.
    int rowsAtCompletion = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (r->IsComplete())
            rowsAtCompletion = r->GetRowCount();
        return rowsAtCompletion >= 0;
    }, kLimitMs));
    EXPECT_EQ(rowsAtCompletion, 300);
    Close(r);
}

TEST_F(ChartFeed, LiveTradesUpdateTheLastBarAndAppendBarsAtTheirEnd)
{
    CChartHistRequest* r = Request("IBM", kHIX, 10);
    ASSERT_TRUE(Complete(r));
    ASSERT_EQ(r->GetRowCount(), 10);
    ASSERT_TRUE(WaitSent("wIBM\r\n"));
    const OleDateTime lastBefore = r->GetTime(9).dateTime;
    // Ten minutes cross two five-minute boundaries wherever they start, so the 10 rows grow to at
    // least 12.
    ASSERT_TRUE(feed->step(600));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->GetRowCount() >= 12; }, kLimitMs));
    for (int i = 10; i < r->GetRowCount(); ++i) {
        const OleDateTime t = r->GetTime(i).dateTime;
        EXPECT_GT(t, lastBefore);
        // A bar stamped 10:05:00 gives 5 * 60 + 0 = 300, remainder 0; a trade's own time such as
        // 10:07:30 would leave 150.
        EXPECT_EQ((t.GetMinute() * 60 + t.GetSecond()) % 300, 0) << t.Format("%H:%M:%S");
        EXPECT_GE(r->GetHighAt(i), r->GetLowAt(i));
    }
    Close(r);
}

TEST_F(ChartFeed, RecordsLeftMidReplyOrAfterTheThreadAreFreed)
{
    const int before = CChartHistRequest::Alive();
    CChartHistRequest* loading = Request("IBM", kHIX, 0, 60);
    Close(loading);
    // Freeing may come after Close returns when a reply is under way, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CChartHistRequest::Alive() == before; }, kLimitMs));

    // Released just before the thread stops, and after it has.
    CChartHistRequest* early = Request("IBM", kHIX, 0, 60);
    CChartHistRequest* late = Request("MSFT", kHIX, 0, 60);
    Close(early);
    manager.StopThread();
    // Stopping the thread has freed the early record, leaving just the late one, which Release
    // then frees at once with no thread to wait for.
    EXPECT_EQ(CChartHistRequest::Alive(), before + 1);
    manager.Release(late);
    EXPECT_EQ(CChartHistRequest::Alive(), before);
}

TEST_F(ChartFeed, ALostLinkIsReportedAndTheNextThreadConnectsAfresh)
{
    CChartHistRequest* r = Request("IBM", kHDX, 3);
    ASSERT_TRUE(Complete(r));
    // The spy is attached before the feed stops so that the signal cannot be missed.
    QSignalSpy lost(&manager, &CChartRequestManager::LinkLost);
    EXPECT_FALSE(manager.IsLinkLost());
    feed->stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, kLimitMs));
    EXPECT_TRUE(manager.IsLinkLost());
    EXPECT_EQ(lost.count(), 1);

    // The last chart closes; the next one starts a thread that connects.
    Close(r);
    manager.StopThread();
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    manager.StartThread();
    // Starting a thread clears the lost state at once, before any new reply.
    EXPECT_FALSE(manager.IsLinkLost());
    CChartHistRequest* next = Request("IBM", kHDX, 3);
    ASSERT_TRUE(Complete(next));
    EXPECT_EQ(next->GetRowCount(), 3);
    Close(next);
}
