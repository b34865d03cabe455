// The time-and-sales window against nyrolink on a clock a hundred times as
// fast, loaded again and switched between two busy symbols, during loads and
// after them: every trade from the history's first row on is shown once, as
// the feed's own history has it, and no row of another symbol. A relay in
// front of the level-1 port can hold the window's watch back until its
// history is in, as a feed that reads the watch late does.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/timeandsalesctrl.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "outside/corewell/corewell.h"
#include "platform/hostedcontrol.h"
#include "support/casename.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnstestnames.h"
#include "tnswindowhost.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = halvtest::TnsWindowHost::kLimitMs;

// A trade as shown: its stamp to the microsecond, tick id, price and size.
using Trade = std::tuple<std::string, uint64_t, double, int64_t>;

std::vector<Trade> Trades(const CTNSDataStore& store)
{
    std::vector<Trade> out;
    for (int i = 0; i < store.GetRowCount(); ++i) {
        TNS_TRADE_RECORD r;
        store.GetRow(i, r);
        if (r.info.find_first_of("CEOS") == std::string::npos)
            continue; // a quote change
        out.emplace_back(r.timeStamp.dateTime.Format("%Y-%m-%d %H:%M:%S") + "." + std::to_string(r.timeStamp.microseconds),
                         r.tickId, r.price, r.size);
    }
    return out;
}

std::string Text(const Trade& t)
{
    return std::get<0>(t) + " #" + std::to_string(std::get<1>(t)) + " " + std::to_string(std::get<2>(t)) + " x "
           + std::to_string(std::get<3>(t));
}

enum class Load { GetData, SettingsOk };

struct TNSSeamWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        relay = &feed.relayLevel1(); // before the window's thread reads the ports
        Corewell::IsSuiteRunning(0);
        thread.SetNameSource(&names);
        thread.SetPorts(feed.level1, feed.lookup);
        thread.start();
    }
    void TearDown() override
    {
        thread.postThreadMessage(WM_QUIT);
        thread.wait(10000);
    }
    // Opens the window on symbol with the last ticks, quote changes on or off.
    void Open(const QString& symbol, bool quotes)
    {
        ASSERT_TRUE(window.open(QString(), false));
        list = window.list;
        CTNSSettings& s = list->Settings();
        s.recentTypes[0] = 0; // the last ticks
        s.datapoints[0] = 300;
        s.quoteUpdates = quotes ? 1 : 0;
        // A quote change with an extended trade is a trade row whatever this
        // says: the history then has them too.
        s.extended[0] = true;
        Type(symbol);
        ASSERT_TRUE(Loaded());
    }
    void Type(const QString& symbol)
    {
        QLineEdit* edit = list->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, symbol);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void LoadAgain(Load how)
    {
        if (how == Load::GetData)
            list->Command(ID_GET_DATA)->trigger();
        else
            ASSERT_TRUE(list->OnSettings([](CSettingsPropSheet&) { return IDOK; }));
    }
    // Loaded, with live trades after the history.
    bool Loaded()
    {
        if (!window.waitLoaded())
            return false;
        const CTNSDataStore& store = *list->Store();
        return QTest::qWaitFor([&] {
            return store.IsComplete() && store.GetAppendCount() >= store.GetCompleteAppendCount() + 20;
        }, kLimitMs);
    }
    // The window's trades are a run of the feed's own, the newest shown and
    // more after it: none missing, none twice, none of another symbol.
    void ExpectTheFeedsTrades(const std::string& symbol, const char* what)
    {
        SCOPED_TRACE(what);
        const std::vector<Trade> shown = Trades(*list->Store());
        ASSERT_GT(shown.size(), 300u);
        CTNSDataStore truth;
        truth.SetSymbol(symbol);
        truth.SetMaxDatapoints(int(shown.size()) + 30000);
        truth.SetDataDirection("1");
        truth.SetExtendedTrades(list->Settings().extended[0]);
        truth.SetRequestType(kHTX);
        thread.SendHistoryRequest(&truth);
        ASSERT_TRUE(QTest::qWaitFor([&] { return truth.IsComplete(); }, kLimitMs));
        const std::vector<Trade> all = Trades(truth);
        const auto first = std::find(all.begin(), all.end(), shown.front());
        ASSERT_NE(first, all.end()) << "the first row " << Text(shown.front()) << " is no trade of " << symbol;
        // The feed's history may not hold its newest trades yet.
        const std::vector<Trade> feedRun(first, all.end());
        const auto differ = std::mismatch(shown.begin(), shown.end(), feedRun.begin(), feedRun.end());
        EXPECT_TRUE(differ.first == shown.end() || differ.second == feedRun.end())
            << "row " << (differ.first - shown.begin()) << " of " << shown.size() << " shows "
            << Text(*differ.first) << " where the feed has " << Text(*differ.second);
        EXPECT_GE(feedRun.size() + 5, shown.size()) << "more trades shown than the feed has";
    }
    // Holds the window's next watch of symbol back at the relay until its
    // history is in.
    void HoldWatch(const std::string& symbol)
    {
        const std::string watch = "w" + symbol + "\r";
        relay->holdClientLines([watch](std::string_view line) { return line.substr(0, watch.size()) == watch; });
    }
    bool LetWatchGo()
    {
        const bool held = QTest::qWaitFor([&] { return !relay->heldClientLines().empty(); }, kLimitMs);
        const bool in = window.waitLoaded();
        relay->holdClientLines({});
        return held && in;
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--clock-speed", "100", "--start", "2024-01-05 10:00:00", "--news-interval", "0"}};
    L1Relay* relay = nullptr;
    halvtest::TnsWindowHost window;
    CListDlg* list = nullptr;
    TestNames names;
    // Last: it ends before the stores go.
    CTNSRequestManagerThread thread;
};

struct LoadCase {
    const char* name;
    Load how;
    bool quotes;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

struct TNSSeamWindowLoads : TNSSeamWindow, ::testing::WithParamInterface<LoadCase> {};

} // namespace

// Loaded again by Get Data or the settings' OK, quote changes on or off:
// every trade from the history's first row on, once.
TEST_P(TNSSeamWindowLoads, LoadedAgainEveryTradeOnce)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("MSFT"), GetParam().quotes));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(LoadAgain(GetParam().how));
        ASSERT_TRUE(Loaded()) << list->StatusText(0).toStdString();
        ASSERT_NO_FATAL_FAILURE(ExpectTheFeedsTrades("MSFT", "loaded again"));
    }
    // And with the watch seen by the feed only after the history is made.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        HoldWatch("MSFT");
        ASSERT_NO_FATAL_FAILURE(LoadAgain(GetParam().how));
        ASSERT_TRUE(LetWatchGo());
        ASSERT_TRUE(Loaded()) << list->StatusText(0).toStdString();
        ASSERT_NO_FATAL_FAILURE(ExpectTheFeedsTrades("MSFT", "a late watch"));
    }
}

INSTANTIATE_TEST_SUITE_P(Window, TNSSeamWindowLoads,
                         ::testing::Values(LoadCase{"GetData", Load::GetData, false},
                                           LoadCase{"GetDataQuotes", Load::GetData, true},
                                           LoadCase{"SettingsOk", Load::SettingsOk, false},
                                           LoadCase{"SettingsOkQuotes", Load::SettingsOk, true}),
                         halvtest::CaseName());

// Switched between two busy symbols, typed after a load and from the host
// while one runs: the new symbol's trades once each, none of the old.
TEST_F(TNSSeamWindow, SymbolChangesDuringAndAfterLoadsShowOnlyTheNewSymbolsTrades)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("MSFT"), true));
    const std::string symbols[] = {"IBM", "MSFT"};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string next = symbols[round % 2];
        if (round % 3 == 2) {
            // From the host while the load of the other symbol runs.
            window.ctrl->putProperty(kDispStockSymbol, QString::fromStdString(symbols[(round + 1) % 2]));
            ASSERT_TRUE(list->IsBusy());
            window.ctrl->putProperty(kDispStockSymbol, QString::fromStdString(next));
        } else if (round % 3 == 1) {
            HoldWatch(next);
            Type(QString::fromStdString(next));
            ASSERT_TRUE(LetWatchGo());
        } else {
            Type(QString::fromStdString(next));
        }
        ASSERT_TRUE(Loaded()) << list->StatusText(0).toStdString();
        EXPECT_EQ(list->SymbolText().toStdString(), next);
        EXPECT_EQ(list->Symbol().toStdString(), next);
        ASSERT_NO_FATAL_FAILURE(ExpectTheFeedsTrades(next, "after a switch"));
    }
}
