// Trendlines over a fake price pane (point i at x = 10 i, price p at
// y = 1000 - 10 p): each kind's lines, the hit-test metric, highlighting,
// the shared series pool and the retracement labels, and the placement
// states with their prompts.
#include "controls/chart/panes/basetrend.h"
#include "controls/chart/panes/fibonacciretracementstrend.h"
#include "controls/chart/panes/pitchforktrend.h"
#include "controls/chart/panes/trendlists.h"
#include "controls/chart/panes/trendsurface.h"
#include "controls/chart/window/trendplacement.h"

#include <gtest/gtest.h>

#include <map>

using namespace halv;
using namespace halv::chart;

namespace {

// Marks a point that has no value. PointToPixel and Extent compare with == rather than a
// tolerance, so a trend has to store exactly the number Hole() returns.
constexpr double kHole = 1e308;

// Stands in for the chart control and keeps what the trends load, style and label in maps keyed by
// series number, so a test can read it back. Points count from 1 while the stored vectors count
// from 0, hence the "point - 1" wherever a value is looked up.
struct FakeSurface : CTrendSurface {
    // Points 1 to 50 are in view out of 100 bars. With the view starting at bar 1, a bar and its
    // point have the same number, which is why the tests use the two interchangeably. Lines that
    // run on end at 50, and bar 101 is beyond the data.
    int first = 1, n = 50, bars = 100;
    std::map<int, std::vector<double>> y;
    std::map<int, int> shape, pattern, width;
    std::vector<int> prepared;
    struct Label {
        QString text;
        int py = 0;
        bool visible = false;
    };
    std::vector<Label> labels;

    int FirstVisible() const override { return first; }
    int DisplayedCount() const override { return n; }
    int BarCount() const override { return bars; }
    double Hole() const override { return kHole; }
    int XMinimum() const override { return 1; }
    // A prepared series gets shape 3, so a line found with shape 1 later must have been given it
    // through SetSymbolShape.
    void PrepareSeries(int series) override
    {
        prepared.push_back(series);
        shape[series] = 3;
    }
    void SetStyle(int series, const QColor&, int p, int w) override
    {
        pattern[series] = p;
        width[series] = w;
    }
    void Load(int series, const std::vector<double>& values, bool) override { y[series] = values; }
    // A series that was never prepared reads as shape 1. The count test comes first because at()
    // throws for a missing key.
    int SymbolShape(int series) const override { return shape.count(series) ? shape.at(series) : 1; }
    void SetSymbolShape(int series, int s) override { shape[series] = s; }
    bool PointToPixel(int series, int point, int& px, int& py) const override
    {
        const auto it = y.find(series);
        // The order matters: the series and the range are checked before the vector is indexed. On
        // failure px keeps the caller's value and only py is set, to -1.
        if (it == y.end() || point < 1 || point > int(it->second.size()) || it->second[size_t(point - 1)] == kHole) {
            py = -1;
            return false;
        }
        px = 10 * point;
        // The cast cuts towards zero: a price of 115.28 gives 1000 - 1152.8 = -152.8 and so pixel
        // -152. Prices above 100 lie at negative y, since pixels grow downwards.
        py = int(1000 - 10 * it->second[size_t(point - 1)]);
        return true;
    }
    void DataToPixel(double x, double price, int& px, int& py) const override
    {
        px = int(10 * x);
        py = int(1000 - 10 * price);
    }
    int LabelCount() const override { return int(labels.size()); }
    // Label indexes count from 1, so the new size is also the index of the label just added.
    int AddLabel(const QColor&) override
    {
        labels.push_back({});
        return int(labels.size());
    }
    // Erasing shifts every later label down by one, so whoever remembers a label's index has to
    // lower it after a removal before it.
    void RemoveLabel(int index) override { labels.erase(labels.begin() + (index - 1)); }
    void SetLabel(int index, const QString& text, const QColor&, int, int py, bool visible) override
    {
        labels[size_t(index - 1)] = {text, py, visible};
    }
    QColor Background() const override { return Qt::white; }
    QColor RetracementColor() const override { return Qt::blue; }

    // The drawn points of a series as "point:value" from .. to.
    std::pair<int, int> Extent(int series) const
    {
        // Throws if the series was never loaded, so a wrong series number fails the test instead
        // of reading as an empty line.
        const auto& v = y.at(series);
        // Zero can mean "nothing drawn" because points start at 1; a series of holes only yields
        // {0, 0}.
        int from = 0, to = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] != kHole) {
                // The first value fixes the start once, while the end moves on with each later
                // value. A hole between the two is not noticed.
                if (!from)
                    from = int(i) + 1;
                to = int(i) + 1;
            }
        return {from, to};
    }
    double At(int series, int point) const { return y.at(series)[size_t(point - 1)]; }
};

// Each test gets a new surface and new lists, so series numbers start from 4 again. The lists are
// built on the surface, so it has to be declared before them.
struct Trends : testing::Test {
    FakeSurface s;
    CTrendLists lists{s};
    // A finished trendline from (bar a, price pa) to (bar b, price pb).
    CBaseTrend* Make(int kind, int a, double pa, int b, double pb, bool extendable = false)
    {
        // The line is created with its start only; the end must be set before Draw, which loads
        // the values into the surface. A horizontal line takes its price from the start: with pb =
        // 120 it still lies at 100.
        CBaseTrend* t = lists.Create(kind, a, pa, Qt::red, extendable);
        t->SetEndBar(b);
        t->SetEndPrice(pb);
        t->Draw(s);
        return t;
    }
};

// ------------------------------------------------------------ geometry

struct LineCase {
    const char* name;
    int kind;
    // Not all kinds follow this flag: the fan and speed resistance rows pass false and still
    // expect lines up to point 50, and the retracements' diagonal stops at 30 with true.
    bool extendable;
    // expected per series offset (0 main): extent and the value at point 20
    std::vector<std::tuple<int, int, int, double>> lines;
};

// Trends already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TrendGeometry : public Trends, public testing::WithParamInterface<LineCase> {};

// The line climbs 20 over 20 bars, one price unit a bar, so the main line stands at 110 at point
// 20. A kind's further lines sit in the series directly after its main one.
TEST_P(TrendGeometry, LinesFromTenToThirty)
{
    const LineCase& c = GetParam();
    CBaseTrend* t = Make(c.kind, 10, 100, 30, 120, c.extendable);
    for (const auto& [offset, from, to, at20] : c.lines) {
        const int series = t->GetSeries() + offset;
        EXPECT_EQ(s.Extent(series), std::make_pair(from, to)) << c.name << " series " << series;
        // A hole can be expected here too: the difference between two equal hole values is 0 and
        // passes.
        EXPECT_NEAR(s.At(series, 20), at20, 1e-9) << c.name << " series " << series;
    }
}

// At point 20 the main line has risen 10. The fan lines take 0.618, 0.5 and 0.382 of that (106.18,
// 105, 103.82), the speed resistance lines two thirds and one third. The parallel's second line
// lies on the first because no offset was set, and a pitchfork without a pivot has an empty
// handle.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrendGeometry,
    testing::Values(
        LineCase{"horizontal", CBaseTrend::Horizontal, false, {{0, 10, 30, 100}}},
        LineCase{"horizontalExtended", CBaseTrend::Horizontal, true, {{0, 10, 50, 100}}},
        LineCase{"sloping", CBaseTrend::Sloping, false, {{0, 10, 30, 110}}},
        LineCase{"slopingExtended", CBaseTrend::Sloping, true, {{0, 10, 50, 110}}},
        LineCase{"parallel", CBaseTrend::Parallel, false, {{0, 10, 30, 110}, {1, 10, 30, 110}}},
        LineCase{"fan", CBaseTrend::FibonacciFan, false,
                 {{0, 10, 50, 110}, {1, 10, 50, 106.18}, {2, 10, 50, 105}, {3, 10, 50, 103.82}}},
        LineCase{"speedResistance", CBaseTrend::SpeedResistance, false,
                 {{0, 10, 50, 110}, {1, 10, 50, 100 + 20.0 / 3}, {2, 10, 50, 100 + 10.0 / 3}}},
        // The diagonal never runs on; the levels always do, down from the high.
        LineCase{"retracements", CBaseTrend::FibonacciRetracements, true,
                 {{0, 10, 30, 110}, {1, 10, 50, 120}, {4, 10, 50, 110}, {6, 10, 50, 100}, {9, 10, 50, 120 - 20 * 4.236}}},
        LineCase{"pitchforkWithoutPivot", CBaseTrend::Pitchfork, true, {{0, 10, 30, 110}, {1, 0, 0, kHole}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Trends, APitchforkAimsItsHandleAtTheMiddleOfItsBase)
{
    auto* fork = static_cast<CPitchforkTrend*>(Make(CBaseTrend::Pitchfork, 20, 100, 21, 110));
    // Make has already drawn the fork without a pivot, so it needs a second Draw for the handle
    // and the two outer lines to appear.
    fork->SetPivot(10, 90);
    fork->Draw(s);
    const int main = fork->GetSeries();
    // Base points one bar apart: the middle is 20.5, the handle slope (105 - 90) / 10.5.
    const double t = 15 / 10.5;
    // The handle stops at 20, the last whole bar before the middle at 20.5. Ten bars after the
    // pivot it has risen 10 * 15 / 10.5 = 14.29, to 104.29.
    EXPECT_EQ(s.Extent(main + 1), std::make_pair(10, 20));
    EXPECT_NEAR(s.At(main + 1, 20), 90 + 10 * t, 1e-9);
    // The outer lines start at the base points, bars 20 and 21, and run to the last point shown
    // with the handle's slope. Ten bars on, they stand at 114.29 and 124.29.
    EXPECT_EQ(s.Extent(main + 2), std::make_pair(20, 50));
    EXPECT_NEAR(s.At(main + 2, 30), 100 + 10 * t, 1e-9);
    EXPECT_EQ(s.Extent(main + 3), std::make_pair(21, 50));
    EXPECT_NEAR(s.At(main + 3, 31), 110 + 10 * t, 1e-9);
}

TEST_F(Trends, RetracementsFromHighToLowEqualLowToHighAndLabelsThinOut)
{
    CBaseTrend* down = Make(CBaseTrend::FibonacciRetracements, 10, 120, 30, 100);
    // A copy, because the second set of lines is loaded into the same series numbers and would
    // overwrite these values.
    const auto downLevels = s.y;
    const std::vector<FakeSurface::Label> downLabels = s.labels;
    lists.RemoveAll();
    // Without this, values left from the first drawing could satisfy the comparison below even if
    // the second drew nothing.
    s.y.clear();
    CBaseTrend* up = Make(CBaseTrend::FibonacciRetracements, 10, 100, 30, 120);
    ASSERT_EQ(up->GetSeries(), down->GetSeries());
    // Only the nine levels are compared, holes included. The main series, number 4, is left out
    // because the diagonals slope in opposite directions.
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(s.y.at(up->GetSeries() + k), downLevels.at(4 + k)) << k;
    // Stops the test here if labels are lacking, since the loop and the checks after it index up
    // to the ninth.
    ASSERT_EQ(s.labels.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_EQ(s.labels[k].text, downLabels[k].text);
        EXPECT_EQ(s.labels[k].visible, downLabels[k].visible);
    }
    // 20 price units are 200 pixels: 23.6 % is 47 pixels from 0 %, all show.
    EXPECT_TRUE(s.labels[1].visible);
    lists.RemoveAll();
    EXPECT_TRUE(s.labels.empty());
    // 1 price unit: 2.4 pixels apart; "0%" shows, the crowded ones do not.
    Make(CBaseTrend::FibonacciRetracements, 10, 100, 30, 101);
    EXPECT_EQ(s.labels[0].text, "0%");
    EXPECT_TRUE(s.labels[0].visible);
    // The gap counts from the last label shown, not from the neighbour: 161.8 % is only 6 pixels
    // below 100 % but 16 below 0 %, so it shows. 261.8 % is then 10 pixels below it and hidden,
    // and 423.6 %, 26 pixels below 161.8 %, shows again.
    EXPECT_FALSE(s.labels[1].visible);
    EXPECT_TRUE(s.labels[6].visible) << "161.8 % is 16 pixels below 0 %";
    EXPECT_FALSE(s.labels[7].visible) << "261.8 % is 10 pixels below 161.8 %";
    EXPECT_TRUE(s.labels[8].visible);
}

// ------------------------------------------------------------ hit test

struct HitCase {
    const char* name;
    int kind;
    int x, y;
    int distance;
};
class TrendHit : public Trends, public testing::WithParamInterface<HitCase> {};
TEST_P(TrendHit, Distance)
{
    // From point 10 at price 100 (pixel 100, 0) to point 30 at 120 (300, -200).
    CBaseTrend* t = Make(GetParam().kind, 10, 100, 30, 120);
    EXPECT_EQ(t->HitTest(s, GetParam().x, GetParam().y), GetParam().distance);
}
// Beyond its ends a line is measured to the nearer end point: (306, 8) is 6 and 8 pixels from
// (300, 0), so 10. Beside a sloping line the distance is perpendicular: at x = 200 the line is at
// y = -100, the mouse 20 pixels lower, and 20 / sqrt(2) = 14.14 gives 14.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrendHit,
    testing::Values(HitCase{"horizontalOn", CBaseTrend::Horizontal, 200, 0, 0},
                    HitCase{"horizontalAbove", CBaseTrend::Horizontal, 200, -10, 10},
                    HitCase{"horizontalPastTheEnd", CBaseTrend::Horizontal, 306, 8, 10},
                    HitCase{"slopingPerpendicular", CBaseTrend::Sloping, 200, -80, 14},
                    HitCase{"slopingBeforeTheStart", CBaseTrend::Sloping, 94, 8, 10},
                    HitCase{"parallelNearest", CBaseTrend::Parallel, 200, -100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Trends, ALineStartingAtTheLastBarCannotBeHit)
{
    CBaseTrend* t = Make(CBaseTrend::Sloping, 50, 100, 50, 100, true);
    // (500, 0) is exactly the pixel of the line's only point, and the answer is still kFar.
    EXPECT_EQ(t->HitTest(s, 500, 0), CBaseTrend::kFar);
    // Start and end on one bar leave no width to divide the rise by, so the slope has to be taken
    // as 0 and one point is drawn.
    CBaseTrend* same = Make(CBaseTrend::Sloping, 20, 100, 20, 100);
    EXPECT_EQ(s.Extent(same->GetSeries()), std::make_pair(20, 20)) << "one point, slope 0";
}

TEST_F(Trends, HighlightTogglesBackAndOtherKindsYieldTheirNoValue)
{
    CBaseTrend* t = Make(CBaseTrend::Horizontal, 10, 100, 30, 100);
    for (int start : {1, 3}) {
        // Sets the shape directly in the surface, so the toggle is tried from the plain shape 1
        // and from the highlighted 3.
        s.shape[t->GetSeries()] = start;
        t->ToggleHighlight(s);
        t->ToggleHighlight(s);
        EXPECT_EQ(s.shape[t->GetSeries()], start);
    }
    // Make did set an end price of 100, but a horizontal line has none of its own and answers 1e6
    // for "no value", as it does for the parallel offset.
    EXPECT_EQ(t->GetEndPrice(), 1e6);
    EXPECT_EQ(t->GetParallelOffset(), 1e6);
}

// ------------------------------------------------------------ series and labels

TEST_F(Trends, ReleasedSeriesAreReusedFirstInFirstOut)
{
    CBaseTrend* parallel = Make(CBaseTrend::Parallel, 10, 100, 30, 120);
    // A parallel takes two series, 4 and 5, so the next new number is 6. Once it is removed, both
    // wait in the free queue in that order.
    EXPECT_EQ(parallel->GetSeries(), 4);
    EXPECT_EQ(lists.NextSeries(), 6);
    lists.Remove(parallel);
    EXPECT_EQ((std::vector<int>(lists.FreeSeries().begin(), lists.FreeSeries().end())), (std::vector<int>{4, 5}));
    // A sloping line needs one series. The first two use up the freed 4 and 5, and only the third
    // takes a new number.
    EXPECT_EQ(Make(CBaseTrend::Sloping, 1, 1, 2, 2)->GetSeries(), 4);
    EXPECT_EQ(Make(CBaseTrend::Sloping, 1, 1, 2, 2)->GetSeries(), 5);
    EXPECT_EQ(Make(CBaseTrend::Sloping, 1, 1, 2, 2)->GetSeries(), 6);
    EXPECT_EQ(lists.GetCount(), 3);
    lists.RemoveAll();
    EXPECT_EQ(lists.GetCount(), 0);
    EXPECT_EQ(Make(CBaseTrend::Horizontal, 1, 1, 2, 1)->GetSeries(), 4) << "after removing all: 4 again";
}

TEST_F(Trends, RemovingTheFirstRetracementsMovesTheSecondsLabels)
{
    s.AddLabel(Qt::white); // the data tip's
    CBaseTrend* first = Make(CBaseTrend::FibonacciRetracements, 10, 100, 30, 120);
    CBaseTrend* second = Make(CBaseTrend::FibonacciRetracements, 12, 90, 32, 95);
    // Label 1 belongs to the data tip and each set of retracements needs nine, so the first holds
    // 2 to 10 and the second 11 to 19.
    EXPECT_EQ(first->GetFirstLabel(), 2);
    EXPECT_EQ(second->GetFirstLabel(), 11);
    EXPECT_EQ(lists.LabelCount(), 19);
    lists.Remove(first);
    // Removing labels 2 to 10 moves the second set down by nine, 11 - 9 = 2. With the old index,
    // Draw below would write past the ten labels left.
    EXPECT_EQ(second->GetFirstLabel(), 2);
    EXPECT_EQ(lists.LabelCount(), 10);
    ASSERT_EQ(s.labels.size(), 10u);
    second->Draw(s);
    EXPECT_EQ(s.labels[1].text, "0%");
}

// ------------------------------------------------------------ placement

TEST_F(Trends, EachKindIsPlacedWithItsPromptsAndFinishedAtItsWidth)
{
    CTrendPlacement placement(lists, s);
    const char* kRight = " (Right click to cancel)";
    // The last prompt of each row asks for the start of another line, because the tool stays armed
    // after finishing one. A row therefore needs one click fewer than it has prompts: two for the
    // horizontal, three for the parallel and the pitchfork.
    const struct {
        int kind;
        std::vector<const char*> prompts; // first, then after each click
    } kinds[] = {
        {CBaseTrend::Horizontal,
         {"Click on the beginning point of the new horizontal trendline",
          "Click on the end point of the new horizontal trendline",
          "Click on the beginning point of the new horizontal trendline"}},
        {CBaseTrend::Parallel,
         {"Click on the beginning point of the new parallel trendline",
          "Click on the end point of the new parallel trendline",
          "Click to set a second line of the new parallel trendline",
          "Click on the beginning point of the new parallel trendline"}},
        {CBaseTrend::Pitchfork,
         {"Click on the 1st point of the new Andrew's pitchfork trendline",
          "Click on the 2nd point of the new pitchfork trendline",
          "Move the mouse to the left and click on the 3rd point of the new pitchfork trendline",
          "Click on the beginning point of the new Andrew's pitchfork trendline"}},
        {CBaseTrend::SpeedResistance,
         {"Click on the 1st point of the new speed resistance trendline", "Click on the end point of the new trendline",
          "Click on the beginning point of the new speed resistance trendline"}},
    };
    for (const auto& k : kinds) {
        placement.SetStyle(k.kind, {Qt::red, 2, true});
        EXPECT_EQ(placement.Start(k.kind), QString::fromLatin1(k.prompts[0]) + kRight);
        for (size_t click = 1; click < k.prompts.size(); ++click) {
            // A move precedes each click, the first one included, when there is no line yet to
            // follow the mouse.
            placement.Move(25, 110, 1);
            EXPECT_EQ(placement.Click(20, 100, 0, 0), QString::fromLatin1(k.prompts[click]) + kRight)
                << k.kind << " click " << click;
            if (click == 1) {
                EXPECT_EQ(s.shape[placement.Current()->GetSeries()], 3) << "highlighted while placed";
            }
        }
        // The finished line is let go although the tool already waits for the next one; from here
        // it is found only as the last entry in its kind's list.
        EXPECT_EQ(placement.Current(), nullptr);
        const CBaseTrend& made = *lists.List(k.kind).Trends().back();
        EXPECT_EQ(made.GetWidth(), 2);
        EXPECT_EQ(s.shape[made.GetSeries()], 1);
        // Ends the waiting for a further line and leaves the finished one alone, as the count of 4
        // after the loop confirms.
        placement.Cancel();
    }
    EXPECT_EQ(lists.GetCount(), 4);
}

TEST_F(Trends, MovesCarryTheEndAndTheParallelOffsetAndKeepThePivotLeft)
{
    CTrendPlacement placement(lists, s);
    placement.Start(CBaseTrend::Parallel);
    placement.Click(10, 100, 0, 0);
    placement.Click(10, 100, 0, 0); // the mouse never left the start bar
    placement.Move(20, 130, 1);     // a first line of one bar counts as flat
    // A flat first line stands at 100 at bar 20 as well, so the mouse at 130 gives 130 - 100 = 30.
    EXPECT_DOUBLE_EQ(placement.Current()->GetParallelOffset(), 30);
    placement.Cancel();

    placement.Start(CBaseTrend::Sloping);
    placement.Click(10, 100, 0, 0);
    placement.Move(20, 110, 1);
    int start = 0, end = 0;
    placement.Current()->GetAnchorBars(start, end);
    EXPECT_EQ(end, 20);
    EXPECT_DOUBLE_EQ(placement.Current()->GetEndPrice(), 110);

    placement.Cancel();
    placement.Start(CBaseTrend::Pitchfork);
    placement.Click(20, 100, 0, 0);
    placement.Move(30, 110, 1);
    // The second click fixes the base at bars 20 and 30, with its middle at 25. From then on moves
    // carry the pivot: bar 15 is taken, bar 27 is not.
    placement.Click(30, 110, 0, 0);
    placement.Move(15, 90, 1);
    auto* fork = static_cast<CPitchforkTrend*>(placement.Current());
    EXPECT_EQ(fork->GetPivotBar(), 15);
    placement.Move(27, 90, 1); // right of the middle: the pivot stays
    EXPECT_EQ(fork->GetPivotBar(), 15);
}

TEST_F(Trends, ARightClickRemovesAHalfMadeLineAndClicksBeyondTheDataAreIgnored)
{
    CTrendPlacement placement(lists, s);
    placement.Start(CBaseTrend::Sloping);
    // An empty text means the click was ignored. The state stays at 3 rather than idle, so the
    // next click within the data still begins the line.
    EXPECT_EQ(placement.Click(101, 100, 0, 0), "") << "beyond the data";
    EXPECT_EQ(placement.Click(-1, 100, 0, 0), "");
    EXPECT_EQ(placement.State(), 3);
    placement.Click(10, 100, 0, 0);
    // The first accepted click already puts the line into the lists, which is why cancelling has
    // to take it out again.
    EXPECT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(placement.Cancel(), "Ready");
    EXPECT_EQ(lists.GetCount(), 0);
    EXPECT_EQ(placement.State(), CTrendPlacement::kIdle);
    placement.Start(CBaseTrend::Horizontal);
    EXPECT_EQ(placement.Click(0, 100, 0, 0), "") << "a horizontal line starts at bar 1";
}

TEST_F(Trends, ADeleteClickTenPixelsAwayAsksAndElevenDoesNothing)
{
    CTrendPlacement placement(lists, s);
    Make(CBaseTrend::Horizontal, 10, 100, 30, 100); // y 0 from x 100 to 300
    int asked = 0;
    // Answers No to the first question and Yes to the second, and counts the questions on the way.
    placement.SetConfirm([&](CBaseTrend&) { return ++asked == 2; });
    EXPECT_EQ(placement.StartDelete(), "Click on a trendline to delete (Right click to cancel)");
    // Deleting goes by the pixel arguments, the last two; bar and price are left at 0. At 11
    // pixels nothing is asked.
    EXPECT_EQ(placement.Click(0, 0, 200, 11), "");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(placement.Click(0, 0, 200, 10), "Click on a trendline to delete (Right click to cancel)");
    EXPECT_EQ(asked, 1) << "No keeps it";
    EXPECT_EQ(lists.GetCount(), 1);
    // Ten pixels on the other side of the line. The Yes removes it and ends the delete mode,
    // whereas after the No above the prompt stayed.
    EXPECT_EQ(placement.Click(0, 0, 200, -10), "Ready");
    EXPECT_EQ(lists.GetCount(), 0);
    EXPECT_EQ(placement.State(), CTrendPlacement::kIdle);
}

} // namespace
