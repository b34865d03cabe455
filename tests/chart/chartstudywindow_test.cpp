// The study panes of the chart window against nyrolink: the ten studies of a
// stored study list with their headers, two charts on different symbols each
// computing from their own bars, the bars asked for by kind, bars below a
// zero line, the value axis on either side, fixed scales, an unknown symbol
// and the axes' labels at every zoom.

#include "chart/chartstudywindowfixture.h"

#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"
#include "platform/dialogs.h"
#include "support/testenv.h"
#include "chart/progressturns.h"

#include <algorithm>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

namespace {

// A chart's bars as the studies read them.
struct ManagerBars : CStudyBars {
    // The manager is only referred to, not owned, so it must outlive this object. Every read goes
    // straight to it, and bars added or deleted later are seen as well.
    explicit ManagerBars(CHistChartDrawManager& m) : dm(m) {}
    double GetHigh(int row) const override { return dm.GetHigh(row); }
    double GetLow(int row) const override { return dm.GetLow(row); }
    double GetClose(int row) const override { return dm.GetClose(row); }
    std::int64_t GetVolume(int row) const override { return dm.GetVolume(row); }
    int GetBarCount() const override { return dm.GetBarCount(); }
    CHistChartDrawManager& dm;
};

// Each displayed point of a pane's series 1 against a fresh calculation.
void ExpectOwnValues(CChartDlg* chart, int pane, int study)
{
    // The calculator starts without any state from the chart's own drawing, so agreement means
    // that the chart used the right bars. It gets the pane's hole value, which makes "no value"
    // the same number on both sides.
    ManagerBars bars(chart->DrawManager());
    CChart2D* control = chart->PaneControl(pane);
    CStudyCalculator calc(bars, control->HoleValue(1));
    const int first = chart->ViewState().GetFirstVisibleIndex();
    const int n = control->PointCount(1, 1);
    // A failed assertion leaves only this helper; the calling test goes on with its next pane.
    ASSERT_GT(n, 30);
    int checked = 0;
    for (int p = 1; p <= n; ++p) {
        // Points count from 1 and rows from 0, so with a first visible row of 200, point 1 is row
        // 200 and point 5 is row 204.
        const int row = first + p - 1;
        // Starts as a hole, so a row for which the study sets nothing counts as having no value.
        double expected = control->HoleValue(1);
        if (study == CHistChartDrawManager::RSI) {
            expected = calc.ComputeRSI(row);
        } else if (study == CHistChartDrawManager::MACD) {
            // The call also returns a signal value, which is not compared; series 1 is checked
            // against the MACD value alone.
            double signal = expected;
            calc.ComputeMACD(row, expected, signal);
        } else {
            // Any study other than RSI and MACD is computed as ADX, so a caller passing another
            // one would compare the wrong values. Plus and minus are needed for the call but not
            // compared.
            double plus = expected, minus = expected;
            calc.ComputeADX(row, plus, minus, expected);
        }
        const double shown = control->Y(1, 1, p);
        // The first bars of a study may have no value yet, so a hole on either side is passed
        // over. The count after the loop keeps this from hiding an empty pane: of 100 points, at
        // least 51 must really be compared.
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
    // No study list is stored first, which is what makes this a fresh user.
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(900, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChartsResizer& r = chart->Resizer();
    ASSERT_EQ(r.PaneCount(), 2);
    const int h = chart->PaneArea()->height();
    // One pixel of slack allows for rounding: an area 600 high puts the top at 396, give or take
    // one.
    EXPECT_NEAR(r.Top(1), 0.66 * h, 1.0);
    // The last pane takes all that is left down to the bottom edge, so rounding leaves no gap
    // there.
    EXPECT_EQ(chart->PaneControl(1)->geometry(), QRect(0, r.Top(1), chart->PaneArea()->width(), h - r.Top(1)));
    EXPECT_TRUE(chart->PaneControl(1)->isVisible());
    // The control of an unused pane exists all the same and is just hidden.
    EXPECT_FALSE(chart->PaneControl(2)->isVisible());
    EXPECT_TRUE(chart->PaneControl(1)->HeaderText(1).startsWith("Volume, average: "))
        << chart->PaneControl(1)->HeaderText(1).toStdString();
}

TEST_F(ChartStudyWindow, TheTenStudiesDrawWithTheirHeadersAndValuesUnderTheMarker)
{
    // The studies are stored in the order of their numbers, so pane 1 shows study 0 and the header
    // starts below can be looked up by pane number minus one.
    StoreStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 1100));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const char* starts[] = {"RSI, ", "MOM, ", "ROC, ", "OBV, ", "MACD", "Slow STO, ", "Volume, ", "Money Flow, ",
                            "Money Flow Index, ", "ADX, "};
    // Matches a header that ends in a number after a colon or hyphen, with optional minus sign,
    // thousands commas and decimals, and perhaps a time left: "average: 12,300" and "- 0.45 in
    // 12s" both match, a header ending in its name does not.
    static const QRegularExpression kValue(QStringLiteral("[:-] -?[\\d,]+(\\.\\d+)?( in \\d+s)?$"));
    chart->SetCursorPoint(10);
    // Headers are refreshed by hand so that they show the values at point 10 without waiting for a
    // redraw. The list can hold empty places, which are skipped.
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
    // Both charts are opened before either is waited for, so their loads can overlap and bars
    // going to the wrong chart would show.
    CChartDlg* ibm = Open(QStringLiteral("IBM"));
    CChartDlg* msft = Open(QStringLiteral("MSFT"));
    ASSERT_TRUE(WaitLoaded(ibm)) << ibm->StatusText(0).toStdString();
    ASSERT_TRUE(WaitLoaded(msft)) << msft->StatusText(0).toStdString();
    // If both symbols had the same bars, a chart computing from the other's would pass unnoticed.
    ASSERT_NE(ibm->DrawManager().GetClose(5), msft->DrawManager().GetClose(5));
    // IBM comes round a second time to catch values left over from computing MSFT in between.
    for (CChartDlg* chart : {ibm, msft, ibm}) {
        // Redrawn at the chart's own scroll position, so the displayed points and the first
        // visible row belong together when they are compared.
        chart->DrawManager().RedrawAll(chart->ViewState().GetScroll().position);
        ExpectOwnValues(chart, 1, CHistChartDrawManager::RSI);
        ExpectOwnValues(chart, 2, CHistChartDrawManager::MACD);
        ExpectOwnValues(chart, 3, CHistChartDrawManager::ADX);
    }
}

TEST_F(ChartStudyWindow, WeeklyBarsAndTicksAreAskedForInTheirOwnWords)
{
    const struct {
        const char* kind;
        const char* caption;
        const char* line;
    } kinds[] = {{"3", "Interval deletion", "Do you really want to delete this interval?\n\nWeek ending: "},
                 {"0", "Tick deletion", "Do you really want to delete this tick?\n\nPrice: "}};
    for (const auto& k : kinds) {
        // Stored before each chart opens, so every pass gets its own kind of bars: 3 is weekly and
        // 0 is ticks.
        Store(QStringLiteral("RequestDataType"), QString::fromLatin1(k.kind));
        CChartDlg* chart = Open(QStringLiteral("IBM"));
        ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
        CHistChartDrawManager& dm = chart->DrawManager();
        const int rows = dm.GetBarCount();
        const int point = 30;
        // With a first visible row of 100, point 30 is row 129. The date and time are taken now,
        // because after the deletion this row no longer holds the same bar.
        const int row = point + chart->ViewState().GetFirstVisibleIndex() - 1;
        const QString date = dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d");
        const QString time = dm.GetTimeText(row, false);
        CChart2D* price = chart->PaneControl(0);
        int y = 0;
        const int x = Pixel(price, point, 1, y);
        // A new script for each pass starts its count of questions at zero.
        DialogScript script;
        script.answerMessageBox(IDYES);
        // The question opens while the signal is handled, so the answer is already set and the
        // count can be checked on the next line without waiting.
        emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << k.kind;
        const QString text = script.last()->text;
        EXPECT_EQ(script.last()->caption, k.caption);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(k.line))) << text.toStdString();
        // A weekly bar is named by its week ending date alone, while a tick needs its time as well
        // as its date.
        if (QLatin1String(k.kind) == QLatin1String("3"))
            EXPECT_TRUE(text.contains("Week ending: " + date + "\n")) << text.toStdString();
        else
            EXPECT_TRUE(text.endsWith("Time: " + time + " on " + date)) << text.toStdString();
        // Exactly one row goes, the one asked about.
        EXPECT_EQ(dm.GetBarCount(), rows - 1);
        // This kind's window is dropped before the next setting is stored, so the next pass starts
        // with no chart open. The chart pointer must not be used after this.
        hosts.clear();
    }
}

namespace {

// Whether the pane shows colour c at column x (or a pixel beside it) at row y.
bool InkAt(const QImage& image, int x, int y, const QColor& c)
{
    // A thin bar may land one column beside the computed one through rounding, so the neighbours
    // are tried too. The colour must match exactly; a blended edge pixel does not count.
    for (int dx : {0, -1, 1})
        if (image.pixelColor(x + dx, y) == c)
            return true;
    return false;
}

} // namespace

TEST_F(ChartStudyWindow, NegativeRocAndMacdBarsHangBelowTheirZeroLine)
{
    // The order of this list decides the panes: ROC is in pane 1 and MACD in pane 2, as the table
    // below expects. The MACD bars are looked up in group 2 there.
    StoreStudies({CHistChartDrawManager::ROC, CHistChartDrawManager::MACD});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 900));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const struct {
        int pane, group;
        QColor color;
    } panes[] = {{1, 1, QColor(Qt::black)}, {2, 2, chart->Settings().macdHistogramColor}};
    for (const auto& c : panes) {
        CChart2D* pane = chart->PaneControl(c.pane);
        // One picture serves all points of the pane, so it must be taken after loading and before
        // anything scrolls.
        const QImage image = pane->grab().toImage();
        int below = 0, above = 0;
        for (int p = 1; p <= pane->PointCount(c.group, 1); ++p) {
            const double x = pane->X(c.group, 1, p), v = pane->Y(c.group, 1, p);
            if (pane->IsHole(c.group, v))
                continue;
            int px = 0, zero = 0, top = 0;
            // The same x is converted twice, once with the value 0 and once with the bar's own, to
            // find the rows where the bar starts and ends.
            pane->DataToPixel(c.group, x, 0, px, zero);
            pane->DataToPixel(c.group, x, v, px, top);
            // A bar under 6 pixels has no clear middle to probe, and one whose zero line lies
            // outside the plot cannot be judged.
            if (std::abs(top - zero) < 6 || !pane->PlotRect().contains(px, zero))
                continue;
            // The bar runs from the zero line to its value and not past zero.
            const int sign = top > zero ? 1 : -1;
            // Pixel rows grow downwards, so a negative value has its end below zero and sign is 1.
            // With zero at row 100 and the end at 120, row 110 must be inked and row 97 must not.
            EXPECT_TRUE(InkAt(image, px, (zero + top) / 2, c.color)) << "pane " << c.pane << " point " << p;
            if (pane->PlotRect().contains(px, zero - 3 * sign)) {
                EXPECT_FALSE(image.pixelColor(px, zero - 3 * sign) == c.color) << "pane " << c.pane << " point " << p;
            }
            (v < 0 ? below : above) += 1;
        }
        // Bars on both sides of zero must have been probed, or the checks above would pass without
        // testing a hanging bar.
        EXPECT_GT(below, 0) << "pane " << c.pane << ": no negative bar to look at";
        EXPECT_GT(above, 0) << "pane " << c.pane;
    }
}

TEST_F(ChartStudyWindow, WithTheValueAxisOnTheRightEveryPanePlotsOverTheSameWidth)
{
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::MACD, CHistChartDrawManager::RSI});
    Store(QStringLiteral("Y Axis Orientation"), QStringLiteral("1"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 800));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChart2D* price = chart->PaneControl(0);
    for (int pane = 1; pane <= 3; ++pane) {
        const CChart2D* study = chart->PaneControl(pane);
        // Left edges are compared in the chart's coordinates, since each pane counts from its own
        // corner.
        EXPECT_EQ(study->mapTo(chart, study->PlotRect().topLeft()).x(), price->mapTo(chart, price->PlotRect().topLeft()).x())
            << pane;
        EXPECT_EQ(study->PlotRect().right(), price->PlotRect().right()) << pane;
        EXPECT_TRUE(study->IsAxisShown(chart2d::Axis::Y2));
        EXPECT_FALSE(study->IsAxisShown(chart2d::Axis::Y));
        EXPECT_FALSE(study->ValueLabels(chart2d::Axis::Y2).empty()) << pane;
        // The labels are compared whole, not just by their texts, so the X axes of all panes must
        // agree.
        EXPECT_EQ(study->ValueLabels(chart2d::Axis::X), price->ValueLabels(chart2d::Axis::X)) << pane;
    }
    // The volume pane's own texts: thousands or millions, not the control's numbers.
    static const QRegularExpression kShort(QStringLiteral("^\\d+[KMB]$"));
    // Whole numbers with a unit pass, such as "250K" or "3M"; a plain "250000" or a "2.5M" fails.
    for (const auto& label : chart->PaneControl(1)->ValueLabels(chart2d::Axis::Y2))
        EXPECT_TRUE(kShort.match(label.second).hasMatch()) << label.second.toStdString();
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-right-axis.png")));
}

TEST_F(ChartStudyWindow, AFixedScaleHoldsTheTallestDailyVolumeInsideItsPane)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    Store(QStringLiteral("Price Bar Show/Hide"), QStringLiteral("1"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    // Enough bars are needed for the tallest one to mean something.
    ASSERT_GT(chart->DrawManager().GetBarCount(), 30);
    const CChart2D* volume = chart->PaneControl(1);
    // Only the displayed points count, because the pane has to hold what it shows and not the
    // whole history.
    double tallest = 0;
    for (int p = 1; p <= volume->PointCount(1, 1); ++p)
        tallest = std::max(tallest, volume->Y(1, 1, p));
    ASSERT_GT(tallest, 10000);
    const double top = volume->AxisShownRange(chart2d::Axis::Y).second;
    EXPECT_GE(top, tallest);
    int px = 0, py = 0;
    // The same rule checked in pixels. Only the height matters, so the tallest value is placed at
    // x 1 whichever bar it came from, and a row number at or below the plot's top edge is no
    // smaller than that edge.
    volume->DataToPixel(1, 1, tallest, px, py);
    EXPECT_GE(py, volume->PlotRect().top()) << "the tallest bar ends inside the pane";
}

TEST_F(ChartStudyWindow, ASymbolTheFeedDoesNotKnowEmptiesThePanesAndSaysSo)
{
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::RSI});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    // With the marker set, the headers have bar values to show, so their absence later means they
    // were really emptied.
    chart->SetCursorPoint(5);
    QLineEdit* edit = chart->SymbolBox()->lineEdit();
    // Without this the typed letters would be added to the symbol already in the box.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("NOSUCH"));
    QTest::keyClick(edit, Qt::Key_Return);
    const QString text = QString::fromLatin1(chart::kNoData).arg(QStringLiteral("NOSUCH"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->StatusText(0) == text; }, kLimitMs))
        << chart->StatusText(0).toStdString();
    // The title takes the new symbol even though there is no data for it.
    EXPECT_EQ(chart->window()->windowTitle(), "NOSUCH - Chart");
    // Pane 0, the price pane, must be emptied along with the two study panes, so that no old IBM
    // bars stand under the new title.
    for (int pane = 0; pane <= 2; ++pane) {
        const CChart2D* control = chart->PaneControl(pane);
        EXPECT_EQ(control->PointCount(1, 1), 0) << pane;
        EXPECT_TRUE(control->ValueLabels(chart2d::Axis::X).empty()) << pane;
        EXPECT_FALSE(control->HeaderText(1).contains("Hi: ")) << control->HeaderText(1).toStdString();
        EXPECT_FALSE(control->HeaderText(1).contains("RSI: ")) << control->HeaderText(1).toStdString();
    }
    // Lets later progress updates run, since one of them could write over the message.
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->StatusText(0), text) << "the text stays";
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-unknown-symbol.png")));
}

// Daily, minute and tick charts at the narrowest, default and widest zoom:
// every axis has its texts, and the pictures are there to look at.
struct LabelPicture {
    // Used for the picture's file name and, with hyphens replaced, for the test's name, so it must
    // be unique among the cases.
    const char* name;
    // The stored RequestDataType: 2 for daily bars, 1 for minute bars and 0 for ticks.
    int kind;
    int zoom;
};
// Derives from the window fixture so that each case gets the same helpers and a chart of its own.
class ChartLabelPictures : public ChartStudyWindow, public ::testing::WithParamInterface<LabelPicture> {};

TEST_P(ChartLabelPictures, AxesAreLabelledAtEveryZoom)
{
    const LabelPicture& c = GetParam();
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::MACD});
    Store(QStringLiteral("RequestDataType"), QString::number(c.kind));
    Store(QStringLiteral("PTS INDEX"), QString::number(c.zoom));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    for (int pane = 0; pane <= 2; ++pane) {
        const CChart2D* control = chart->PaneControl(pane);
        const auto x = control->ValueLabels(chart2d::Axis::X);
        // At least two labels are needed for the comparison of neighbours below to run at all.
        EXPECT_GE(x.size(), 2u) << pane;
        // Only neighbours are compared: a text may return further along the axis, but twice in a
        // row would make two places look the same.
        for (size_t k = 1; k < x.size(); ++k)
            EXPECT_NE(x[k].second, x[k - 1].second) << pane;
        EXPECT_FALSE(control->ValueLabels(chart2d::Axis::Y).empty()) << pane;
    }
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-labels-%1.png").arg(c.name)));
}

// Three kinds at three zooms give nine cases, each with its own picture.
INSTANTIATE_TEST_SUITE_P(
    KindsAndZooms, ChartLabelPictures,
    ::testing::Values(LabelPicture{"daily-zoom0", 2, 0}, LabelPicture{"daily-zoom3", 2, 3},
                      LabelPicture{"daily-zoom10", 2, 10}, LabelPicture{"minute-zoom0", 1, 0},
                      LabelPicture{"minute-zoom3", 1, 3}, LabelPicture{"minute-zoom10", 1, 10},
                      LabelPicture{"tick-zoom0", 0, 0}, LabelPicture{"tick-zoom3", 0, 3},
                      LabelPicture{"tick-zoom10", 0, 10}),
    [](const auto& info) {
        // Hyphens are not allowed in the names of parameterized tests, so "daily-zoom0" becomes
        // "daily_zoom0" here while its picture keeps the hyphen.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
