// The tick chart against nyrolink on a clock a hundred times as fast,
// switched between two busy symbols, typed after a load and from the host
// while one runs, and with its watch held back at a relay until its history
// is in: every trade from the history's first row on is a tick once, as the
// feed's own history has it, and none of another symbol.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartdlg.h"

#include "outside/corewell/corewell.h"
#include "platform/hostedcontrol.h"
#include "support/l1relay.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace halv;
using namespace halv::chart;

namespace {

constexpr int kLimitMs = 30000;

// A tick as drawn: its tick id and price.
using Tick = std::tuple<int64_t, double>;

std::vector<Tick> Ticks(const CChartHistRequest& r)
{
    std::vector<Tick> out;
    for (int i = 0; i < r.GetRowCount(); ++i) {
        sHIST_ROW row;
        r.GetRow(i, row);
        out.emplace_back(row.tickId, row.last);
    }
    return out;
}

struct ChartSeamWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        relay = &feed.relayLevel1(); // before the charts' thread reads the ports
        Corewell::IsSuiteRunning(0);
        truthThread.SetPorts(feed.level1, feed.lookup);
        truthThread.start();
        host.resize(900, 560);
        ctrl = new CChartCtrl(&host);
        ctrl->setGeometry(host.rect());
        host.show();
        chart = ctrl->ChartDlg();
    }
    void Type(const QString& text)
    {
        QLineEdit* edit = chart->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Loaded, with live ticks after the history.
    bool Loaded()
    {
        CChartHistRequest& r = *chart->Request();
        int rows = -1;
        return QTest::qWaitFor([&] {
            if (!r.IsComplete())
                return false;
            if (rows < 0)
                rows = r.GetRowCount();
            return r.GetRowCount() >= rows + 20;
        }, kLimitMs);
    }
    // The chart's ticks are a run of the feed's own: none missing, none
    // twice, none of another symbol.
    void ExpectTheFeedsTicks(const std::string& symbol)
    {
        const std::vector<Tick> shown = Ticks(*chart->Request());
        ASSERT_GT(shown.size(), 20u);
        auto* truth = new CChartHistRequest;
        truth->SetSymbol(symbol);
        truth->SetRequestType(kHTX);
        truth->SetMaxDatapoints(int(shown.size()) + 30000);
        truth->SetDataDirection("1");
        truthThread.SendHistoryRequest(truth);
        const bool complete = QTest::qWaitFor([&] { return truth->IsComplete(); }, kLimitMs);
        const std::vector<Tick> all = Ticks(*truth);
        truthThread.Release(truth);
        ASSERT_TRUE(complete);
        const auto first = std::find(all.begin(), all.end(), shown.front());
        ASSERT_NE(first, all.end()) << "the first tick #" << std::get<0>(shown.front()) << " is none of " << symbol;
        const std::vector<Tick> run(first, all.end());
        const auto differ = std::mismatch(shown.begin(), shown.end(), run.begin(), run.end());
        EXPECT_TRUE(differ.first == shown.end() || differ.second == run.end())
            << "tick " << (differ.first - shown.begin()) << " of " << shown.size() << " is #"
            << std::get<0>(*differ.first) << " where the feed has #" << std::get<0>(*differ.second);
        EXPECT_GE(run.size() + 5, shown.size()) << "more ticks shown than the feed has";
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--clock-speed", "100", "--start", "2024-01-05 10:00:00", "--news-interval", "0"}};
    L1Relay* relay = nullptr;
    CChartRequestManagerThread truthThread;
    QWidget host;
    CChartCtrl* ctrl = nullptr;
    CChartDlg* chart = nullptr;
};

} // namespace

TEST_F(ChartSeamWindow, SymbolChangesDuringAndAfterLoadsDrawOnlyTheNewSymbolsTicks)
{
    ASSERT_TRUE(chart->IsInitialised());
    Type(QStringLiteral("MSFT"));
    ASSERT_TRUE(Loaded());
    ASSERT_NO_FATAL_FAILURE(ExpectTheFeedsTicks("MSFT"));
    const std::string symbols[] = {"IBM", "MSFT"};
    for (int round = 0; round < 9; ++round) {
        SCOPED_TRACE(round);
        const std::string next = symbols[round % 2];
        if (round % 3 == 2) {
            // From the host while the load of the other symbol runs.
            ctrl->putProperty(kDispStockSymbol, QString::fromStdString(symbols[(round + 1) % 2]));
            ASSERT_FALSE(chart->Request()->IsComplete());
            ctrl->putProperty(kDispStockSymbol, QString::fromStdString(next));
        } else if (round % 3 == 1) {
            // The feed sees the watch only once the history is in.
            const std::string watch = "w" + next + "\r";
            relay->holdClientLines([watch](std::string_view line) { return line.substr(0, watch.size()) == watch; });
            Type(QString::fromStdString(next));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !relay->heldClientLines().empty(); }, kLimitMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Request()->IsComplete(); }, kLimitMs));
            relay->holdClientLines({});
        } else {
            Type(QString::fromStdString(next));
        }
        ASSERT_TRUE(Loaded());
        EXPECT_EQ(chart->Request()->GetSymbol(), next);
        ASSERT_NO_FATAL_FAILURE(ExpectTheFeedsTicks(next));
    }
}
