// The bar's geometry without windows: the edge a point proposes, docked and
// auto-hidden rectangles, the slide, and floating placement.
#include "appbar/appbargeometry.h"

#include <gtest/gtest.h>

namespace {

const QRect kWork(0, 0, 800, 600);
const AppBarMetrics kMetrics; // strips 17 wide, border 1, double-click 4

struct EdgeCase {
    unsigned options;
    QPoint pt;
    int edge;
};

} // namespace

TEST(AppBarGeometry, EdgeFromPoint)
{
    constexpr unsigned all = AppBarGeometry::kAllOptions;
    const EdgeCase cases[] = {
        // Strips along the edges dock; the inner area floats.
        {all, {799, 300}, 2},
        {all, {783, 300}, 2},
        {all, {782, 300}, ABE_FLOAT},
        {all, {0, 300}, 0},
        {all, {16, 300}, 0},
        {all, {17, 300}, ABE_FLOAT},
        {all, {400, 0}, 1},
        {all, {400, 16}, 1},
        {all, {400, 17}, ABE_FLOAT},
        {all, {400, 599}, 3},
        {all, {400, 583}, 3},
        {all, {400, 582}, ABE_FLOAT},
        {all, {400, 300}, ABE_FLOAT},
        // Corner squares: top-left is top, bottom-left is bottom, the right
        // ones float.
        {all, {5, 5}, 1},
        {all, {5, 595}, 3},
        {all, {795, 5}, ABE_FLOAT},
        {all, {795, 595}, ABE_FLOAT},
        // The right strip stops short of the top and bottom strips.
        {all, {790, 16}, ABE_FLOAT},
        {all, {790, 17}, 2},
        // Outside the work area nothing docks.
        {all, {900, 300}, ABE_FLOAT},
        // Options: each docking bit alone, and floating alone.
        {AppBarGeometry::kAllowTopBottom | AppBarGeometry::kAllowFloat, {799, 300}, ABE_FLOAT},
        {AppBarGeometry::kAllowTopBottom | AppBarGeometry::kAllowFloat, {400, 0}, 1},
        {AppBarGeometry::kAllowLeftRight | AppBarGeometry::kAllowFloat, {400, 0}, ABE_FLOAT},
        {AppBarGeometry::kAllowLeftRight | AppBarGeometry::kAllowFloat, {0, 300}, 0},
        {AppBarGeometry::kAllowFloat, {0, 300}, ABE_FLOAT},
        // Without floating the inner area still answers floating.
        {AppBarGeometry::kAllowLeftRight | AppBarGeometry::kAllowTopBottom, {400, 300}, ABE_FLOAT},
        {AppBarGeometry::kAllowLeftRight | AppBarGeometry::kAllowTopBottom, {0, 300}, 0},
    };
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(AppBarGeometry::edgeFromPoint(c.options, c.pt, kWork, kMetrics), c.edge)
            << "options " << c.options << " at " << c.pt.x() << "," << c.pt.y();
    }
}

TEST(AppBarGeometry, EdgeFromPointOnASecondMonitorWithAPanel)
{
    // Right of a first monitor, with a 30-pixel panel at its top.
    const QRect work(1920, 30, 1280, 994);
    const unsigned all = AppBarGeometry::kAllOptions;
    EXPECT_EQ(AppBarGeometry::edgeFromPoint(all, {3199, 500}, work, kMetrics), 2);
    EXPECT_EQ(AppBarGeometry::edgeFromPoint(all, {1920, 500}, work, kMetrics), 0);
    EXPECT_EQ(AppBarGeometry::edgeFromPoint(all, {2500, 30}, work, kMetrics), 1);
    EXPECT_EQ(AppBarGeometry::edgeFromPoint(all, {2500, 10}, work, kMetrics), ABE_FLOAT);
    EXPECT_EQ(AppBarGeometry::edgeFromPoint(all, {2500, 1023}, work, kMetrics), 3);
}

TEST(AppBarGeometry, DockedRectangles)
{
    AppBarState s;
    s.thicknessLeft = 40;
    s.thicknessTop = 36;
    s.thicknessRight = 50;
    s.thicknessBottom = 60;
    const QRect area(100, 20, 800, 600);
    EXPECT_EQ(AppBarGeometry::dockedRect(0, area, s), QRect(100, 20, 40, 600));
    EXPECT_EQ(AppBarGeometry::dockedRect(1, area, s), QRect(100, 20, 800, 36));
    EXPECT_EQ(AppBarGeometry::dockedRect(2, area, s), QRect(850, 20, 50, 600));
    EXPECT_EQ(AppBarGeometry::dockedRect(3, area, s), QRect(100, 560, 800, 60));
    EXPECT_EQ(AppBarGeometry::dockedRect(ABE_FLOAT, area, s), area);
}

TEST(AppBarGeometry, AutoHideRectanglesHideToAStripAndGrowBack)
{
    struct Case {
        int edge;
        QRect shown;
        QRect hidden;
    };
    const Case cases[] = {
        {0, QRect(0, 0, 36, 600), QRect(0, 0, 2, 600)},
        {1, QRect(0, 0, 800, 36), QRect(0, 0, 800, 2)},
        {2, QRect(764, 0, 36, 600), QRect(798, 0, 2, 600)},
        {3, QRect(0, 564, 800, 36), QRect(0, 598, 800, 2)},
    };
    for (const Case& c : cases) {
        QRect rc = c.shown;
        EXPECT_TRUE(AppBarGeometry::adjustAutoHideRect(c.edge, true, 36, false, rc, kMetrics));
        EXPECT_EQ(rc, c.hidden) << c.edge;
        EXPECT_TRUE(AppBarGeometry::adjustAutoHideRect(c.edge, true, 36, true, rc, kMetrics));
        EXPECT_EQ(rc, c.shown) << c.edge;
        // Showing a rectangle that is not the hidden strip leaves it alone.
        rc = c.shown;
        EXPECT_TRUE(AppBarGeometry::adjustAutoHideRect(c.edge, true, 50, true, rc, kMetrics));
        EXPECT_EQ(rc, c.shown) << c.edge;
    }
    // Not auto-hiding, or not docked: nothing to do.
    QRect rc(0, 0, 36, 600);
    EXPECT_FALSE(AppBarGeometry::adjustAutoHideRect(0, false, 36, false, rc, kMetrics));
    EXPECT_FALSE(AppBarGeometry::adjustAutoHideRect(ABE_FLOAT, true, 36, false, rc, kMetrics));
    EXPECT_FALSE(AppBarGeometry::adjustAutoHideRect(ABE_UNKNOWN, true, 36, false, rc, kMetrics));
    EXPECT_EQ(rc, QRect(0, 0, 36, 600));
    // Wider borders make a wider strip.
    AppBarMetrics thick;
    thick.cxBorder = 3;
    EXPECT_TRUE(AppBarGeometry::adjustAutoHideRect(0, true, 36, false, rc, thick));
    EXPECT_EQ(rc, QRect(0, 0, 6, 600));
}

TEST(AppBarGeometry, SlideStepsInIntegerArithmetic)
{
    const QRect hidden(0, 598, 800, 2);
    const QRect shown(0, 564, 800, 36);
    struct Case {
        QRect from, to;
        qint64 t;
        QRect expected;
    };
    const Case cases[] = {
        {hidden, shown, 0, hidden},
        {hidden, shown, 200, QRect(0, 581, 800, 19)},
        {hidden, shown, 100, QRect(0, 590, 800, 10)}, // 598 - 34 * 100 / 400 = 590 (rounded down)
        {hidden, shown, 1, hidden},                   // too early to move a pixel
        {shown, hidden, 13, QRect(0, 565, 800, 35)},  // toward zero: 564 + 442 / 400
        {hidden, shown, 400, shown},
        {hidden, shown, 900, shown},
        // All four values move at once.
        {QRect(0, 0, 262, 259), QRect(400, 100, 36, 600), 300, QRect(300, 75, 93, 514)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppBarGeometry::slideStep(c.from, c.to, c.t), c.expected) << c.t;
}

TEST(AppBarGeometry, HotZoneAndFloatingPlacement)
{
    EXPECT_EQ(AppBarGeometry::hotZone(QRect(0, 598, 800, 2), kMetrics), QRect(-8, 590, 816, 18));

    // Picked up by the cursor: top at the cursor, centred on it.
    EXPECT_EQ(AppBarGeometry::floatingAt({400, 10}, {262, 259}), QRect(269, 10, 262, 259));
    EXPECT_EQ(AppBarGeometry::floatingPanel(QRect(50, 60, 640, 480)), QRect(50, 60, 262, 259));
}

TEST(AppBarGeometry, StoredFloatingRectangleStaysOnTheMonitor)
{
    const QRect monitor(1920, 0, 1280, 1024);
    EXPECT_EQ(AppBarGeometry::storedFloatRect(QRect(2000, 100, 262, 259), monitor),
              QRect(2000, 100, 262, 259));
    // Partly on the monitor is on it.
    EXPECT_EQ(AppBarGeometry::storedFloatRect(QRect(1800, 100, 262, 259), monitor),
              QRect(1800, 100, 262, 259));
    // A monitor that is gone: to the current one's corner.
    EXPECT_EQ(AppBarGeometry::storedFloatRect(QRect(5000, 5000, 262, 259), monitor),
              QRect(1920, 0, 262, 259));
}
