// A time-and-sales window over real links: history from nyrolink, live
// trades from a stand-in level-1 feed. Trades with a time without seconds, a
// bid size below zero, a price no market gives, a tick id or a size past 32
// bits are rows, each value shown whole or, when refused, as an empty cell
// (as a history row shows it).
#include "controls/timesales/engine/tnsdatastore.h"

#include "outside/corewell/corewell.h"
#include "support/l1relay.h"
#include "support/livetradelines.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QElapsedTimer>
#include <algorithm>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

// History from nyrolink, live trades from a stand-in level-1 feed: a window
// on IBM whose watch the stand-in has seen.
struct TNSLiveTrades : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        halvtest::writeFeedPorts(level1.port(), feed.level2, feed.lookup, feed.admin);
        Corewell::IsSuiteRunning(0);
        ASSERT_TRUE(window.open(QStringLiteral("IBM"))) << window.list->StatusText(0).toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto lines = level1.clientLines();
                return std::find(lines.begin(), lines.end(), std::string("wIBM\r\n")) != lines.end();
            },
            halvtest::TnsWindowHost::kLimitMs));
    }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--start", "2026-12-16 10:00:00", "--news-interval", "0"}};
    L1Relay level1; // plays the level-1 feed: the key, then what the test sends
    halvtest::TnsWindowHost window;
};

} // namespace

TEST_F(TNSLiveTrades, TradesOutOfTheCommonAreRows)
{
    CTNSDataStore* store = window.list->Store();
    const uint64_t before = store->GetAppendCount();
    std::string lines = "T,20261216 15:35:00\n";
    for (const auto& t : halvtest::kMustShowTrades)
        lines += halvtest::MustShowLine(t, "12/16/2026");
    level1.sendToClient(lines);
    const int price = window.column("Price");
    ASSERT_GE(price, 0);
    const uint64_t trades = std::size(halvtest::kMustShowTrades);
    // The newest trade on top.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.list->OnTimer();
            return store->GetAppendCount() >= before + trades
                   && window.list->Grid()->GetItemText(1, price).toDouble() == 102.0;
        },
        halvtest::TnsWindowHost::kLimitMs))
        << "rows taken: " << store->GetAppendCount() - before << ", top price "
        << window.list->Grid()->GetItemText(1, price).toStdString();
    EXPECT_EQ(store->GetAppendCount(), before + trades);
    const auto cell = [&](int newest, const char* title) {
        return window.list->Grid()->GetItemText(newest, window.column(title)).toStdString();
    };
    EXPECT_EQ(std::stod(cell(5, "Price")), 101.25);
    EXPECT_EQ(cell(5, "Time").substr(0, 8), "15:30:00");
    EXPECT_EQ(std::stod(cell(4, "Price")), 101.5);
    EXPECT_EQ(cell(4, "B Size"), "") << "a refused bid size is an empty cell";
    EXPECT_EQ(cell(4, "A Size"), "400");
    EXPECT_EQ(cell(3, "Price"), "") << "a refused price is an empty cell; the trade is still a row";
    EXPECT_EQ(cell(3, "Time").substr(0, 8), "15:31:30");
    EXPECT_EQ(cell(3, "Inc Vol"), "100");
    EXPECT_EQ(cell(2, "TickID"), "5000000000");
    EXPECT_EQ(cell(1, "Inc Vol"), "5000000000");
    EXPECT_EQ(cell(1, "Time").substr(0, 8), "15:33:00");
    const QString path = halvtest::outputDir() + QStringLiteral("/tns-live-trades.png");
    EXPECT_TRUE(window.host.grab().save(path, "PNG"));
}

// Trades whose time does not read (blank, 25:00, 24:00:00, 12abc) are rows
// of their day with an empty time cell, their price and size as sent, as a
// refused price is a row with an empty price cell.
TEST_F(TNSLiveTrades, ATradeWhoseTimeDoesNotReadIsARowWithAnEmptyTime)
{
    CTNSDataStore* store = window.list->Store();
    const uint64_t before = store->GetAppendCount();
    // Each its own price; a good trade last, so the newest row shows all came.
    std::string lines = "T,20261216 15:35:00\n";
    const size_t unread = std::size(halvtest::kUnreadTradeTimes);
    for (size_t i = 0; i < unread; ++i) {
        auto f = halvtest::GoodTradeFields();
        f[14] = "12/16/2026";
        f[10] = halvtest::kUnreadTradeTimes[i];
        f[15] = std::to_string(101 + int(i));
        f[3] = std::to_string(10 + int(i));
        lines += halvtest::TradeLineOf(f) + "\n";
    }
    auto good = halvtest::GoodTradeFields();
    good[14] = "12/16/2026";
    good[10] = "15:34:00.000000";
    good[15] = "110.00";
    lines += halvtest::TradeLineOf(good) + "\n";
    level1.sendToClient(lines);
    const int price = window.column("Price");
    ASSERT_GE(price, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.list->OnTimer();
            return store->GetAppendCount() >= before + unread + 1
                   && window.list->Grid()->GetItemText(1, price).toDouble() == 110.0;
        },
        halvtest::TnsWindowHost::kLimitMs))
        << "rows taken: " << store->GetAppendCount() - before;
    EXPECT_EQ(store->GetAppendCount(), before + unread + 1);
    const auto cell = [&](size_t newest, const char* title) {
        return window.list->Grid()->GetItemText(int(newest), window.column(title)).toStdString();
    };
    EXPECT_EQ(cell(1, "Time").substr(0, 8), "15:34:00");
    for (size_t i = 0; i < unread; ++i) {
        const size_t row = unread + 1 - i; // the first sent is the oldest
        SCOPED_TRACE(std::string("time \"") + halvtest::kUnreadTradeTimes[i] + "\"");
        EXPECT_EQ(cell(row, "Time"), "");
        EXPECT_EQ(std::stod(cell(row, "Price")), 101.0 + double(i));
        EXPECT_EQ(cell(row, "Inc Vol"), std::to_string(10 + i));
        if (window.column("Date") >= 0) {
            EXPECT_EQ(cell(row, "Date"), "2026-12-16");
        }
    }
    const QString path = halvtest::outputDir() + QStringLiteral("/tns-live-trades-without-a-time.png");
    EXPECT_TRUE(window.host.grab().save(path, "PNG"));
}

// After the load, a feed that sends only the fields that changed: trades
// whose tick id is empty or 0 and quote changes without a tick id or a day's
// volume, all of the history's own day. None is evidence that the history
// holds the line: each is a row.
TEST_F(TNSLiveTrades, LinesWithoutATickIdOrVolumeAreShownAfterTheLoad)
{
    CTNSDataStore* store = window.list->Store();
    store->SetQuoteUpdates(true);
    const uint64_t before = store->GetAppendCount();
    const struct {
        const char* tickId;
        const char* contents;
        const char* price;
    } sent[] = {{"", "C", "101.00"}, {"0", "C", "101.10"}, {"", "b", ""}, {"", "a", ""}, {"", "ba", ""},
                {"999999", "C", "110.00"}};
    std::string lines = "T,20261216 15:35:00\n";
    for (const auto& l : sent) {
        auto f = halvtest::GoodTradeFields();
        f[14] = "12/16/2026";
        f[10] = "15:34:00.000000";
        f[2] = ""; // the day's volume
        f[17] = l.tickId;
        f[21] = l.contents;
        f[15] = l.price;
        if (!*l.price)
            f[3] = f[18] = f[22] = ""; // a quote change: no trade's size, market or conditions
        lines += halvtest::TradeLineOf(f) + "\n";
    }
    level1.sendToClient(lines);
    const int price = window.column("Price");
    ASSERT_GE(price, 0);
    const uint64_t rows = std::size(sent);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window.list->OnTimer();
            return store->GetAppendCount() >= before + rows
                   && window.list->Grid()->GetItemText(1, price).toDouble() == 110.0;
        },
        halvtest::TnsWindowHost::kLimitMs))
        << "rows taken: " << store->GetAppendCount() - before;
    EXPECT_EQ(store->GetAppendCount(), before + rows);
    const auto cell = [&](size_t newest, const char* title) {
        return window.list->Grid()->GetItemText(int(newest), window.column(title)).toStdString();
    };
    EXPECT_EQ(std::stod(cell(6, "Price")), 101.0);
    EXPECT_EQ(std::stod(cell(5, "Price")), 101.1);
    EXPECT_EQ(cell(4, "Trade Conditions"), "BID");
    EXPECT_EQ(cell(3, "Trade Conditions"), "ASK");
    EXPECT_EQ(cell(2, "Trade Conditions"), "BID/ASK");
    const QString path = halvtest::outputDir() + QStringLiteral("/tns-live-lines-without-a-tick-id.png");
    EXPECT_TRUE(window.host.grab().save(path, "PNG"));
}
