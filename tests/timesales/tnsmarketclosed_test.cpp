// The time-and-sales window after the close: the session's rows stay and the
// window says the market is closed, also why no row comes when the trades
// after the close are extended ones it does not show.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/marketsessionstate.h"
#include "outside/corewell/corewell.h"

#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = 30000;

struct TNSMarketClosed : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0); // this process is the main program
    }
    // Opens the symbol and waits until its history is in.
    bool Load(bool extended)
    {
        w.host.resize(760, 460);
        w.ctrl = new CTimeAndSalesCtrl(&w.host);
        w.ctrl->setGeometry(w.host.rect());
        w.host.show();
        w.list = w.ctrl->ListDlg();
        if (!w.list || !w.list->IsInitialised())
            return false;
        w.list->Settings().extended[0] = extended;
        QLineEdit* edit = w.list->SymbolBox()->lineEdit();
        QTest::keyClicks(edit, QStringLiteral("MSFT"));
        QTest::keyClick(edit, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !w.list->IsBusy() && w.list->Store() && w.list->Store()->IsComplete(); },
                               kLimitMs);
    }
    bool SaysClosed()
    {
        return QTest::qWaitFor(
            [&] { return w.list->StatusText(0).startsWith(MarketSessionState::ClosedText()); }, kLimitMs);
    }
    static QString Expected(const char* format, int rows)
    {
        return QString::fromLatin1(format).arg(MarketSessionState::ClosedText()).arg(rows);
    }

    // The simulated exchange on its real hours, half an hour after the close.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--start", "2024-01-05 16:30:00"}};
    halvtest::TnsWindowHost w;
};

TEST_F(TNSMarketClosed, WithExtendedTradesHiddenTheListKeepsTheSessionAndSaysWhyItIsStill)
{
    ASSERT_TRUE(Load(false));
    const int rows = w.list->Store()->GetRowCount();
    ASSERT_GT(rows, 0); // the session's trades
    ASSERT_TRUE(feed.step(5));
    ASSERT_TRUE(SaysClosed()) << w.list->StatusText(0).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.list->StatusText(0) == Expected(timesales::kClosedExtendedHidden, rows); },
                                kLimitMs))
        << w.list->StatusText(0).toStdString();
    EXPECT_EQ(w.list->Store()->GetRowCount(), rows);
    EXPECT_EQ(w.list->Grid()->GetRowCount(), rows + 1);
    ASSERT_TRUE(w.host.grab().save(halvtest::outputDir() + "/timesales-market-closed.png"));
}

TEST_F(TNSMarketClosed, WithExtendedTradesShownTheyArriveUnderTheClosedText)
{
    ASSERT_TRUE(Load(true));
    const int rows = w.list->Store()->GetRowCount();
    ASSERT_GT(rows, 0);
    ASSERT_TRUE(feed.step(60));
    ASSERT_TRUE(SaysClosed()) << w.list->StatusText(0).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.list->Store()->GetRowCount() > rows; }, kLimitMs));
    const int now = w.list->Store()->GetRowCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.list->StatusText(0) == Expected(timesales::kClosedDisplaying, now); }, kLimitMs))
        << w.list->StatusText(0).toStdString();
}

TEST_F(TNSMarketClosed, BeforeTheFeedSaysTheTimeNothingIsClaimed)
{
    ASSERT_TRUE(Load(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.list->StatusText(0).startsWith("Displaying"); }, kLimitMs))
        << w.list->StatusText(0).toStdString();
}

} // namespace
