// The study and volume panes under the price pane, without the chart window:
// redraws and appended rows, each pane's own bars, headers and values, the
// shared plot and input the studies cannot divide.

#include "chart/chartpanesfixture.h"

#include "controls/chart/panes/histrsichart.h"
#include "controls/chart/panes/histvolchart.h"
#include "controls/chart/studies/studycalculator.h"

using namespace halv;
using namespace halv::chart;
using namespace charttest;
using chart2d::Axis;

// ------------------------------------------------------------ studies

namespace {

TEST_F(StudyPanes, NoneDisplayedLeavesEveryPaneEmpty)
{
    Pane pane(rec, DM::Minute);
    Factory(pane.dm());
    // With no studies set the slots hold null, so code that walks them has to test each one before
    // use.
    pane.dm().CreateStudyCharts();
    for (const auto& study : pane.dm().GetStudyCharts())
        EXPECT_EQ(study, nullptr);
    pane.host.SetCursorPoint(7);
    pane.dm().RedrawAll(0);
    EXPECT_EQ(pane.chart().MarkerPoint(), 7);
    EXPECT_EQ(pane.host.PaneControl(1)->MarkerPoint(), chart2d::kMarkerOff);
}

TEST_F(StudyPanes, RedrawFillsEachWithItsCollapsedFlagAndOneMarker)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI, DM::MACD, DM::Stochastics});
    // The factory and the list of studies have to be in place before CreateStudyCharts, which
    // builds from both. Slot i draws in pane i + 1, because pane 0 is the price pane: slot 1
    // belongs to pane 2.
    Factory(pane.dm());
    pane.dm().CreateStudyCharts();
    ASSERT_NE(Study(pane.dm(), 2), nullptr);
    EXPECT_EQ(Study(pane.dm(), 3), nullptr);
    EXPECT_EQ(Study(pane.dm(), 1)->GetChart(), pane.host.PaneControl(2));
    EXPECT_EQ(Study(pane.dm(), 1)->GetOwner(), &pane.host);

    pane.host.SetPaneMinimized(2, true);
    pane.host.SetRescale(true);
    pane.host.SetCursorPoint(12);
    pane.dm().RedrawAll(0);
    EXPECT_FALSE(Study(pane.dm(), 0)->collapsedAtFill);
    EXPECT_TRUE(Study(pane.dm(), 1)->collapsedAtFill);
    // One redraw uses up the rescale request, so it does not carry over to the next one.
    EXPECT_FALSE(pane.host.IsRescale());
    for (int p = 0; p <= 3; ++p)
        EXPECT_EQ(pane.host.PaneControl(p)->MarkerPoint(), 12) << p;
    EXPECT_EQ(pane.host.SuspendDepth(), 0);

    // The maximized pane is filled open although minimized; the others collapse.
    pane.host.SetMaximizedPane(2);
    pane.dm().RedrawAll(0);
    EXPECT_TRUE(Study(pane.dm(), 0)->collapsedAtFill);
    EXPECT_FALSE(Study(pane.dm(), 1)->collapsedAtFill);

    pane.dm().OnRequestComplete();
    // The fake has counted one header after two redraws and one completed request, so the redraws
    // wrote none. Completion also takes the marker off, although the cursor was set to 12.
    EXPECT_EQ(Study(pane.dm(), 0)->headers, 1);
    EXPECT_EQ(pane.chart().MarkerPoint(), chart2d::kMarkerOff);

    // The study lines follow the bar's own text in slot order. MACD prints three decimals where
    // the other two print one.
    EXPECT_TRUE(pane.dm().GetDataTipText(2).endsWith("\nRSI: 55.0\nMACD: 55.040 Signal: 0.100\nSlow STO%K: 55.0 STO%D: 0.1"))
        << pane.dm().GetDataTipText(2).toStdString();
    // A hole in series 1: no line for the study.
    EXPECT_FALSE(pane.dm().GetDataTipText(3).contains("RSI"));
}

TEST_F(StudyPanes, AppendedRowsReachThePanesAndAFailureStillResumesDrawing)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI});
    Factory(pane.dm());
    pane.dm().CreateStudyCharts();
    FakeStudy* study = Study(pane.dm(), 0);

    // Only the last bar changed: it is rewritten, the studies are left alone.
    sHIST_ROW row;
    rec.request.GetRow(199, row);
    row.close = 80;
    row.high = 81;
    rec.request.SetRow(199, row);
    pane.dm().OnDataAppended(0);
    const int last = pane.chart().PointCount(1, 1);
    // Series 4 carries the close and series 1 the high, so finding both 80 and 81 shows that more
    // than the close was rewritten.
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, last), 80);
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 1, last), 81);
    EXPECT_EQ(study->fills, 0);

    rec.Add(60);
    // There is no chart window to follow the new row, so the test moves the scroll itself before
    // reporting the append. With 201 rows the last index is 200.
    pane.host.ViewState().SetScroll(0, 201, 120, 201);
    pane.dm().OnDataAppended(1);
    EXPECT_EQ(study->fills, 1);
    EXPECT_EQ(pane.host.ViewState().GetLastVisibleIndex(), 200);

    // The exception must neither leave OnDataAppended nor skip the resume: a suspend depth left
    // above 0 would keep the panes from drawing.
    study->throws = true;
    pane.dm().OnDataAppended(1);
    EXPECT_EQ(pane.host.SuspendDepth(), 0);

    Record ticks(DM::Tick);
    for (int i = 0; i < 10; ++i)
        ticks.Add(10 + i);
    Pane tickPane(ticks, DM::Tick);
    tickPane.host.SetStudies({DM::Momentum});
    Factory(tickPane.dm());
    tickPane.dm().CreateStudyCharts();
    // On a tick chart the number of new rows is handed on to the study, which can add just those
    // points, while the minute chart above had its study filled again.
    tickPane.dm().OnDataAppended(3);
    EXPECT_EQ(Study(tickPane.dm(), 0)->appended, 3);
}

} // namespace

// ------------------------------------------------------------ study panes

namespace {

// Gives the real RSI pane, and null for other types, so tests that use it compare drawn values and
// not those of a fake.
std::unique_ptr<CStudyChart> MakeRsi(int type)
{
    return type == DM::RSI ? std::make_unique<CHistRSIChart>() : nullptr;
}

// Each RSI point equals a fresh walk over the pane's own bars.
void ExpectOwnRsi(Pane& pane)
{
    auto* rsi = dynamic_cast<CHistRSIChart*>(pane.dm().GetStudyCharts()[0].get());
    // A fatal assertion in a helper ends only the helper. The calling test runs on, so later
    // failures may stem from this one.
    ASSERT_NE(rsi, nullptr);
    CChart2D& chart = *pane.host.PaneControl(1);
    const int first = pane.host.ViewState().GetFirstVisibleIndex();
    const int n = pane.host.ViewState().GetDisplayedCount();
    ASSERT_EQ(chart.PointCount(1, 1), n);
    for (int p = 1; p <= n; ++p) {
        // A new calculator for each point starts with no state from the point before, so an error
        // carried along by the pane's own calculation would show up as a difference.
        CStudyCalculator fresh(*rsi, chart.HoleValue(1));
        // Point 1 is the first visible row: with a first index of 80, point 1 is row 80 and point
        // 10 is row 89.
        const double v = fresh.ComputeRSI(first + p - 1);
        // A negative result means there is no RSI for that row. It has to be drawn as a hole, not
        // as a value below the scale.
        EXPECT_DOUBLE_EQ(chart.Y(1, 1, p), v < 0 ? chart.HoleValue(1) : v) << p;
        // Series 2 is the upper level line, the same 70 at each point that the header names.
        EXPECT_EQ(chart.Y(1, 2, p), 70);
    }
}

} // namespace

TEST_F(StudyPanes, RsiPanesOfTwoChartsEachFollowTheirOwnBars)
{
    // These bars swing between 77 and 83, away from those of the fixture's record, so that values
    // taken from the wrong chart would differ.
    Record other{DM::Minute};
    for (int i = 0; i < 200; ++i)
        other.Add(80 + std::cos(i / 7.0) * 3);
    Pane a(rec, DM::Minute), b(other, DM::Minute);
    for (Pane* pane : {&a, &b}) {
        pane->host.SetStudies({DM::RSI});
        pane->dm().SetStudyFactory(MakeRsi);
        pane->dm().CreateStudyCharts();
    }
    // Both panes are drawn before either is checked. If the calculation kept its bars in something
    // shared, drawing b would spoil what a shows or computes next.
    a.dm().RedrawAll(a.host.ViewState().GetScroll().Limit());
    b.dm().RedrawAll(b.host.ViewState().GetScroll().Limit());
    ExpectOwnRsi(a);
    ExpectOwnRsi(b);
    // Drawn once more after b was used, to catch state of b that only a new fill of a would pick
    // up.
    a.dm().RedrawAll(a.host.ViewState().GetScroll().Limit());
    ExpectOwnRsi(a);

    const auto labels = a.host.PaneControl(1)->ValueLabels(Axis::Y);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1].second, "50");
    // Points start at 1, so the displayed count is also the number of the last point, whose value
    // the header then shows.
    a.host.SetCursorPoint(a.host.ViewState().GetDisplayedCount());
    a.dm().GetStudyCharts()[0]->UpdateHeader();
    const QString header = a.host.PaneControl(1)->HeaderText(1);
    EXPECT_TRUE(header.startsWith("RSI, lookback period - 21, levels - 70, 30 RSI: ")) << header.toStdString();
}

TEST_F(StudyPanes, TickAppendsPastTheZoomCapacityShiftTheOldPoints)
{
    Record ticks{DM::Tick};
    for (int i = 0; i < 40; ++i)
        ticks.Add(50 + (i % 5));
    // Zoom 0 has room for 30 points, so of the 40 ticks rows 10 to 39 are drawn and point 30 is
    // row 39.
    Pane pane(ticks, DM::Tick, {}, 0);
    pane.host.SetStudies({DM::RSI});
    pane.dm().SetStudyFactory(MakeRsi);
    pane.dm().CreateStudyCharts();
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    ASSERT_EQ(chart.PointCount(1, 1), 30);
    const double last = chart.Y(1, 1, 30);
    for (int i = 0; i < 5; ++i)
        ticks.Add(60 + i);
    // Calls the study directly with five new rows. 30 + 5 points exceed the room, so the five
    // oldest go and the old point 30 becomes point 25.
    pane.dm().GetStudyCharts()[0]->SetXRange(5);
    EXPECT_EQ(chart.PointCount(1, 1), 30);
    EXPECT_DOUBLE_EQ(chart.Y(1, 1, 25), last);
    // The x values are not renumbered when points are dropped: after five have gone the axis
    // starts at 6, while point numbers still run from 1 to 30.
    EXPECT_DOUBLE_EQ(chart.AxisShownRange(Axis::X).first, 6);
    CStudyCalculator fresh(*dynamic_cast<CHistRSIChart*>(pane.dm().GetStudyCharts()[0].get()), chart.HoleValue(1));
    // Row 44 is the last of the 45 ticks now held, and it must be what the last point shows.
    EXPECT_DOUBLE_EQ(chart.Y(1, 1, 30), fresh.ComputeRSI(44));
}

struct StudyHeaderCase {
    const char* name;
    int type;
    // Only the beginning of the header; the value at the cursor comes after it and is not
    // compared.
    const char* header;
};
class StudyPaneFills : public ::testing::TestWithParam<StudyHeaderCase> {};
TEST_P(StudyPaneFills, HeaderAndFiniteValues)
{
    Record rec{DM::Daily};
    // The first 40 rows are level at 50, so a study that divides by gains, losses or a range meets
    // zero there. The wave after them gives it something to measure.
    for (int i = 0; i < 120; ++i)
        rec.Add(i < 40 ? 50 : 50 + std::sin(i / 6.0) * 4, 100 + i, 1000 + 10 * i);
    Pane pane(rec, DM::Daily);
    pane.host.SetStudies({GetParam().type});
    // No factory is set, so this also checks that the data manager finds a pane class of its own
    // for each type in the list.
    pane.dm().CreateStudyCharts();
    ASSERT_NE(pane.dm().GetStudyCharts()[0], nullptr);
    pane.host.SetCursorPoint(pane.host.ViewState().GetDisplayedCount());
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    const int n = pane.host.ViewState().GetDisplayedCount();
    ASSERT_EQ(chart.PointCount(1, 1), n);
    int defined = 0;
    for (int s = 1; s <= chart.SeriesCount(1); ++s)
        for (int p = 1; p <= n; ++p) {
            const double v = chart.Y(1, s, p);
            EXPECT_TRUE(std::isfinite(v)) << s << " " << p;
            // Holes are finite too, so a pane of nothing but holes would pass the check above.
            // Counting real values of series 1 rules that out.
            defined += s == 1 && v != chart.HoleValue(1);
        }
    EXPECT_GT(defined, 0);
    pane.dm().GetStudyCharts()[0]->UpdateHeader();
    EXPECT_TRUE(chart.HeaderText(1).startsWith(GetParam().header)) << chart.HeaderText(1).toStdString();
    EXPECT_FALSE(chart.ValueLabels(Axis::Y).empty());
}
// The test passes no settings, so the periods and levels in these texts are the defaults. Changing
// a default means changing its text here.
INSTANTIATE_TEST_SUITE_P(
    Types, StudyPaneFills,
    ::testing::Values(StudyHeaderCase{"rsi", DM::RSI, "RSI, lookback period - 21, levels - 70, 30 RSI: "},
                      StudyHeaderCase{"momentum", DM::Momentum, "MOM, lookback period - 20 MOM - "},
                      StudyHeaderCase{"roc", DM::ROC, "ROC, lookback period - 20 ROC: "},
                      StudyHeaderCase{"obv", DM::OBV, "OBV, smoothing period - 9 OBV: "},
                      StudyHeaderCase{"stochastics", DM::Stochastics, "Slow STO, lookback period - 5, levels - 80, 20 %K: "},
                      StudyHeaderCase{"moneyFlow", DM::MoneyFlow, "Money Flow, lookback period - 14 MF: "},
                      StudyHeaderCase{"mfi", DM::MFI, "Money Flow Index, lookback period - 14, levels - 80, 20 MFI: "},
                      StudyHeaderCase{"macd", DM::MACD, "MACD (custom), periods: short - 8, long - 17, signal smoothing - 18 MACD: "},
                      StudyHeaderCase{"volume", DM::Volume, "Volume, average: "},
                      StudyHeaderCase{"adx", DM::ADX, "ADX, Smoothing period - 14 ADX: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VolumePane, VolumesBeyond32BitsAreShownInTens)
{
    Record rec{DM::Daily};
    // Row 10 holds 3,000,000,000, above the 2,147,483,647 that a signed 32-bit number can hold.
    for (int i = 0; i < 20; ++i)
        rec.Add(50 + i, 100, i == 10 ? 3000000000LL : 1000000 + i);
    Pane pane(rec, DM::Daily);
    pane.host.SetStudies({DM::Volume});
    pane.dm().CreateStudyCharts();
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    CChart2D& chart = *pane.host.PaneControl(1);
    const int first = pane.host.ViewState().GetFirstVisibleIndex();
    // Row 10 becomes point 10 - first + 1 and is drawn as 3,000,000,000 / 10 = 300,000,000.
    EXPECT_EQ(chart.Y(1, 1, 10 - first + 1), 300000000);
    // The divisor holds for the whole pane, not just the large bar: row 0 goes from 1,000,000 to
    // 100,000. Otherwise bar heights could not be compared.
    EXPECT_EQ(chart.Y(1, 1, 0 - first + 1), 100000);
    EXPECT_TRUE(chart.HeaderText(1).contains(" in 10s")) << chart.HeaderText(1).toStdString();
    EXPECT_EQ(chart.ChartType(1), chart2d::kBars);
}

TEST_F(StudyPanes, EachPaneSaysMinimizedOnlyForItself)
{
    Pane pane(rec, DM::Minute);
    pane.host.SetStudies({DM::RSI, DM::Momentum, DM::ROC});
    pane.dm().CreateStudyCharts();
    // The last pane filled is the minimized one.
    pane.host.SetPaneMinimized(3, true);
    pane.dm().RedrawAll(pane.host.ViewState().GetScroll().Limit());
    // Headers rewritten outside a fill, as a mouse move does.
    pane.host.SetCursorPoint(5);
    // Each header has to ask for the state of its own pane now. A flag kept in common from the
    // last fill would mark all three as minimized.
    for (const auto& study : pane.dm().GetStudyCharts())
        if (study)
            study->UpdateHeader();
    EXPECT_FALSE(pane.host.PaneControl(1)->HeaderText(1).contains("(Minimized)"));
    EXPECT_FALSE(pane.host.PaneControl(2)->HeaderText(1).contains("(Minimized)"));
    EXPECT_TRUE(pane.host.PaneControl(3)->HeaderText(1).endsWith(" (Minimized)"));
    // Another pane maximized: every other one is drawn minimized.
    pane.host.SetMaximizedPane(3);
    // Pane 3 is still set minimized, but being maximized wins. No redraw comes between, so
    // UpdateHeader must see the change by itself.
    pane.dm().GetStudyCharts()[0]->UpdateHeader();
    pane.dm().GetStudyCharts()[2]->UpdateHeader();
    EXPECT_TRUE(pane.host.PaneControl(1)->HeaderText(1).endsWith(" (Minimized)"));
    EXPECT_FALSE(pane.host.PaneControl(3)->HeaderText(1).contains("(Minimized)"));
}

TEST_F(StudyPanes, StudyPanesShareThePricePlotAndItsDateLabelsOnEitherSide)
{
    for (bool right : {false, true}) {
        ChartPaneSettings settings;
        settings.yAxisRight = right;
        Record days{DM::Daily};
        // Daily volumes run from 300,000 to 499,000, large enough for the volume pane to write its
        // labels in thousands, with a K.
        for (int i = 0; i < 200; ++i)
            days.Add(50 + std::sin(i / 9.0) * 5, 100, 300000 + i * 1000);
        Pane pane(days, DM::Daily, settings);
        pane.host.SetStudies({DM::Volume, DM::ROC, DM::RSI});
        pane.dm().CreateStudyCharts();
        pane.dm().OnRequestComplete();
        const CChart2D& price = pane.chart();
        ASSERT_FALSE(price.ValueLabels(Axis::X).empty());
        const Axis shown = right ? Axis::Y2 : Axis::Y, hidden = right ? Axis::Y : Axis::Y2;
        for (int p = 1; p <= 3; ++p) {
            const CChart2D& study = *pane.host.PaneControl(p);
            // Both edges have to match the price plot to the pixel, or a bar and its study value
            // would not stand in one vertical line. The width taken by the labels differs between
            // panes, so this does not come by itself.
            EXPECT_EQ(study.PlotRect().left(), price.PlotRect().left()) << p << " right " << right;
            EXPECT_EQ(study.PlotRect().right(), price.PlotRect().right()) << p << " right " << right;
            EXPECT_TRUE(study.IsAxisShown(shown));
            EXPECT_FALSE(study.IsAxisShown(hidden));
            EXPECT_FALSE(study.ValueLabels(shown).empty()) << p;
            EXPECT_TRUE(study.ValueLabels(hidden).empty()) << p;
            EXPECT_EQ(study.ValueLabels(Axis::X), price.ValueLabels(Axis::X)) << "dates, not point numbers";
        }
        // The volume pane's own texts, not the control's numbers.
        for (const auto& [value, text] : pane.host.PaneControl(1)->ValueLabels(shown))
            EXPECT_TRUE(text.endsWith('K')) << text.toStdString();
    }
}

TEST(VolumePane, AFixedScaleOfDailyBarsHoldsTheTallestBar)
{
    ChartPaneSettings settings;
    settings.fixedScale = true;
    Record days{DM::Daily};
    // The remainder reaches 12, so the tallest bar is 4,000,000 + 12 * 100,000 = 5,200,000, and it
    // returns every 13 rows.
    for (int i = 0; i < 200; ++i)
        days.Add(50 + (i % 9), 0, 4000000 + (i % 13) * 100000);
    Pane pane(days, DM::Daily, settings);
    pane.host.SetStudies({DM::Volume});
    pane.dm().CreateStudyCharts();
    pane.dm().OnRequestComplete();
    const CChart2D& chart = *pane.host.PaneControl(1);
    const double top = chart.AxisShownRange(Axis::Y).second;
    double tallest = 0;
    for (int p = 1; p <= chart.PointCount(1, 1); ++p)
        tallest = std::max(tallest, chart.Y(1, 1, p));
    EXPECT_DOUBLE_EQ(tallest, 5200000);
    // The top may lie from 5,200,000 up to, but not at, 10,400,000: no bar is cut off, and the
    // tallest fills more than half of an axis that starts at zero.
    EXPECT_GE(top, tallest);
    EXPECT_LT(top, 2 * tallest);
    // A scroll under the fixed scale keeps the axis.
    pane.dm().RedrawAll(0);
    EXPECT_DOUBLE_EQ(chart.AxisShownRange(Axis::Y).second, top);
}

// The volume average over a record at its bound and past it, all rows or
// the lookback period, of per-bar sizes and of daily total volumes: the
// mean of the rows held, as read row by row.
TEST(VolumePane, TheAverageAtAndPastTheBoundIsTheMeanOfTheRowsHeld)
{
    const int bound = int(CChartHistRequest::kLiveRowLimit);
    for (int dataType : {int(DM::Minute), int(DM::Daily)}) {
        Record rec{dataType};
        const bool days = dataType == DM::Daily;
        const auto add = [&](int count) {
            // n goes on from the rows held plus those dropped, so a later call continues the
            // sequence and does not repeat the first rows.
            for (int i = 0, n = rec.request.GetRowCount() + int(rec.request.DroppedRows()); i < count; ++i, ++n)
                rec.Add(50 + n % 9, 100 + (n * 7919) % 100000, days ? 1000000 + (n * 104729LL) % 9000000 : 0);
        };
        add(bound);
        ASSERT_EQ(rec.request.GetRowCount(), bound);
        // Both passes share one record. The second starts with 3000 rows already dropped, so its
        // first check covers a new pane on a record that is full and has moved on.
        for (bool all : {true, false}) {
            ChartPaneSettings settings;
            settings.volumeAverageAllData = all;
            settings.studyPeriods[size_t(DM::Volume)] = 50;
            Pane pane(rec, dataType, settings);
            pane.host.SetStudies({DM::Volume});
            pane.dm().CreateStudyCharts();
            pane.dm().OnRequestComplete();
            auto* volume = dynamic_cast<CHistVOLChart*>(pane.dm().GetStudyCharts()[0].get());
            ASSERT_NE(volume, nullptr);
            const auto expectMean = [&](const std::string& when) {
                const int rows = rec.request.GetRowCount();
                // The period is cut to the rows there are, which keeps the divisor equal to the
                // number of rows summed.
                const int a = all ? rows : std::min(50, rows);
                double sum = 0;
                for (int r = rows - a; r < rows; ++r)
                    sum += double(days ? rec.request.GetTotalVolumeAt(r) : rec.request.GetSizeAt(r));
                // The half is added before the division, and the order matters: a mean of 1235
                // with divisor 10 gives 1235.5 / 10 = 123.55, so 123, while rounding after the
                // division would give 124.
                const int expected = int(std::floor((sum / a + 0.5) / double(volume->GetDivisor())));
                EXPECT_EQ(volume->ComputeAverageVolume(), expected)
                    << (days ? "daily" : "minute") << (all ? ", all rows, " : ", period 50, ") << when;
            };
            expectMean("at the bound");
            // The data manager is not told of these rows, so ComputeAverageVolume has to account
            // for both the 3000 new ones and the 3000 that fell out. A sum kept from the last
            // check without the dropped rows taken off would be too large.
            add(3000);
            ASSERT_EQ(rec.request.GetRowCount(), bound) << "the record keeps its bound";
            expectMean("past the bound");
        }
    }
}

// Rows that leave the studies nothing to divide by, or too little, or a
// full screen at the widest zoom, at the shortest and longest periods.
struct BadInputCase {
    const char* name;
    int rows;
    // Makes all prices 25 and all volumes 1000, so ranges, gains and losses are zero.
    bool flat;
    int zoom;
    int period;
};
class StudyPanesBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(StudyPanesBadInput, AllTenStudiesDrawOnlyNumbersOrHoles)
{
    const BadInputCase& c = GetParam();
    Record rec{DM::Daily};
    for (int i = 0; i < c.rows; ++i)
        rec.Add(c.flat ? 25 : 50 + std::sin(i / 5.0) * 3, 0, c.flat ? 1000 : 1000 + i % 17);
    ChartPaneSettings settings;
    // One period for all studies: 1 leaves no earlier bar within the lookback, and 999 is longer
    // than the records of 1 and 300 rows.
    settings.studyPeriods.fill(c.period);
    Pane pane(rec, DM::Daily, settings, c.zoom);
    pane.host.SetStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    pane.dm().CreateStudyCharts();
    // Point 1 is the only one that exists in every case, as two of the records have a single row.
    pane.host.SetCursorPoint(1);
    pane.dm().OnRequestComplete();
    for (int p = 1; p <= 10; ++p) {
        const CChart2D& chart = *pane.host.PaneControl(p);
        // One point for each row until the zoom's room is used up: a single row gives one point at
        // any zoom.
        ASSERT_EQ(chart.PointCount(1, 1), std::min(c.rows, CChartViewState::DisplayedPointsOf(c.zoom))) << p;
        // Some panes may draw in a second group; where it has no series the inner loop does
        // nothing.
        for (int group = 1; group <= 2; ++group)
            for (int s = 1; s <= chart.SeriesCount(group); ++s)
                for (double v : chart.ReadY(group, s))
                    EXPECT_TRUE(std::isfinite(v)) << "pane " << p << " series " << s;
        // Equal values would leave an axis of no height, and placing a point on it would divide by
        // zero. The range has to be widened until low is below high, on the unused side too.
        for (Axis a : {Axis::Y, Axis::Y2}) {
            const auto [low, high] = chart.AxisShownRange(a);
            EXPECT_TRUE(std::isfinite(low) && std::isfinite(high) && low < high) << p;
        }
        EXPECT_FALSE(chart.HeaderText(1).isEmpty()) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StudyPanesBadInput,
    ::testing::Values(BadInputCase{"OneRowPeriodOne", 1, false, 3, 1}, BadInputCase{"OneRowPeriod999", 1, false, 3, 999},
                      BadInputCase{"EqualRowsPeriodOne", 300, true, 3, 1},
                      BadInputCase{"EqualRowsPeriod999", 300, true, 3, 999},
                      BadInputCase{"FullScreenAtZoomTenPeriodOne", 15360, false, 10, 1},
                      BadInputCase{"FullScreenAtZoomTenPeriod999", 15360, false, 10, 999}),
    [](const auto& info) { return std::string(info.param.name); });
