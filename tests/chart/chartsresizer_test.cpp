// The pane layout without a window: pane heights from the fractions with and
// without minimized panes, the maximized and the too-small cases, the drag
// of a border with its automatic minimize and maximize and the fractions it
// stores, and the re-division when the displayed studies change.
#include "controls/chart/window/chartsettings.h"
#include "controls/chart/window/chartsresizer.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::chart;

namespace {

// Shows what the resizer itself wrote, since these tests call no other code that saves.
QString Stored(const QString& name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey, name);
}

// Price pane 0.5, two studies 0.25 each.
CChartSettings ThreePanes()
{
    CChartSettings s;
    s.studyTypes = {0, 4};
    // One top per pane plus the closing 1.0, so pane k reaches from paneTops[k] to paneTops[k +
    // 1]. Pane 0 is the price and pane k shows studyTypes[k - 1].
    s.paneTops = {0.0, 0.5, 0.75, 1.0};
    return s;
}

std::vector<int> Heights(const CChartsResizer& r)
{
    std::vector<int> h;
    for (int k = 0; k < r.PaneCount(); ++k)
        h.push_back(r.Height(k));
    return h;
}

// Pane indexes count the price pane as 0. A maximized value of 999 stands for no maximized pane.
struct LayoutCase {
    const char* name;
    int h;
    std::vector<int> minimized;
    int maximized;
    std::vector<int> heights;
};

class PaneLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PaneLayout, Heights)
{
    const LayoutCase& c = GetParam();
    CChartSettings s = ThreePanes();
    for (int k : c.minimized)
        s.minimized[size_t(k)] = true;
    s.maximizedPane = c.maximized;
    // The resizer works on the settings it is given and writes its results back into them, so they
    // must outlive it.
    CChartsResizer r(s);
    r.Layout(c.h);
    EXPECT_EQ(Heights(r), c.heights);
    // The first top and the last bottom are checked besides the heights, so the panes must fill
    // the whole height.
    EXPECT_EQ(r.Top(0), 0);
    EXPECT_EQ(r.Bottom(), c.h);
}

// A minimized or squeezed pane takes 16 pixels and the others share the rest by fraction: with the
// price minimized, 384 / 0.5 gives 768 to a unit, so 192 for each study. A maximized pane gets 400
// - 2 * 16 = 368, even if flagged minimized. At 30 pixels, below 3 * 16, the tops are 0, 15 and
// 22.5 rounded to 23, hence 15, 8 and 7.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaneLayout,
    testing::Values(LayoutCase{"byFractions", 400, {}, 999, {200, 100, 100}},
                    // (400 - 16) / 0.75 pixels to a unit of fraction.
                    LayoutCase{"oneMinimized", 400, {1}, 999, {256, 16, 128}},
                    LayoutCase{"priceMinimized", 400, {0}, 999, {16, 192, 192}},
                    LayoutCase{"maximized", 400, {}, 2, {16, 16, 368}},
                    LayoutCase{"maximizedOverMinimized", 400, {1, 2}, 1, {16, 368, 16}},
                    // No room for 16 pixels a pane: the fractions alone, flags ignored.
                    LayoutCase{"tooSmall", 30, {1}, 2, {15, 8, 7}},
                    LayoutCase{"nothing", 0, {}, 999, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaneLayout, ThePricePaneAloneTakesAllTheHeight)
{
    CChartSettings s;
    s.studyTypes = {};
    s.paneTops = {0.0, 1.0};
    CChartsResizer r(s);
    // Ten pixels are fewer than a minimized pane takes, yet a pane with no neighbours still fills
    // them.
    r.Layout(10);
    EXPECT_EQ(Heights(r), std::vector<int>{10});
}

struct PaneDrag : testing::Test {
    // Mouse positions are compared with the laid-out borders, so a layout has to come first. At
    // 400 the borders lie at 200 and 300.
    void SetUp() override { resizer.Layout(400); }
    // A press on the border, a move and the release at y.
    CChartsResizer::DragEnd Drag(int from, int to)
    {
        // The start has to lie on a border, or the press begins no drag. In these tests Place ends
        // a plain resize, while Layout ends a drag that shrinks a pane to its minimum or opens one
        // again.
        EXPECT_EQ(resizer.OnPaneMouseMove(from), CChartsResizer::Cursor::Split);
        EXPECT_TRUE(resizer.OnPaneMouseDown(from));
        resizer.OnPaneMouseMove(to);
        return resizer.OnPaneMouseUp(to);
    }
    // Declared before the resizer because members are built in this order and the resizer is
    // constructed from it.
    CChartSettings settings = ThreePanes();
    CChartsResizer resizer{settings};
};

TEST_F(PaneDrag, ABorderIsFoundWithinThreePixels)
{
    // 203 is three pixels from the border at 200 and still counts; 296 is four from the one at 300
    // and does not. Boundary 1 is the top of pane 1.
    EXPECT_EQ(resizer.OnPaneMouseMove(203), CChartsResizer::Cursor::Split);
    EXPECT_EQ(resizer.DragBoundary(), 1);
    EXPECT_EQ(resizer.OnPaneMouseMove(296), CChartsResizer::Cursor::Arrow);
    // A press inside a pane starts nothing, so the release that follows has no drag to end.
    EXPECT_FALSE(resizer.OnPaneMouseDown(250));
    EXPECT_EQ(resizer.OnPaneMouseUp(250), CChartsResizer::DragEnd::None);
}

TEST_F(PaneDrag, DraggingResizesBothPanesAndStoresTheFraction)
{
    EXPECT_EQ(Drag(300, 340), CChartsResizer::DragEnd::Place);
    EXPECT_EQ(Heights(resizer), (std::vector<int>{200, 140, 60}));
    // 0.5 + 140 / 200 * 0.5
    EXPECT_DOUBLE_EQ(settings.paneTops[2], 0.85);
    EXPECT_EQ(Stored("Top of chart 2"), "0.850000");
    // Far past the pane below: held 16 pixels above its bottom.
    EXPECT_EQ(Drag(340, 399), CChartsResizer::DragEnd::Layout);
    // The total height is 400, so the lowest place for this border is 400 - 16 = 384, although the
    // mouse went to 399.
    EXPECT_EQ(resizer.Top(2), 384);
}

TEST_F(PaneDrag, WithinNineteenPixelsAPaneMinimizesAndBackRestores)
{
    // Pane 1 begins at 200, so a release at 219 leaves it exactly 19 pixels, the most that still
    // minimizes it.
    EXPECT_EQ(Drag(300, 219), CChartsResizer::DragEnd::Layout);
    EXPECT_TRUE(settings.minimized[1]);
    EXPECT_EQ(Stored("Chart 1 Minimized"), "1");
    const double kept = settings.paneTops[2];
    EXPECT_DOUBLE_EQ(kept, 0.75) << "a minimized pane keeps its fraction";
    resizer.Layout(400);
    EXPECT_EQ(resizer.Height(1), 16);

    // With pane 1 at 16 pixels the price pane has grown to 256, so the border now lies at 272.
    // Dropping it at 300 leaves 44 pixels, enough to restore the pane.
    EXPECT_EQ(Drag(resizer.Top(2), 300), CChartsResizer::DragEnd::Layout);
    EXPECT_FALSE(settings.minimized[1]);
    EXPECT_EQ(Stored("Chart 1 Minimized"), "0");
    EXPECT_EQ(settings.maximizedPane, 999);
}

TEST_F(PaneDrag, MinimizingAllButOneMaximizesIt)
{
    settings.minimized[0] = true;
    resizer.Layout(400);
    EXPECT_FALSE(resizer.AllButOneMinimized());
    // The price pane is already minimized, and 17 pixels minimize pane 1 as well. Pane 2 is the
    // last one open, so it becomes the maximized pane and its index is stored.
    ASSERT_EQ(Drag(resizer.Top(2), resizer.Top(1) + 17), CChartsResizer::DragEnd::Layout);
    EXPECT_TRUE(resizer.AllButOneMinimized());
    EXPECT_EQ(settings.maximizedPane, 2);
    EXPECT_EQ(Stored("Maximized Chart Index"), "2");
    resizer.Layout(400);
    EXPECT_EQ(Heights(resizer), (std::vector<int>{16, 16, 368}));
    EXPECT_TRUE(resizer.IsShownMinimized(1));
    EXPECT_FALSE(resizer.IsShownMinimized(2));
}

TEST_F(PaneDrag, AMaximizedPaneDraggedOpenRestoresTheTwoAndMinimizesTheRest)
{
    settings.maximizedPane = 1;
    resizer.Layout(400);
    ASSERT_EQ(Heights(resizer), (std::vector<int>{16, 368, 16}));
    // The border under the maximized pane, pulled up: pane 2 opens.
    ASSERT_EQ(Drag(resizer.Top(2), 200), CChartsResizer::DragEnd::Layout);
    EXPECT_EQ(settings.maximizedPane, 999);
    // Ending the maximized state would give pane 0 its old height back. It is flagged minimized
    // instead, so the drag changes just the two panes beside the border.
    EXPECT_TRUE(settings.minimized[0]);
    EXPECT_FALSE(settings.minimized[1]);
    EXPECT_FALSE(settings.minimized[2]);
    resizer.Layout(400);
    EXPECT_EQ(resizer.Height(0), 16);

    // A maximized pane dragged shut hands the maximum to its neighbour.
    settings.maximizedPane = 1;
    settings.minimized = {};
    resizer.Layout(400);
    // All flags were cleared first, so the minimized flag found on pane 1 must come from this
    // drag, which leaves it 18 pixels.
    ASSERT_EQ(Drag(resizer.Top(2), resizer.Top(1) + 18), CChartsResizer::DragEnd::Layout);
    EXPECT_EQ(settings.maximizedPane, 2);
    EXPECT_TRUE(settings.minimized[1]);
}

TEST(PaneFractions, ANewStudyTakesItsShareAndTheOldOnesFillTheRest)
{
    CChartSettings s = ThreePanes();
    s.maximizedPane = 2;
    s.minimized[2] = true;
    CChartsResizer r(s);
    // A new study gets one share of the four panes, 1/4, and the old panes are scaled by 3/4: the
    // price 0.5 becomes 0.375 and each old study 0.25 becomes 0.1875, which gives the tops below.
    r.ReassignFractions({0, 4, 9});
    ASSERT_EQ(s.paneTops.size(), 5u);
    const double expected[] = {0.0, 0.375, 0.5625, 0.75, 1.0};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(s.paneTops[k], expected[k]) << k;
    EXPECT_EQ(Stored("Top of chart 3"), "0.750000");
    EXPECT_EQ(s.studyTypes, (std::vector<int>{0, 4, 9}));
    EXPECT_EQ(s.maximizedPane, 2);
    EXPECT_TRUE(s.minimized[2]);

    // Reordered and one removed: MACD keeps its share and its states move with it.
    r.ReassignFractions({4});
    // The remaining panes have 0.375 and 0.1875, together 0.5625, and are stretched to fill 1. The
    // maximized and minimized states follow the study from pane 2 to pane 1.
    EXPECT_DOUBLE_EQ(s.paneTops[1], 0.375 / 0.5625);
    EXPECT_DOUBLE_EQ(s.paneTops.back(), 1.0);
    EXPECT_EQ(s.maximizedPane, 1);
    EXPECT_TRUE(s.minimized[1]);
    EXPECT_FALSE(s.minimized[2]);

    // Study 4 is replaced by a new one in the same place. States belong to the study and not to
    // the position, so the maximum is dropped, and the new study takes half.
    r.ReassignFractions({6});
    EXPECT_EQ(s.maximizedPane, 999) << "its study is gone";
    EXPECT_DOUBLE_EQ(s.paneTops[1], 0.5);
}

// With no study left the price pane takes the full height. With two added to none, each of the
// three panes gets a third.
TEST(PaneFractions, AllStudiesRemovedOrAddedToNone)
{
    const struct {
        const char* name;
        std::vector<int> oldTypes;
        std::vector<double> oldTops;
        std::vector<int> newTypes;
        std::vector<double> tops;
    } cases[] = {
        {"all removed", {6}, {0, 0.66, 1}, {}, {0, 1}},
        {"from none", {}, {0, 1}, {0, 4}, {0, 1.0 / 3, 2.0 / 3, 1}},
    };
    for (const auto& c : cases) {
        CChartSettings s;
        s.studyTypes = c.oldTypes;
        s.paneTops = c.oldTops;
        CChartsResizer(s).ReassignFractions(c.newTypes);
        EXPECT_EQ(s.studyTypes, c.newTypes) << c.name;
        // The sizes must match before the loop below indexes both lists.
        ASSERT_EQ(s.paneTops.size(), c.tops.size()) << c.name;
        for (size_t i = 0; i < c.tops.size(); ++i)
            EXPECT_NEAR(s.paneTops[i], c.tops[i], 1e-9) << c.name << " top " << i;
    }
}

} // namespace
