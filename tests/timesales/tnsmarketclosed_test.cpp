// The time-and-sales window after the close: the session's rows stay and the
// window says the market is closed, also why no row comes when the trades
// after the close are extended ones it does not show.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/marketsessionstate.h"
#include "feedwire/exchangehours.h"
#include "platform/oledatetime.h"
#include "outside/corewell/corewell.h"

#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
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

// The feed tells the time every second; the relay holds its time lines back
// until the window has been seen, so no load lets one come first.
TEST_F(TNSMarketClosed, BeforeTheFeedSaysTheTimeNothingIsClaimed)
{
    L1Relay& relay = feed.relayLevel1();
    relay.holdTimeLines(true);
    ASSERT_TRUE(Load(false));
    const int rows = w.list->Store()->GetRowCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.list->StatusText(0).startsWith("Displaying"); }, kLimitMs))
        << w.list->StatusText(0).toStdString();
    // Told the time, it says the market is closed.
    relay.holdTimeLines(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.list->StatusText(0) == Expected(timesales::kClosedExtendedHidden, rows); },
                                kLimitMs))
        << w.list->StatusText(0).toStdString();
}

// A feed started after hours on the exchange's real hours lists the session
// that ran last, as a feed does after the close: its regular trades are in
// the list, a later day has no regular trade (before its open, from 04:00,
// only extended ones), and the window says the market is closed. The
// machine's clock is given as its own zone shows the moment.
struct AfterHoursStart {
    const char* name;
    const char* utc;   // the moment of the start
    int sessionDate;   // YYYYMMDD of the session served
};

void PrintTo(const AfterHoursStart& start, std::ostream* out) { *out << start.name; }

class TNSAfterHours : public ::testing::TestWithParam<AfterHoursStart> {
protected:
    static QStringList Args(const char* utc)
    {
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(utc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString machine = QDateTime(moment.date(), moment.time(), QTimeZone::utc())
                                    .toLocalTime()
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return {"--hours", "real", "--machine-time", machine, "--news-interval", "0"};
    }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, Args(GetParam().utc)};
    halvtest::TnsWindowHost w;
};

TEST_P(TNSAfterHours, TheSessionJustEndedIsListedAndTheMarketSaidClosed)
{
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0);
    w.host.resize(760, 460);
    w.ctrl = new CTimeAndSalesCtrl(&w.host);
    w.ctrl->setGeometry(w.host.rect());
    w.host.show();
    w.list = w.ctrl->ListDlg();
    ASSERT_TRUE(w.list && w.list->IsInitialised());
    // Extended trades shown: none may come from a day after the session.
    w.list->Settings().extended[0] = true;
    QTest::keyClicks(w.list->SymbolBox()->lineEdit(), QStringLiteral("MSFT"));
    QTest::keyClick(w.list->SymbolBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.list->IsBusy() && w.list->Store() && w.list->Store()->IsComplete(); },
                                kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.list->StatusText(0).startsWith(MarketSessionState::ClosedText()); }, kLimitMs))
        << w.list->StatusText(0).toStdString();
    const CTNSDataStore& store = *w.list->Store();
    int regular = 0, laterRegular = 0;
    for (int i = 0; i < store.GetRowCount(); ++i) {
        TNS_TRADE_RECORD row;
        store.GetRow(i, row);
        const OleDateTime& t = row.timeStamp.dateTime;
        const int date = t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
        const int second = (t.GetHour() * 60 + t.GetMinute()) * 60 + t.GetSecond();
        laterRegular += date > GetParam().sessionDate && (second >= kExchangeOpenSecond || row.info != "E") ? 1 : 0;
        regular += date == GetParam().sessionDate && second > kExchangeOpenSecond && second <= kExchangeCloseSecond
                       && row.info != "E" ? 1 : 0;
    }
    // A print a minute at least through the 390 minutes of the session.
    EXPECT_GE(regular, 300);
    EXPECT_EQ(laterRegular, 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, TNSAfterHours,
                         ::testing::Values(AfterHoursStart{"FridayAt17", "2024-01-05 22:00:00", 20240105},
                                           AfterHoursStart{"SaturdayAt11", "2024-01-06 16:00:00", 20240105},
                                           AfterHoursStart{"TuesdayAt05", "2024-01-09 10:00:00", 20240108}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
