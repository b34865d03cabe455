// The 2D chart control: pixel conversions and point searches, holes, bad
// input, labels, drawing, batch updates, events, and the gallery program.
#include "outside/chart2d/chart2d.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace halv;
using namespace halv::chart2d;

namespace {

// 600 x 300 with margins 50, 20, 50, 30: the plot is 500 x 250 from (50, 20).
// x shows 0 .. 10, y 0 .. 100; series 1 of group 1 holds points x = 1..9,
// y = 10 x.
class Chart2DFixture : public ::testing::Test {
protected:
    // One unit of x is 50 pixels and one unit of y is 2.5, so each of the nine points falls on a
    // whole pixel: point i is at (50 + 50 i, 270 - 25 i). The tests below rely on these positions.
    void SetUp() override
    {
        chart.resize(600, 300);
        chart.SetMargins(50, 20, 50, 30);
        chart.SetAxisShownRange(Axis::X, 0, 10);
        chart.SetAxisShownRange(Axis::Y, 0, 100);
        std::vector<double> x, y;
        for (int i = 1; i <= 9; ++i) {
            x.push_back(i);
            y.push_back(10 * i);
        }
        chart.LoadX(1, 1, x);
        chart.LoadY(1, 1, y);
    }
    CChart2D chart;
};

TEST_F(Chart2DFixture, PointsDataAndPixelsConvertBothWays)
{
    EXPECT_EQ(chart.PlotRect(), QRect(50, 20, 500, 250));
    int px = 0, py = 0;
    // Groups, series and points count from 1. The pixel is asserted first because the checks that
    // follow read px and py.
    ASSERT_TRUE(chart.PointToPixel(1, 1, 5, px, py));
    EXPECT_EQ(px, 300); // 50 + 5 / 10 x 500
    EXPECT_EQ(py, 145); // 270 - 50 / 100 x 250
    EXPECT_EQ(chart.DataToPixel(1, 5, 50, px, py), kSuccess);
    EXPECT_EQ(QPoint(px, py), QPoint(300, 145));
    // The two ends of the ranges map to x 50 and 550 and to y 270 and 20. QRect::right() and
    // bottom() would give 549 and 269, one less, so the scale has to use the plot's width and
    // height.
    EXPECT_EQ(chart.DataToPixel(1, 0, 0, px, py), kSuccess);
    EXPECT_EQ(QPoint(px, py), QPoint(50, 270));
    EXPECT_EQ(chart.DataToPixel(1, 10, 100, px, py), kSuccess);
    EXPECT_EQ(QPoint(px, py), QPoint(550, 20));

    // Every point's pixel reads back as its own data, within half a pixel.
    for (int point = 1; point <= 9; ++point) {
        ASSERT_TRUE(chart.PointToPixel(1, 1, point, px, py));
        double x = 0, y = 0;
        ASSERT_EQ(chart.PixelToData(1, px, py, x, y), kSuccess);
        // Half a pixel is 0.01 in x and 0.2 in y; the 1e-9 allows for floating-point rounding.
        EXPECT_NEAR(x, point, 10.0 / 500 / 2 + 1e-9);
        EXPECT_NEAR(y, point * 10, 100.0 / 250 / 2 + 1e-9);
    }
    // A value that is not a number and a group that does not exist are both refused.
    EXPECT_EQ(chart.DataToPixel(1, std::nan(""), 5, px, py), kFailure);
    EXPECT_EQ(chart.DataToPixel(3, 5, 5, px, py), kFailure);
}

TEST_F(Chart2DFixture, NearestPointByDistanceAndByX)
{
    int series = 0, point = 0, distance = 0;
    // Point 5 is at (300, 145).
    ASSERT_EQ(chart.NearestPoint(1, 303, 149, kSearchXY, series, point, distance), kSuccess);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(point, 5);
    // The click is 3 pixels right of the point and 4 below it, so the straight distance is 5.
    EXPECT_EQ(distance, 5);
    // By x alone the height does not count.
    ASSERT_EQ(chart.NearestPoint(1, 296, 5, kSearchX, series, point, distance), kSuccess);
    EXPECT_EQ(point, 5);
    EXPECT_EQ(distance, 4);
    // A second series nearer to the click wins.
    chart.SetSeriesCount(1, 2);
    chart.LoadX(1, 2, {5});
    chart.LoadY(1, 2, {60});
    // The new point is at (300, 120), 2 pixels from the click, while point 5 of series 1 is 23
    // away. The point number returned counts within the series found.
    ASSERT_EQ(chart.NearestPoint(1, 300, 122, kSearchXY, series, point, distance), kSuccess);
    EXPECT_EQ(series, 2);
    EXPECT_EQ(point, 1);
    EXPECT_EQ(distance, 2);
    // Nothing drawn, nothing found; far outside the plot, no x.
    EXPECT_EQ(chart.NearestPoint(2, 300, 145, kSearchXY, series, point, distance), kFailure);
    // The plot ends at x 550, so this click is 40 pixels beyond it.
    EXPECT_EQ(chart.NearestPoint(1, 590, 145, kSearchX, series, point, distance), kFailure);
    // The search mode 2 is neither of the two known ones and fails, even right on top of a point.
    EXPECT_EQ(chart.NearestPoint(1, 300, 145, 2, series, point, distance), kFailure);
}

TEST_F(Chart2DFixture, HolesAreNeitherDrawnNorFoundNorRanged)
{
    // The three kinds of undefined value are tried together: the group's own hole value, NaN and
    // infinity.
    chart.SetY(1, 1, 5, chart.HoleValue(1));
    chart.SetY(1, 1, 6, std::numeric_limits<double>::quiet_NaN());
    chart.SetY(1, 1, 9, std::numeric_limits<double>::infinity());
    int px = 0, py = 0;
    EXPECT_FALSE(chart.PointToPixel(1, 1, 5, px, py));
    // The x of a hole is still defined and is converted, so px is filled in. The y comes back as
    // -1, which makes the return value the thing to test.
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, -1);
    EXPECT_FALSE(chart.PointToPixel(1, 1, 6, px, py));
    EXPECT_FALSE(chart.PointToPixel(1, 1, 9, px, py));
    int series = 0, point = 0, distance = 0;
    ASSERT_EQ(chart.NearestPoint(1, 300, 145, kSearchXY, series, point, distance), kSuccess);
    // Points 5 and 6 are out. Point 4 at (250, 170) is about 56 pixels away and point 7 at (350,
    // 95) about 71; either answer shows that the holes were passed over.
    EXPECT_TRUE(point == 4 || point == 7) << point;

    // A y axis without a range of its own spans the defined values only.
    CChart2D fresh;
    fresh.SetHoleValue(1, -999);
    fresh.LoadX(1, 1, {1, 2, 3, 4, 5});
    fresh.LoadY(1, 1, {-999, 20, std::nan(""), 30, std::numeric_limits<double>::infinity()});
    // Of the five values just 20 and 30 count, so -999 does not drag the range down.
    EXPECT_EQ(fresh.AxisShownRange(Axis::Y), std::make_pair(20.0, 30.0));
    // The x range follows the same points: 1, 3 and 5 are valid numbers, but their y values are
    // not, which leaves 2 to 4.
    EXPECT_EQ(fresh.AxisShownRange(Axis::X), std::make_pair(2.0, 4.0));
    // A hole value must be a number.
    fresh.SetHoleValue(1, std::nan(""));
    EXPECT_EQ(fresh.HoleValue(1), -999);
}

TEST_F(Chart2DFixture, DrawnExtentLimitsWhatIsDrawn)
{
    // The skip is counted from the first point and the drawn count starts after it: skip 3 and
    // count 2 give points 4 and 5.
    chart.SetSeriesSkip(1, 1, 3);       // points 4 on
    chart.SetSeriesDrawnCount(1, 1, 2); // points 4 and 5
    int px = 0, py = 0;
    EXPECT_FALSE(chart.PointToPixel(1, 1, 3, px, py));
    EXPECT_TRUE(chart.PointToPixel(1, 1, 4, px, py));
    EXPECT_TRUE(chart.PointToPixel(1, 1, 5, px, py));
    EXPECT_FALSE(chart.PointToPixel(1, 1, 6, px, py));
    // A count of -1 lifts the limit, and drawing runs to the last point again.
    chart.SetSeriesDrawnCount(1, 1, -1);
    EXPECT_TRUE(chart.PointToPixel(1, 1, 9, px, py));
    // Shifting keeps the newest points.
    chart.ShiftPoints(1, 7);
    EXPECT_EQ(chart.PointCount(1, 1), 3);
    EXPECT_EQ(chart.Y(1, 1, 1), 70);
    EXPECT_EQ(chart.X(1, 1, 3), 9);
}

TEST_F(Chart2DFixture, BadRangesKeepTheLastAndBadIndexesDoNothing)
{
    // Equal ends, inverted ends and a NaN end are each refused as a whole; the valid end of such a
    // pair is not taken over either.
    chart.SetAxisShownRange(Axis::Y, 50, 50);
    chart.SetAxisShownRange(Axis::Y, 80, 20);
    chart.SetAxisShownRange(Axis::Y, std::nan(""), 20);
    chart.SetAxisDataRange(Axis::Y, 3, 3);
    EXPECT_EQ(chart.AxisShownRange(Axis::Y), std::make_pair(0.0, 100.0));
    // Ends set one at a time may pass through an inverted pair on the way.
    chart.SetAxisShownMin(Axis::Y, 200);
    EXPECT_EQ(chart.AxisShownRange(Axis::Y), std::make_pair(0.0, 100.0));
    chart.SetAxisShownMax(Axis::Y, 300);
    EXPECT_EQ(chart.AxisShownRange(Axis::Y), std::make_pair(200.0, 300.0));

    // This snapshot is compared after the whole run of bad calls, so one stray write anywhere in
    // series 1 would show.
    const std::vector<double> before = chart.ReadY(1, 1);
    // Points run from 1 to 9, so 0 and 10 miss on either side. Series 2 and the groups 0 and 3 do
    // not exist.
    chart.SetY(1, 1, 0, 1);
    chart.SetY(1, 1, 10, 1);
    chart.SetY(1, 2, 1, 1);
    chart.SetY(3, 1, 1, 1);
    chart.SetY(0, 1, 1, 1);
    // A negative point count, zero series and the chart type 3 are ignored; they do not clear the
    // data or fall back to some default.
    chart.SetPointCount(1, 1, -4);
    chart.SetSeriesCount(1, 0);
    chart.SetChartType(1, 3);
    chart.LoadY(1, 9, {1, 2});
    EXPECT_EQ(chart.ReadY(1, 1), before);
    EXPECT_EQ(chart.SeriesCount(1), 1);
    EXPECT_EQ(chart.ChartType(1), kLines);
    // Reading past the last point gives the hole value, the same as a point without data.
    EXPECT_EQ(chart.Y(1, 1, 10), chart.HoleValue(1));
    // Label calls on an index that does not exist neither fail nor create a label.
    chart.SetLabelText(1, QStringLiteral("none"));
    chart.RemoveLabel(0);
    EXPECT_EQ(chart.LabelCount(), 0);
    EXPECT_TRUE(chart.LabelRect(1).isNull());
}

// The two flags say on which side of its point the label lies. South means below the point and
// east means right of it.
struct AnchorCase {
    const char* name;
    int anchor;
    bool right, below;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class LabelAnchors : public Chart2DFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(LabelAnchors, LieOnTheirSideOfThePoint)
{
    const AnchorCase& c = GetParam();
    // AddLabel returns the new label's index, counted from 1. The first label hangs on a data
    // point and the second on a fixed pixel, so each anchor is tried with both.
    const int a = chart.AddLabel();
    const int b = chart.AddLabel();
    ASSERT_EQ(b, 2);
    chart.SetLabelText(a, QStringLiteral("Hi: 1.00\nLow: 0.50"));
    chart.SetLabelText(b, QStringLiteral("pixel"));
    chart.AttachLabelToPoint(a, 1, 1, 5); // (300, 145)
    chart.AttachLabelToPixel(b, 100, 200);
    chart.SetLabelAnchor(a, c.anchor);
    chart.SetLabelAnchor(b, c.anchor);
    for (const auto& [index, at] : {std::pair{a, QPoint(300, 145)}, std::pair{b, QPoint(100, 200)}}) {
        const QRect r = chart.LabelRect(index);
        ASSERT_FALSE(r.isEmpty());
        // Each side is checked with a strict comparison in both directions: the whole rectangle
        // has to lie beyond the point, and one that touches or straddles it fails.
        EXPECT_EQ(r.left() > at.x(), c.right) << index;
        EXPECT_EQ(r.right() < at.x(), !c.right) << index;
        EXPECT_EQ(r.top() > at.y(), c.below) << index;
        EXPECT_EQ(r.bottom() < at.y(), !c.below) << index;
    }
    EXPECT_GT(chart.LabelRect(a).height(), chart.LabelRect(b).height()); // two lines
    chart.SetLabelVisible(a, false);
    EXPECT_TRUE(chart.LabelRect(a).isNull());
    // Removing a label renumbers those after it. The old index b is stale from here on, and its
    // label now answers to 1.
    chart.RemoveLabel(a);
    EXPECT_EQ(chart.LabelCount(), 1);
    EXPECT_EQ(chart.LabelText(1), QStringLiteral("pixel"));
    // A label on a point that is a hole is not drawn.
    chart.AttachLabelToPoint(1, 1, 1, 5);
    // The label is attached while the point is still defined. Turning the point into a hole
    // afterwards must hide the label without another call on it.
    chart.SetY(1, 1, 5, chart.HoleValue(1));
    EXPECT_TRUE(chart.LabelRect(1).isNull());
}

INSTANTIATE_TEST_SUITE_P(Chart2D, LabelAnchors,
                         ::testing::Values(AnchorCase{"SouthWest17", kAnchorSouthWest, false, true},
                                           AnchorCase{"NorthWest18", kAnchorNorthWest, false, false},
                                           AnchorCase{"SouthEast33", kAnchorSouthEast, true, true},
                                           AnchorCase{"NorthEast34", kAnchorNorthEast, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Renders without showing the control. The image has the control's size, so its pixels match the
// positions computed from the fixture. The fill differs from the page colour, which lets a test
// see that the background was painted.
QImage Draw(const CChart2D& chart, QColor fill = Qt::gray)
{
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    chart.Render(p, QRect(QPoint(0, 0), chart.size()));
    return image;
}

// Both ends of the row range are included, and the colour has to match exactly.
bool ColumnHas(const QImage& image, int x, QColor color, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        if (image.pixelColor(x, y) == color)
            return true;
    return false;
}

TEST_F(Chart2DFixture, CandlesTakeTheirColoursAndSkipHoles)
{
    chart.SetChartType(1, kCandles);
    chart.SetCandleColors(QColor(0, 200, 0), QColor(200, 0, 0));
    // A candle takes its values from four series, in the order high, low, open, close.
    chart.SetSeriesCount(1, 4);
    // Bar 2 rises, bar 4 falls, bar 6 is a hole, bar 8 has a NaN close.
    const double hole = chart.HoleValue(1);
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
    chart.LoadX(1, 1, x);
    chart.SetPointCount(1, 1, 8);
    // The odd bars are zero in all four series and lie at the bottom edge, y 270, outside the rows
    // examined below.
    chart.LoadY(1, 1, {0, 80, 0, 80, 0, hole, 0, 80});
    chart.LoadY(1, 2, {0, 20, 0, 20, 0, hole, 0, 20});
    chart.LoadY(1, 3, {0, 30, 0, 70, 0, hole, 0, 30});
    chart.LoadY(1, 4, {0, 70, 0, 30, 0, hole, 0, std::nan("")});
    for (int s = 1; s <= 4; ++s)
        chart.LoadX(1, s, x);
    chart.SetLineWidth(1, 2, 9);
    // The marker's line would put another colour into one of the columns.
    chart.SetMarkerShown(false);
    const QImage image = Draw(chart);
    const QColor up(0, 200, 0), down(200, 0, 0);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)); // printed white
    // Row 145 is the value 50, inside both bodies, which span 30 to 70. The probes sit 2 pixels
    // off the centre to miss the black wick.
    EXPECT_EQ(image.pixelColor(150 + 2, 145), up);           // x 2 at pixel 150
    EXPECT_EQ(image.pixelColor(250 - 2, 145), down);         // x 4 at pixel 250
    EXPECT_FALSE(ColumnHas(image, 350, Qt::black, 25, 265)); // x 6: the hole
    EXPECT_FALSE(ColumnHas(image, 450, Qt::black, 25, 265)); // x 8: NaN close
    // The high of 80 is at row 70 and the body's top of 70 at row 95, so rows 75 to 90 hold
    // nothing but wick.
    EXPECT_TRUE(ColumnHas(image, 150, Qt::black, 75, 90));   // the wick above the body
}

TEST_F(Chart2DFixture, ManyBarsShareColumnsAndKeepTheirExtremes)
{
    // 5,000 bars into 500 columns: each column shows the highest high and the
    // lowest low of its bars.
    const int n = 5000;
    // The half unit on each side makes the range exactly 5,000 wide, or ten bars to a pixel
    // column.
    chart.SetAxisShownRange(Axis::X, 0.5, n + 0.5);
    chart.SetChartType(1, kHloc);
    chart.SetSeriesCount(1, 4);
    std::vector<double> x(n), h(n), l(n), o(n), c(n);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = i + 1;
        h[size_t(i)] = 60;
        l[size_t(i)] = 40;
        o[size_t(i)] = c[size_t(i)] = 50;
    }
    // Index 2500 is the bar at x 2501, which falls into pixel column 300: 50 + 2500.5 / 5000 x
    // 500.
    h[2500] = 95; // one spike
    const std::vector<double>* ys[] = {&h, &l, &o, &c};
    for (int s = 1; s <= 4; ++s) {
        chart.LoadX(1, s, x);
        chart.LoadY(1, s, *ys[s - 1]);
    }
    chart.SetLineColor(1, 1, QColor(0, 0, 255));
    const QImage image = Draw(chart);
    int spikes = 0;
    // The row is 45, the value 90. Ordinary bars stop at 60, row 120, so this row is crossed by
    // the spike alone. Exactly one hit means the spike was neither lost nor spread over its
    // neighbours.
    for (int col = 50; col < 550; ++col)
        if (image.pixelColor(col, 270 - int(0.9 * 250)) == QColor(0, 0, 255))
            ++spikes;
    EXPECT_EQ(spikes, 1);
    EXPECT_EQ(image.pixelColor(300, 145), QColor(0, 0, 255));
}

TEST_F(Chart2DFixture, HeaderMarkerAndValueLabelsAreDrawn)
{
    // The items searched for have colours of their own, so a hit in one area cannot come from
    // another item.
    chart.SetForegroundColor(QColor(0, 0, 128));
    chart.SetHeaderText(1, QStringLiteral("Daily Price: Hi: 10.00"));
    chart.SetHeaderColor(1, QColor(128, 0, 0));
    chart.SetMarkerPoint(3);
    chart.SetMarkerStyle({kPatternSolid, QColor(0, 160, 160), 1});
    chart.AddValueLabel(Axis::Y, 50, QStringLiteral("50.00"));
    chart.SetAxisShown(Axis::Y2, true);
    chart.AddValueLabel(Axis::Y2, 25, QStringLiteral("25.00"));
    const QImage image = Draw(chart);
    // One pixel of the exact colour is enough, since the edges of smoothed text are blends of
    // other colours.
    auto anyIn = [&](QRect r, QColor color) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    };
    EXPECT_TRUE(anyIn(QRect(50, 0, 300, 19), QColor(128, 0, 0)));     // the header
    // Point 3 is at 50 + 3 x 50 = 200.
    EXPECT_TRUE(ColumnHas(image, 200, QColor(0, 160, 160), 30, 250)); // the marker at x 3
    EXPECT_TRUE(anyIn(QRect(0, 135, 45, 20), QColor(0, 0, 128)));     // "50.00" left
    // On a 0 .. 100 scale the value 25 falls at 207.5, within the rows 200 to 219 searched here.
    EXPECT_TRUE(anyIn(QRect(555, 200, 45, 20), QColor(0, 0, 128)));   // "25.00" right
    // The control run: with the marker off the colour has to be gone, so what was found above was
    // the marker.
    chart.SetMarkerPoint(kMarkerOff);
    EXPECT_FALSE(ColumnHas(Draw(chart), 200, QColor(0, 160, 160), 30, 250));
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes each event on, so the chart still paints while it is counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(Chart2DFixture, BatchUpdateHoldsRepaintsUntilItEnds)
{
    PaintCounter counter;
    // The counter is destroyed before the chart, which belongs to the fixture. Qt drops an event
    // filter when its object goes away, so none dangles.
    chart.installEventFilter(&counter);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, halvtest::kWaitLimitMs);
    chart.SetBatchUpdate(true);
    // Paints already queued by showing the window are let through before the count is reset;
    // otherwise they would be blamed on the updates below.
    QApplication::processEvents();
    counter.paints = 0;
    for (int i = 1; i <= 9; ++i)
        chart.SetY(1, 1, i, 5 * i);
    chart.SetHeaderText(1, QStringLiteral("held"));
    // Repaints are delivered by the event loop. Without this call the count would be zero even if
    // nothing were held back.
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    chart.SetBatchUpdate(false);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, halvtest::kWaitLimitMs);
}

TEST_F(Chart2DFixture, MouseAndKeysArriveAsSignals)
{
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QSignalSpy down(&chart, &CChart2D::mouseDown);
    QSignalSpy up(&chart, &CChart2D::mouseUp);
    QSignalSpy keys(&chart, &CChart2D::keyDown);
    QTest::mouseClick(&chart, Qt::RightButton, Qt::ShiftModifier, QPoint(120, 80));
    ASSERT_EQ(down.count(), 1);
    // The arguments are the button, the modifier state, x and y. Shift is 1 in that state, and
    // Control is 2 in the key signals below.
    EXPECT_EQ(down[0], (QList<QVariant>{kButtonRight, 1, 120, 80}));
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up[0][2].toInt(), 120);
    QTest::keyClick(&chart, Qt::Key_A);
    QTest::keyClick(&chart, Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(keys.count(), 2);
    // The codes are Windows virtual key codes, 65 for A and 37 for the left arrow. Qt's own number
    // for the arrow is different, so the control translates it.
    EXPECT_EQ(keys[0], (QList<QVariant>{65, 0}));
    EXPECT_EQ(keys[1], (QList<QVariant>{37, 2}));
}

TEST(Chart2DGallery, WritesEveryScreenshot)
{
    const QString program = halvtest::binPath(QStringLiteral("halv_chart2dgallery"));
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("Usage: halv_chart2dgallery"));
    // An unknown option has to end in status 2, apart from the 1 used for files that could not be
    // written.
    QProcess bad;
    bad.start(program, {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 2);

    const QString dir = halvtest::outputDir();
    QProcess gallery;
    gallery.start(program, {dir});
    ASSERT_TRUE(gallery.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();
    for (const char* png : {"chart2d-hloc.png", "chart2d-candles.png", "chart2d-lines.png", "chart2d-bars.png",
                            "chart2d-labels.png", "chart2d-print.png"}) {
        const QImage image(dir + QLatin1Char('/') + QString::fromLatin1(png));
        EXPECT_FALSE(image.isNull()) << png;
        // The gallery draws its pictures 900 or 1000 wide; a narrower one was not made at the
        // intended size.
        EXPECT_GT(image.width(), 600) << png;
    }
}

} // namespace

TEST_F(Chart2DFixture, AValueLabelWiderThanItsMarginIsDrawnWhole)
{
    // "115.0000" is wider than a 50-pixel margin at the control's font.
    const QString text = QStringLiteral("115.0000");
    // Guards the test's premise: with a font small enough for the text to fit the margin, the
    // checks below would prove nothing.
    ASSERT_GT(QFontMetrics(chart.font()).horizontalAdvance(text), 50 - 6);
    chart.SetForegroundColor(QColor(0, 0, 128));
    chart.AddValueLabel(Axis::Y, 50, text);
    const QImage image = Draw(chart);
    // Ink of the label's row, left of the axis and its ticks, is clear of
    // the control's edge: the leading "1" is drawn, not cut off.
    int left = image.width(), right = -1;
    // The value 50 is at row 145, and these rows reach 10 to either side of it.
    for (int y = 135; y <= 155; ++y)
        for (int x = 0; x < 50 - 1 - 4; ++x)
            if (image.pixelColor(x, y).lightness() < 200) { // text ink on the white page
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no label drawn";
    EXPECT_GE(left, 1);
    // Clear space at the edge alone could also come from a label cut short, so the ink has to span
    // more than 25 pixels as well.
    EXPECT_GT(right - left, 25) << "the whole text, narrower";
}

TEST(Chart2D, AContextMenuEventStopsAtTheControl)
{
    // A host window that would open its own menu for a context menu event.
    struct Host : QWidget {
        int menus = 0;
        void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
    } host;
    host.resize(600, 300);
    // The host owns the chart as its parent and deletes it; a separate delete is not needed.
    auto* chart = new CChart2D(&host);
    chart->setGeometry(host.rect());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(120, 80), QPoint(120, 80));
    // sendEvent delivers at once. Qt passes a context menu event that a widget ignores on to its
    // parent, so acceptance by the chart is what keeps the host's count at zero.
    QApplication::sendEvent(chart, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(host.menus, 0) << "the event went on to the host";
}
