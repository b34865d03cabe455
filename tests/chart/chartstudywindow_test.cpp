// The study panes of the chart window against nyrolink: the ten studies of a
// stored study list with their headers, two charts on different symbols each
// computing from their own bars, and the panes stacked by their fractions.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartdlg.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace halv;

namespace {

constexpr int kLimitMs = 30000;

// A chart's bars as the studies read them.
struct ManagerBars : CStudyBars {
    explicit ManagerBars(CHistChartDrawManager& m) : dm(m) {}
    double GetHigh(int row) const override { return dm.GetHigh(row); }
    double GetLow(int row) const override { return dm.GetLow(row); }
    double GetClose(int row) const override { return dm.GetClose(row); }
    std::int64_t GetVolume(int row) const override { return dm.GetVolume(row); }
    int GetBarCount() const override { return dm.GetBarCount(); }
    CHistChartDrawManager& dm;
};

void Store(const QString& name, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, text);
}

struct ChartStudyWindow : ::testing::Test {
    void SetUp() override
    {
        ClearKey();
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
    }
    void TearDown() override
    {
        hosts.clear();
        WindowBus::instance().releaseInstance(Corewell::MainProgramName());
        ClearKey();
    }
    static void ClearKey()
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, chart::kSettingsKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, chart::kSettingsKey, v.name);
    }
    // A daily chart showing these studies, the price pane at the top half.
    static void StoreStudies(const std::vector<int>& types)
    {
        Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
        Store(QStringLiteral("Number of displayed study charts"), QString::number(types.size()));
        const double share = 0.5 / double(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            Store(QStringLiteral("Type of study chart %1").arg(i), QString::number(types[i]));
            Store(QStringLiteral("Top of chart %1").arg(i + 1), QString::number(0.5 + share * double(i)));
        }
    }
    CChartDlg* Open(const QString& symbol, QSize size = QSize(1000, 900))
    {
        auto host = std::make_unique<QWidget>();
        host->resize(size);
        auto* ctrl = new CChartCtrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        hosts.push_back(std::move(host));
        CChartDlg* chart = ctrl->ChartDlg();
        QLineEdit* edit = chart->SymbolBox()->lineEdit();
        QTest::keyClicks(edit, symbol);
        QTest::keyClick(edit, Qt::Key_Return);
        return chart;
    }
    static bool WaitLoaded(CChartDlg* chart)
    {
        static const QRegularExpression kAvailable(QStringLiteral("^\\d+ datapoints available\\."));
        return QTest::qWaitFor([&] { return kAvailable.match(chart->StatusText(0)).hasMatch(); }, kLimitMs);
    }

    halvtest::TestFeed feed;
    std::vector<std::unique_ptr<QWidget>> hosts;
};

// Each displayed point of a pane's series 1 against a fresh calculation.
void ExpectOwnValues(CChartDlg* chart, int pane, int study)
{
    ManagerBars bars(chart->DrawManager());
    CChart2D* control = chart->PaneControl(pane);
    CStudyCalculator calc(bars, control->HoleValue(1));
    const int first = chart->ViewState().GetFirstVisibleIndex();
    const int n = control->PointCount(1, 1);
    ASSERT_GT(n, 30);
    int checked = 0;
    for (int p = 1; p <= n; ++p) {
        const int row = first + p - 1;
        double expected = control->HoleValue(1);
        if (study == CHistChartDrawManager::RSI) {
            expected = calc.ComputeRSI(row);
        } else if (study == CHistChartDrawManager::MACD) {
            double signal = expected;
            calc.ComputeMACD(row, expected, signal);
        } else {
            double plus = expected, minus = expected;
            calc.ComputeADX(row, plus, minus, expected);
        }
        const double shown = control->Y(1, 1, p);
        if (control->IsHole(1, shown) || control->IsHole(1, expected))
            continue;
        EXPECT_NEAR(shown, expected, 1e-9) << "pane " << pane << " point " << p;
        ++checked;
    }
    EXPECT_GT(checked, n / 2);
}

} // namespace

TEST_F(ChartStudyWindow, AFreshUserSeesOneVolumePaneBelowTheTwoThirdMark)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(900, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChartsResizer& r = chart->Resizer();
    ASSERT_EQ(r.PaneCount(), 2);
    const int h = chart->PaneArea()->height();
    EXPECT_NEAR(r.Top(1), 0.66 * h, 1.0);
    EXPECT_EQ(chart->PaneControl(1)->geometry(), QRect(0, r.Top(1), chart->PaneArea()->width(), h - r.Top(1)));
    EXPECT_TRUE(chart->PaneControl(1)->isVisible());
    EXPECT_FALSE(chart->PaneControl(2)->isVisible());
    EXPECT_TRUE(chart->PaneControl(1)->HeaderText(1).startsWith("Volume, average: "))
        << chart->PaneControl(1)->HeaderText(1).toStdString();
}

TEST_F(ChartStudyWindow, TheTenStudiesDrawWithTheirHeadersAndValuesUnderTheMarker)
{
    StoreStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 1100));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const char* starts[] = {"RSI, ", "MOM, ", "ROC, ", "OBV, ", "MACD", "Slow STO, ", "Volume, ", "Money Flow, ",
                            "Money Flow Index, ", "ADX, "};
    static const QRegularExpression kValue(QStringLiteral("[:-] -?[\\d,]+(\\.\\d+)?( in \\d+s)?$"));
    chart->SetCursorPoint(10);
    for (const auto& study : chart->DrawManager().GetStudyCharts())
        if (study)
            study->UpdateHeader();
    for (int pane = 1; pane <= 10; ++pane) {
        CChart2D* control = chart->PaneControl(pane);
        EXPECT_TRUE(control->isVisible()) << pane;
        EXPECT_GT(control->height(), 16) << pane;
        const QString header = control->HeaderText(1);
        EXPECT_TRUE(header.startsWith(QLatin1String(starts[pane - 1]))) << header.toStdString();
        EXPECT_TRUE(kValue.match(header).hasMatch()) << "a value under the marker: " << header.toStdString();
        EXPECT_GT(control->PointCount(1, 1), 0) << pane;
    }
}

TEST_F(ChartStudyWindow, TwoChartsOnDifferentSymbolsEachComputeFromTheirOwnBars)
{
    StoreStudies({0, 4, 9});
    CChartDlg* ibm = Open(QStringLiteral("IBM"));
    CChartDlg* msft = Open(QStringLiteral("MSFT"));
    ASSERT_TRUE(WaitLoaded(ibm)) << ibm->StatusText(0).toStdString();
    ASSERT_TRUE(WaitLoaded(msft)) << msft->StatusText(0).toStdString();
    ASSERT_NE(ibm->DrawManager().GetClose(5), msft->DrawManager().GetClose(5));
    for (CChartDlg* chart : {ibm, msft, ibm}) {
        chart->DrawManager().RedrawAll(chart->ViewState().GetScroll().position);
        ExpectOwnValues(chart, 1, CHistChartDrawManager::RSI);
        ExpectOwnValues(chart, 2, CHistChartDrawManager::MACD);
        ExpectOwnValues(chart, 3, CHistChartDrawManager::ADX);
    }
}
