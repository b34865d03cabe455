// The price pane over a history record, without the chart window: the
// averages and bands, the price and time axes, the visible range, the header
// and one-second ticks.

#include "chart/chartpanesfixture.h"

#include "outside/corewell/corewell.h"

using namespace halv;
using namespace halv::chart;
using namespace charttest;
using chart2d::Axis;

namespace {

// ------------------------------------------------------------ averages and bands

struct AverageCase {
    const char* name;
    int period;
    // Chooses between ExponentialAverage and SimpleAverage in the test body.
    bool exponential;
    int firstValue; // the first bar with a value
    // The one bar whose value is compared with expected; the bars before firstValue are only
    // checked to be holes.
    int bar;
    double expected;
};

class Averages : public ::testing::TestWithParam<AverageCase> {};

// Closes 1, 2, 3, ... (bar i closes at i + 1).
TEST_P(Averages, HolesThenValues)
{
    const AverageCase& c = GetParam();
    Record rec(DM::Daily);
    // Bar i closing at i + 1 lets every expected average be worked out by hand.
    for (int i = 0; i < 40; ++i)
        rec.Add(i + 1);
    ChartPaneSettings settings;
    settings.averagePoints[0] = c.period;
    Pane pane(rec, DM::Daily, settings);
    // The closes run from 1 to 40, so no average of them can be mistaken for -1.
    const double hole = -1;
    auto average = [&](int i) {
        return c.exponential ? pane.price().ExponentialAverage(0, i, hole) : pane.price().SimpleAverage(0, i, hole);
    };
    // Five closes exist from bar 4 on, yet a simple average of period 5 has its first value at bar
    // 5: the leading holes are as many as the period.
    for (int i = 0; i < c.firstValue; ++i)
        EXPECT_EQ(average(i), hole) << i;
    // Pins the start from the other side; without it an average that begins too late could still
    // pass.
    EXPECT_NE(average(c.firstValue), hole);
    EXPECT_NEAR(average(c.bar), c.expected, 1e-9);
}

// SimpleLater: bars 16 to 20 close at 17 to 21, mean 19. ExponentialLater: bar 30 closes at 31 and
// weighs 2 / (5 + 1) = 1/3, the mean 28 of bars 25 to 29 weighs 2/3. With a period of one, bar 7
// gives its own close, 8.
INSTANTIATE_TEST_SUITE_P(
    PricePane, Averages,
    ::testing::Values(
        // Bar 5: the mean of the closes of bars 1-5 (2 .. 6).
        AverageCase{"SimpleFirstAtThePeriod", 5, false, 5, 5, 4.0},
        AverageCase{"SimpleLater", 5, false, 5, 20, 19.0},
        // Bar 6: close 7 x 1/3 + the mean of bars 1-5 x 2/3, not recursive.
        AverageCase{"ExponentialFromTheSimpleBefore", 5, true, 6, 6, 7.0 / 3 + 4.0 * 2 / 3},
        AverageCase{"ExponentialLater", 5, true, 6, 30, 31.0 / 3 + 28.0 * 2 / 3},
        AverageCase{"PeriodOfOne", 1, false, 1, 7, 8.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, AnAverageSwitchedOffLeavesOnlyHoles)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 50; ++i)
        rec.Add(10 + i);
    ChartPaneSettings settings;
    settings.averagesShown = true;
    Pane pane(rec, DM::Minute, settings);
    // Counts the points of a series that have a pixel position; a hole has none. Average k is
    // series k + 1, so average 1 is counted as series 2.
    auto drawn = [&](int series) {
        int n = 0, x = 0, y = 0;
        for (int p = 1; p <= 50; ++p)
            n += pane.chart().PointToPixel(2, series, p, x, y);
        return n;
    };
    EXPECT_EQ(drawn(2), 40); // period 10: bars 10 .. 49
    // The setting is changed through the host, then ShowMovingAverage is called for this one
    // average. Series 1 must keep its 45 points, bars 5 to 49.
    pane.host.EditSettings().averageSelected[1] = false;
    pane.price().ShowMovingAverage(1);
    EXPECT_EQ(drawn(2), 0);
    EXPECT_EQ(drawn(1), 45);
    pane.host.EditSettings().averageSelected[1] = true;
    pane.host.EditSettings().averagesExponential = true;
    pane.price().ShowMovingAverage(1);
    EXPECT_EQ(drawn(2), 39); // the exponential form starts a bar later
}

TEST(PricePane, BandsOfEqualClosesAreTheCloseFromThePeriodOn)
{
    Record rec(DM::Daily);
    for (int i = 0; i < 30; ++i)
        rec.Add(42);
    Pane pane(rec, DM::Daily);
    double upper = 0, middle = 0, lower = 0;
    // Bar 19 already has twenty closes behind it, itself included, but like the averages the bands
    // begin one bar later, at bar 20.
    pane.price().Bollinger(19, upper, middle, lower, -1);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(lower, -1);
    // The first bar with bands and the last bar of the record. Equal closes have no deviation, so
    // all three lines meet at 42.
    for (int i : {20, 29}) {
        pane.price().Bollinger(i, upper, middle, lower, -1);
        EXPECT_DOUBLE_EQ(upper, 42);
        EXPECT_DOUBLE_EQ(middle, 42);
        EXPECT_DOUBLE_EQ(lower, 42);
    }
}

TEST(PricePane, BandsLeaveTheLeadingPointsUndrawnAndWidenTheRange)
{
    // The closes alternate between 95 and 105, so any twenty in a row have mean 100 and deviation
    // 5.
    Record rec(DM::Daily);
    for (int i = 0; i < 60; ++i)
        rec.Add(100 + (i % 2 ? 5 : -5));
    ChartPaneSettings settings;
    settings.bandsShown = true;
    Pane pane(rec, DM::Daily, settings);
    // 60 bars, first visible 0: t = 20 - 0 + 1.
    std::vector<int> undrawn;
    int x = 0, y = 0;
    for (int p = 1; p <= 60; ++p)
        if (!pane.chart().PointToPixel(2, 1, p, x, y))
            undrawn.push_back(p);
    // One more than the twenty bars, 0 to 19, for which Bollinger gives a hole.
    EXPECT_EQ(undrawn.size(), 21u);
    // Bands of +-5 around 100 at two deviations reach 90 and 110, past the bars.
    const auto labels = pane.Labels(Axis::Y);
    // Must stop the test here: front and back of an empty list are undefined.
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.front().first, 90);
    EXPECT_GE(labels.back().first, 110);
}

// ------------------------------------------------------------ price axis

struct YRangeCase {
    const char* name;
    // The maximum comes first, in the order SetYRange takes them.
    double max, min;
    double bottom, top;
    // The lowest label need not sit at bottom: the axis from 10 to 12.5 starts its labels at
    // 10.50, the one from 100 to 160 at 100.00.
    std::vector<const char*> labels;
};

class YRange : public ::testing::TestWithParam<YRangeCase> {};

TEST_P(YRange, StepsAndLabels)
{
    const YRangeCase& c = GetParam();
    Record rec(DM::Minute);
    rec.Add(10);
    Pane pane(rec, DM::Minute);
    pane.price().SetYRange(c.max, c.min);
    const auto [lo, hi] = pane.chart().AxisShownRange(Axis::Y);
    EXPECT_DOUBLE_EQ(lo, c.bottom);
    EXPECT_DOUBLE_EQ(hi, c.top);
    std::vector<std::string> texts;
    // Ties each text to its own position; the comparison after the loop then checks order and
    // number.
    for (const auto& [value, text] : pane.Labels(Axis::Y)) {
        texts.push_back(text.toStdString());
        EXPECT_EQ(text, Corewell::FormatPrice(value, 12));
    }
    EXPECT_EQ(texts, std::vector<std::string>(c.labels.begin(), c.labels.end()));
    EXPECT_TRUE(pane.Labels(Axis::Y2).empty());
}

// The top is one label step above the maximum. 12 to 10 gives a quarter of 2, so 0.50, and a top
// of 12.5; 150 to 100 gives 12.5, rounded to 10, and a top of 160. Equal prices of 100 are first
// widened to 99 and 101. A percent of zero is zero, so equal zeroes are widened by 1 instead.
INSTANTIATE_TEST_SUITE_P(
    PricePane, YRange,
    ::testing::Values(
        YRangeCase{"SmallRangeInQuarters", 12, 10, 10, 12.5, {"10.50", "11.00", "11.50", "12.00", "12.50"}},
        YRangeCase{"WideRangeRounded", 150, 100, 100, 160,
                   {"100.00", "110.00", "120.00", "130.00", "140.00", "150.00", "160.00"}},
        // One price: a percent either side instead of a step of 0.
        YRangeCase{"EqualPrices", 100, 100, 99, 101.5, {"99.50", "100.00", "100.50", "101.00", "101.50"}},
        YRangeCase{"EqualZeroes", 0, 0, -1, 1.5, {"-0.50", "0.00", "0.50", "1.00", "1.50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, InvertedOrEndlessRangeChangesNothing)
{
    Record rec(DM::Minute);
    rec.Add(10);
    Pane pane(rec, DM::Minute);
    // A known good range first, so that the refused calls have something to leave alone.
    pane.price().SetYRange(12, 10);
    const auto before = pane.Labels(Axis::Y);
    pane.price().SetYRange(10, 12);
    pane.price().SetYRange(HUGE_VAL, 1);
    // NaN compares false with everything, so a check for an inverted range alone would let it
    // through.
    pane.price().SetYRange(NAN, 1);
    EXPECT_EQ(pane.Labels(Axis::Y), before);
    EXPECT_DOUBLE_EQ(pane.chart().AxisShownRange(Axis::Y).second, 12.5);
}

TEST(PricePane, LabelsOnTheRightWithTheOrientation)
{
    Record rec(DM::Minute);
    rec.Add(10);
    ChartPaneSettings settings;
    settings.yAxisRight = true;
    Pane pane(rec, DM::Minute, settings);
    // The same range as the WideRangeRounded case, whose seven labels must now all be on the right
    // axis.
    pane.price().SetYRange(150, 100);
    EXPECT_TRUE(pane.Labels(Axis::Y).empty());
    EXPECT_EQ(pane.Labels(Axis::Y2).size(), 7u);
    EXPECT_TRUE(pane.chart().IsAxisShown(Axis::Y2));
    EXPECT_FALSE(pane.chart().IsAxisShown(Axis::Y));
}

// ------------------------------------------------------------ visible range

struct XRangeCase {
    const char* name;
    int bars, zoom, position;
    // Bar indexes from 0, both ends included: 100 to 219 is 120 bars.
    int first, last, displayed;
    bool scrollBar;
};

class XRange : public ::testing::TestWithParam<XRangeCase> {};

TEST_P(XRange, VisibleBars)
{
    const XRangeCase& c = GetParam();
    Record rec(DM::Minute);
    // Prices repeat every seven bars, so a window shifted by one bar shows a different price at
    // its ends. From position 100 both ends are 12, as 100 % 7 and 219 % 7 are both 2.
    for (int i = 0; i < c.bars; ++i)
        rec.Add(10 + i % 7);
    Pane pane(rec, DM::Minute, {}, c.zoom);
    pane.price().SetXRange(c.position);
    const CChartViewState& view = pane.host.ViewState();
    EXPECT_EQ(view.GetFirstVisibleIndex(), c.first);
    EXPECT_EQ(view.GetLastVisibleIndex(), c.last);
    EXPECT_EQ(view.GetDisplayedCount(), c.displayed);
    EXPECT_EQ(pane.host.IsScrollBarShown(), c.scrollBar);
    // The chart must hold just the visible bars, not the whole record.
    EXPECT_EQ(pane.chart().PointCount(1, 4), c.displayed);
    // Point p is bar first + p - 1.
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, 1), 10 + c.first % 7);
    EXPECT_DOUBLE_EQ(pane.chart().Y(1, 4, c.displayed), 10 + c.last % 7);
}

// With 300 bars and 120 on screen the last possible start is 180, so position 290 is pulled back
// to it. A record that exactly fills the screen still has its scroll bar; one of 50 bars has none.
INSTANTIATE_TEST_SUITE_P(
    PricePane, XRange,
    ::testing::Values(XRangeCase{"FewerBarsThanDisplayed", 50, 3, 0, 0, 49, 50, false},
                      XRangeCase{"FromThePosition", 300, 3, 100, 100, 219, 120, true},
                      XRangeCase{"PastTheEndShowsTheNewest", 300, 3, 290, 180, 299, 120, true},
                      XRangeCase{"ExactlyOneScreen", 120, 3, 0, 0, 119, 120, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePane, FixedScaleKeepsItsRangeUntilARescale)
{
    Record rec(DM::Minute);
    // The first screen, bars 0 to 119, holds only prices of 10. An axis reaching past 50 therefore
    // shows that bars out of view were counted.
    for (int i = 0; i < 300; ++i)
        rec.Add(i < 150 ? 10 : 50);
    ChartPaneSettings settings;
    settings.fixedScale = true;
    Pane pane(rec, DM::Minute, settings);
    pane.host.SetRescale(true);
    pane.price().SetXRange(0); // with rescale: every bar counts
    const auto all = pane.chart().AxisShownRange(Axis::Y);
    EXPECT_LT(all.first, 10);
    EXPECT_GT(all.second, 50);
    pane.host.SetRescale(false);
    pane.price().SetYRange(12, 10);
    // Bars 180 to 299 are all at 50, far outside the range just set; the top staying at 12.5 shows
    // that scrolling did not rescale.
    pane.price().SetXRange(180);
    EXPECT_DOUBLE_EQ(pane.chart().AxisShownRange(Axis::Y).second, 12.5);
}

// ------------------------------------------------------------ time axis

TEST(PricePane, TimeLabelsKeepTheirSpacingAndNameADateOnce)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 600; ++i)
        rec.Add(10);
    Pane pane(rec, DM::Minute);
    const auto labels = pane.Labels(Axis::X);
    ASSERT_GE(labels.size(), 3u);
    const double barWidth = CChartViewState::GetBarWidth(120, 1200);
    // The first label at int(1 / bar width), at least 1, plus 1.
    EXPECT_DOUBLE_EQ(labels.front().first, 2);
    // The newest 120 of 600 bars are shown, so point 2 is bar 481. Bars start at 09:30, and 481
    // minutes later is 17:31.
    EXPECT_EQ(labels.front().second, "2026/12/14 17:31:00"); // bar 480 + 1
    for (size_t k = 1; k < labels.size(); ++k) {
        const auto& [pos, text] = labels[k];
        const auto& [prevPos, prevText] = labels[k - 1];
        // Half of each text plus a gap, in pixels, turned into bars by the bar width. Two times of
        // 8 characters need more than 18 + 18 + 12 = 48 pixels; the first label with its date has
        // 19 characters and needs more than 72.75.
        EXPECT_GT(pos - prevPos, (2.25 * double(text.size()) + 2.25 * double(prevText.size()) + 12) / barWidth);
        EXPECT_EQ(text.size(), 8) << text.toStdString(); // the same day: the time alone
    }

    Record days(DM::Daily);
    for (int i = 0; i < 40; ++i)
        days.Add(10);
    Pane dayPane(days, DM::Daily);
    // All 40 days fit on the screen, so point p is simply bar p - 1 of the record. The year is
    // fixed in the text, so the record's days must stay within 2026.
    for (const auto& [pos, text] : dayPane.Labels(Axis::X))
        EXPECT_EQ(text, QStringLiteral("2026/%1").arg(QString::fromStdString(
                            days.request.GetTime(int(pos) - 1).dateTime.Format("%m/%d"))));
}

TEST(PricePane, CrowdedLabelsAreThinned)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 600; ++i)
        rec.Add(10);
    // 120 bars in 300 pixels: a label every 24 bars would touch the next.
    Pane pane(rec, DM::Minute, {}, 3, 300);
    std::vector<double> positions;
    for (const auto& label : pane.Labels(Axis::X))
        positions.push_back(label.first);
    // The gaps are 48 bars, two steps of 24: every second label was dropped.
    EXPECT_EQ(positions, (std::vector<double>{2, 50, 98}));
}

// ------------------------------------------------------------ header

TEST(PricePane, HeaderShowsTheBarUnderTheMarker)
{
    Record rec(DM::Minute);
    for (int i = 0; i < 30; ++i)
        rec.Add(20 + i);
    ChartPaneSettings settings;
    settings.averagesShown = true;
    Pane pane(rec, DM::Minute, settings);
    // Without a marker the header is the bare title.
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: ");
    pane.host.SetCursorPoint(10);
    pane.price().UpdateHeader();
    // Point 10 is bar 9, which closes at 29. MA5 is the mean of 25 to 29; an average of ten closes
    // has no value before bar 10 and is left out.
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: Hi: 30.00 Low: 28.00 Open: 28.50 Close: 29.00 "
                                          "Time: 09:39:00 MA5: 27.00   ");
    pane.host.SetPaneMinimized(0, true);
    pane.price().UpdateHeader();
    EXPECT_TRUE(pane.chart().HeaderText(1).endsWith("  (Minimized) "));
    // Without the price bar the minimized note goes too, although the pane is still minimized.
    pane.host.EditSettings().showPriceBar = false;
    pane.price().UpdateHeader();
    EXPECT_EQ(pane.chart().HeaderText(1), "Minute Price: ");
}

} // namespace

// ------------------------------------------------------------ panes together

TEST(PricePane, TicksOfOneSecondNameTheirTimeOnce)
{
    Record rec(DM::Tick);
    // Ten ticks a second: a label step of 24 ticks often lands in one second twice.
    for (int i = 0; i < 400; ++i) {
        sHIST_ROW row;
        // The division puts 30 rows into each second, and the microseconds keep their stamps
        // rising within it: row 31 is second 1 and 1000 microseconds. Labels 24 rows apart can
        // thus fall in the same second.
        row.timeStamp.dateTime = OleDateTime(2026, 12, 14, 10, 0, 0) + OleDateTimeSpan(0, 0, 0, i / 30);
        row.timeStamp.microseconds = (i % 30) * 1000;
        row.last = row.close = 10 + (i % 7) * 0.01;
        row.size = 100;
        // A refused row would shift all later ones, so the test stops at once.
        ASSERT_TRUE(rec.request.AppendRow(row));
    }
    Pane pane(rec, DM::Tick, {}, 3, 1600);
    const auto labels = pane.Labels(Axis::X);
    ASSERT_GE(labels.size(), 2u);
    for (size_t k = 1; k < labels.size(); ++k)
        EXPECT_NE(labels[k].second, labels[k - 1].second) << labels[k].second.toStdString();
}
