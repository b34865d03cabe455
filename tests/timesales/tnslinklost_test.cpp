// The time-and-sales window when its feed goes away, does not answer or
// refuses a symbol, and the condition names while the lookup port cannot be
// reached.
#include "feedwire/suiteconstants.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tradeconditions.h"

#include "common/feedlinkstate.h"
#include "outside/corewell/corewell.h"

#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = 30000;

struct TNSLinkLost : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0); // this process is the main program
    }
    // The first row's cells as the list paints them.
    static bool StaleCells(const halvtest::TnsWindowHost& w)
    {
        GridNotifyRecord record;
        record.row = 1;
        record.col = 0;
        return w.list->OnGetDispInfo(record) && record.item.fgColour == FeedLinkState::StaleColor();
    }
    static bool lost(const halvtest::TnsWindowHost& w)
    {
        return w.list->StatusText(0) == FeedLinkState::LostText() && StaleCells(w);
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
};

TEST_F(TNSLinkLost, TheWindowShowsTheLostLinkAndEachNewWindowAfterTheLastIsLive)
{
    auto w = std::make_unique<halvtest::TnsWindowHost>();
    ASSERT_TRUE(w->open("IBM")) << w->list->StatusText(0).toStdString();
    const int rows = w->list->Store()->GetRowCount();

    feed.stop();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost(*w); }, halvtest::kWaitLimitMs)) << w->list->StatusText(0).toStdString();
    // Told by the closed link, not by a question left unanswered.
    EXPECT_LT(clock.elapsed(), halv::kQuietAskMs / 2);
    EXPECT_EQ(w->list->Store()->GetRowCount(), rows); // kept, greyed
    const QImage shot = w->host.grab().toImage();
    ASSERT_TRUE(shot.save(halvtest::outputDir() + "/timesales-link-lost.png"));
    // Every value below the titles drawn in the stale grey.
    QRect values = halvtest::areaIn(&w->host, w->list->Grid()->viewport());
    values.setTop(values.top() + w->list->Grid()->GetFixedRowHeight());
    EXPECT_GE(halvtest::darkestGrey(shot, values), FeedLinkState::StaleColor().red() - 2);
    // A new request on the lost link does not wait for ever.
    w->list->OnGetData();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !w->list->IsBusy() && w->list->StatusText(0) == FeedLinkState::LostText(); }, halvtest::kWaitLimitMs));

    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    w.reset();
    for (int round = 0; round < 20; ++round) {
        w = std::make_unique<halvtest::TnsWindowHost>();
        ASSERT_TRUE(w->open(round % 2 ? "MSFT" : "IBM"))
            << "round " << round << ": " << w->list->StatusText(0).toStdString();
        EXPECT_GT(w->list->Store()->GetRowCount(), 0);
        EXPECT_FALSE(StaleCells(*w));
        w.reset();
    }
}

// A feed that leaves a question unanswered: said and greyed, the request and
// the link kept, and live again at the link's next line in the same window.
TEST_F(TNSLinkLost, AFeedThatDoesNotAnswerIsSaidGreyedAndLiveAgainOnTheSameLink)
{
    halvtest::TnsWindowHost w;
    ASSERT_TRUE(w.open("IBM")) << w.list->StatusText(0).toStdString();
    FeedLinkState& link = w.ctrl->Thread()->LinkState(); // where the thread reports
    link.SetUnanswered(29);
    EXPECT_EQ(w.list->StatusText(0), link.StatusText());
    EXPECT_TRUE(w.list->StatusText(0).contains("has not answered for 29 s")) << w.list->StatusText(0).toStdString();
    EXPECT_TRUE(StaleCells(w));
    // The list's refresh keeps saying it, the seconds as they grow.
    link.SetUnanswered(30);
    w.list->OnTimer();
    EXPECT_TRUE(w.list->StatusText(0).contains("has not answered for 30 s")) << w.list->StatusText(0).toStdString();
    // The whole sentence shows.
    const QLabel* status = w.host.findChild<QLabel*>();
    for (QLabel* label : w.host.findChildren<QLabel*>())
        if (label->text() == w.list->StatusText(0))
            status = label;
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status->width() >= status->fontMetrics().horizontalAdvance(status->text()); }, kLimitMs))
        << status->width();
    const QImage shot = w.host.grab().toImage();
    ASSERT_TRUE(shot.save(halvtest::outputDir() + "/timesales-unanswered.png"));
    QRect values = halvtest::areaIn(&w.host, w.list->Grid()->viewport());
    values.setTop(values.top() + w.list->Grid()->GetFixedRowHeight());
    EXPECT_GE(halvtest::darkestGrey(shot, values), FeedLinkState::StaleColor().red() - 2);

    link.SetLive();
    EXPECT_TRUE(w.list->StatusText(0).startsWith("Displaying")) << w.list->StatusText(0).toStdString();
    EXPECT_FALSE(StaleCells(w));
    const int rows = w.list->Store()->GetRowCount();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(1);
            return w.list->Store()->GetRowCount() > rows + 2;
        },
        kLimitMs));
    EXPECT_TRUE(w.waitLoaded()) << w.list->StatusText(0).toStdString();
    EXPECT_FALSE(StaleCells(w));
    EXPECT_LT(halvtest::darkestGrey(w.host.grab().toImage(), values), FeedLinkState::StaleColor().red() - 2);
}

TEST_F(TNSLinkLost, ASymbolTheFeedRefusesSaysSoInTheStatus)
{
    halvtest::TnsWindowHost w;
    ASSERT_TRUE(w.open("ZZZZQ9", false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.list->IsBusy(); }, kLimitMs));
    EXPECT_EQ(w.list->StatusText(0), "No data for ZZZZQ9: the feed answered \"Invalid symbol\".");
    ASSERT_TRUE(w.host.grab().save(halvtest::outputDir() + "/timesales-invalid-symbol.png"));

    // Texts the feed can never know are refused before any request (the box
    // itself keeps symbols short).
    for (const QString& typed : {QStringLiteral("\u00c4BC"), QStringLiteral("BRK A")}) {
        w.list->SymbolBox()->setEditText(typed);
        w.list->OnGetData();
        EXPECT_EQ(w.list->StatusText(0), QStringLiteral("\"%1\" is an Invalid Symbol.").arg(typed));
        EXPECT_FALSE(w.list->IsBusy());
    }
}

// Counts the failed fetches of the conditions table.
std::atomic<int> g_failedFetches{0};
QtMessageHandler g_previous = nullptr;
void CountFetches(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("trade conditions")))
        ++g_failedFetches;
    if (g_previous)
        g_previous(type, context, text);
}

TEST(TNSConditions, AClosedLookupPortCostsOneTryPerReplyNotOnePerRow)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::OwnThread);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QLoggingCategory::setFilterRules(QStringLiteral("halv.controls.timesales.warning=true"));
    g_previous = qInstallMessageHandler(CountFetches);

    CTNSRequestManagerThread thread;
    thread.SetPorts(feed.level1, feed.lookup);
    // The history comes; the conditions table cannot.
    CTradeConditions::Instance().SetPort(halvtest::freePort());
    CTNSDataStore store;
    store.SetSymbol("IBM");
    store.SetDataDirection("1");
    store.SetMaxDatapoints(5000);
    store.SetExtendedTrades(true);
    store.SetRequestType(kHTX);
    thread.start();
    thread.SendHistoryRequest(&store);
    const bool complete = QTest::qWaitFor([&] { return store.IsComplete(); }, 60000);
    thread.postThreadMessage(WM_QUIT);
    thread.wait();
    qInstallMessageHandler(g_previous);
    CTradeConditions::Instance().SetPort(0);

    ASSERT_TRUE(complete);
    EXPECT_EQ(store.GetRowCount(), 5000);
    EXPECT_GE(g_failedFetches.load(), 1);
    EXPECT_LE(g_failedFetches.load(), 2); // the link's start and the reply
    EXPECT_FALSE(CTradeConditions::Instance().IsLoaded());
}

} // namespace
