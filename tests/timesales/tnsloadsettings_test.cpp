// Settings changed in the time-and-sales window while its history loads
// (the feed holds every history reply until the test lets them go): the load
// is asked again as the settings now ask, and once it is in, the window shows
// what they ask for, row for row as the feed's own lines give it. The feed's
// lines are those of a second request, made with the same settings on a
// request thread of the test's own.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "controls/history/pages/generalpagemodel.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/hostedcontrol.h"
#include "support/casename.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnstestnames.h"
#include "tnswindowhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = halvtest::TnsWindowHost::kLimitMs;

// A row as the feed's lines make it: its kind, stamp, tick id, prices and sizes.
using Row = std::tuple<std::string, std::string, uint64_t, double, double, double, double, double, int64_t, int64_t>;

struct SettingsCase {
    const char* name;
    // Changes the General page as a user would.
    std::function<void(CGeneralPage&)> change;
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

struct TnsLoadSettings : ::testing::TestWithParam<SettingsCase> {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
    }
    void TearDown() override
    {
        if (observed)
            thread.RemoveRequest(&truth);
        thread.postThreadMessage(WM_QUIT);
        thread.wait(10000);
    }
    static Row RowOf(const TNS_TRADE_RECORD& r)
    {
        const std::string stamp =
            r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S") + "." + std::to_string(r.timeStamp.microseconds);
        return {r.info, stamp, r.tickId, r.price, r.bid, r.ask, r.open, r.close, r.size, r.totalVolume};
    }
    static std::vector<Row> Rows(const CTNSDataStore& store, const std::function<bool(const Row&)>& which)
    {
        std::vector<Row> out;
        for (int i = 0; i < store.GetRowCount(); ++i) {
            TNS_TRADE_RECORD r;
            store.GetRow(i, r);
            if (const Row row = RowOf(r); which(row))
                out.push_back(row);
        }
        return out;
    }
    static std::string Text(const Row& r)
    {
        return std::get<0>(r) + " " + std::get<1>(r) + " #" + std::to_string(std::get<2>(r)) + " "
               + std::to_string(std::get<3>(r));
    }
    // Row for row; else where they first differ.
    static void ExpectSame(const std::vector<Row>& shown, const std::vector<Row>& feed, const char* what)
    {
        const auto differ = std::mismatch(shown.begin(), shown.end(), feed.begin(), feed.end());
        EXPECT_TRUE(differ.first == shown.end() && differ.second == feed.end())
            << what << ": " << shown.size() << " shown, " << feed.size() << " in the feed; row "
            << (differ.first - shown.begin()) << " shows "
            << (differ.first == shown.end() ? std::string("nothing") : Text(*differ.first)) << " where the feed has "
            << (differ.second == feed.end() ? std::string("nothing") : Text(*differ.second));
    }
    static bool IsQuote(const Row& row)
    {
        const std::string& info = std::get<0>(row);
        return !info.empty() && info.find_first_of("CSEO") == std::string::npos;
    }
    // The same request as the window's, for more rows, with what its
    // settings ask for, on the test's own thread.
    void Observe(const CTNSDataStore& shown, const CTNSSettings& settings)
    {
        const HistoryRequestParams p = shown.GetRequestParams();
        thread.SetNameSource(&names);
        thread.SetPorts(feed.level1, feed.lookup);
        thread.start();
        truth.SetSymbol(p.symbol);
        truth.SetRequestType(p.type);
        truth.SetMaxDatapoints(p.maxDatapoints + 2000);
        truth.SetDays(p.days);
        truth.SetInterval(p.interval);
        truth.SetDataDirection("1");
        truth.SetRequestType(p.type);
        truth.SetQuoteUpdates(settings.quoteUpdates == 1);
        truth.SetExtendedTrades(settings.extended[size_t(settings.dataType)]);
        thread.AddRequest(&truth);
        observed = true;
        thread.SendHistoryRequest(&truth);
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--start", "2024-01-05 10:00:00", "--news-interval", "0",
                             "--hold-history"}};
    halvtest::TnsWindowHost window;
    TestNames names;
    CTNSDataStore truth;
    bool observed = false;
    // Last: it ends before the store goes.
    CTNSRequestManagerThread thread;
};

} // namespace

TEST_P(TnsLoadSettings, AChangeMadeWhileTheHistoryLoadsShowsOnceItHasLoaded)
{
    ASSERT_TRUE(window.open(QStringLiteral("IBM"), false));
    CListDlg* list = window.list;
    ASSERT_TRUE(list->IsBusy());
    // The symbol trades and quotes while its reply is held.
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(feed.step(10));
    ASSERT_TRUE(list->IsBusy()) << "the reply is still held";
    ASSERT_TRUE(list->OnSettings([&](CSettingsPropSheet& sheet) {
        QTimer::singleShot(0, &sheet, [&] {
            auto* general = qobject_cast<CGeneralPage*>(sheet.GetPage(0));
            EXPECT_TRUE(general);
            if (general)
                GetParam().change(*general);
            sheet.PressButton(PSBTN_OK);
        });
        return sheet.DoModal();
    }));
    EXPECT_TRUE(list->IsBusy()) << "loading again, as the settings now ask";
    Observe(*list->Store(), list->Settings());
    // Everything stamped from here on came after the change.
    const std::string changed = "2024-01-05 10:00:30";
    for (int s = 0; s < 6; ++s)
        ASSERT_TRUE(feed.step(10));
    ASSERT_TRUE(feed.releaseHistory());
    ASSERT_TRUE(window.waitLoaded()) << list->StatusText(0).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return truth.IsComplete(); }, kLimitMs));
    ASSERT_TRUE(feed.step(10));
    const CTNSDataStore& shown = *list->Store();
    const auto all = [](const Row&) { return true; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto a = Rows(shown, all), b = Rows(truth, all);
            return !a.empty() && !b.empty() && a.back() == b.back();
        },
        kLimitMs));

    // The trades (or bars) as the feed has them, from the window's first on.
    const auto trades = [](const Row& row) { return !IsQuote(row); };
    const std::vector<Row> shownTrades = Rows(shown, trades), feedTrades = Rows(truth, trades);
    ASSERT_FALSE(shownTrades.empty());
    const auto first = std::find(feedTrades.begin(), feedTrades.end(), shownTrades.front());
    ASSERT_NE(first, feedTrades.end());
    ExpectSame(shownTrades, std::vector<Row>(first, feedTrades.end()), "trades");
    // Everything since the change, quote changes with the trades, as the feed sent it.
    const auto since = [&](const Row& row) { return std::get<1>(row) >= changed; };
    ExpectSame(Rows(shown, since), Rows(truth, since), "since the change");
    const bool quotes = list->Settings().quoteUpdates == 1;
    EXPECT_EQ(quotes, !Rows(shown, [&](const Row& row) { return IsQuote(row) && since(row); }).empty());

    // The status and the columns say what the rows are.
    const bool minute = list->Settings().dataType == history::kMinute;
    EXPECT_EQ(list->StatusText(1).contains("Type(Minute)"), minute) << list->StatusText(1).toStdString();
    EXPECT_EQ(window.column("Open") >= 0, minute);
    if (minute) {
        const QString open = list->Grid()->GetItemText(1, window.column("Open"));
        EXPECT_NE(open.toDouble(), 0.0) << open.toStdString();
    }
    const bool extended = list->Settings().extended[size_t(list->Settings().dataType)];
    EXPECT_EQ(list->StatusText(0).contains("hidden"), false) << list->StatusText(0).toStdString();
    if (extended && !minute)
        EXPECT_TRUE(std::any_of(shownTrades.begin(), shownTrades.end(),
                                [](const Row& row) { return std::get<0>(row) == "E" || std::get<0>(row) == "O"; }));
    ASSERT_TRUE(window.host.grab().save(halvtest::outputDir() + "/timesales-load-settings-"
                                        + QString::fromLatin1(GetParam().name) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Window, TnsLoadSettings,
    ::testing::Values(
        SettingsCase{"QuoteUpdates", [](CGeneralPage& g) { g.findChild<QCheckBox*>("227")->click(); }},
        SettingsCase{"ExtendedTrades", [](CGeneralPage& g) { g.findChild<QCheckBox*>("226")->click(); }},
        SettingsCase{"Minute",
                     [](CGeneralPage& g) { g.findChild<QComboBox*>("229")->setCurrentIndex(history::kMinute); }}),
    halvtest::CaseName());

namespace {

// A window whose loads wait until the test lets the feed's replies go.
struct TnsLoadHeld : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
    }
    // The window takes commands and typing: no load holds it.
    ::testing::AssertionResult Usable() const
    {
        CListDlg* list = window.list;
        if (list->IsBusy())
            return ::testing::AssertionFailure() << "still loading";
        for (const char* bar : {"213", "232"})
            if (!list->findChild<QToolBar*>(QString::fromLatin1(bar))->isEnabled())
                return ::testing::AssertionFailure() << "toolbar " << bar << " disabled";
        if (!list->SymbolBox()->isEnabled() || !list->Command(ID_GET_DATA)->isEnabled())
            return ::testing::AssertionFailure() << "symbol box or Get Data disabled";
        return ::testing::AssertionSuccess();
    }
    void Type(const QString& symbol)
    {
        QLineEdit* edit = window.list->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, symbol);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--start", "2024-01-05 10:00:00", "--news-interval", "0",
                             "--hold-history"}};
    halvtest::TnsWindowHost window;
};

} // namespace

// The settings' OK asks a running load again; with a symbol the window
// refuses (or none), no load runs after it, and the window is free again.
TEST_F(TnsLoadHeld, ARefusedSymbolWhileALoadRunsLeavesTheWindowUsable)
{
    ASSERT_TRUE(window.open(QStringLiteral("IBM"), false));
    CListDlg* list = window.list;
    for (const char* text : {"IB,M", "IB M", "IB\x01M", ""}) {
        SCOPED_TRACE(text);
        Type(QStringLiteral("IBM"));
        ASSERT_TRUE(list->IsBusy());
        list->SymbolBox()->setEditText(QString::fromLatin1(text));
        ASSERT_TRUE(list->OnSettings([](CSettingsPropSheet&) { return IDOK; }));
        EXPECT_TRUE(Usable());
        EXPECT_TRUE(list->Symbol().isEmpty());
    }
}

// A symbol the host sets while a load runs is loaded as a typed one is: the
// running load is dropped, and the rows below the box are the new symbol's.
TEST_F(TnsLoadHeld, AHostsSymbolWhileALoadRunsIsLoaded)
{
    ASSERT_TRUE(window.open(QStringLiteral("IBM"), false));
    CListDlg* list = window.list;
    ASSERT_TRUE(list->IsBusy());
    window.ctrl->putProperty(kDispStockSymbol, QStringLiteral("MSFT"));
    EXPECT_EQ(list->SymbolText(), QStringLiteral("MSFT"));
    EXPECT_EQ(list->Symbol(), QStringLiteral("MSFT"));
    EXPECT_TRUE(list->IsBusy());
    ASSERT_TRUE(feed.releaseHistory());
    ASSERT_TRUE(window.waitLoaded()) << list->StatusText(0).toStdString();
    EXPECT_TRUE(list->StatusText(1).contains("(MSFT)")) << list->StatusText(1).toStdString();
    EXPECT_EQ(list->Store()->GetSymbol(), "MSFT");
    EXPECT_GT(list->Store()->GetRowCount(), 0);
    EXPECT_TRUE(Usable());
}
