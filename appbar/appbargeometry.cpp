/*
 * Holds the bar's rectangle arithmetic: which edge a point means, where a docked, hidden or
 * floating bar lies, and the steps of a slide. Each function works from its arguments alone and
 * keeps no state. Right and bottom are computed as x + width and y + height, because QRect's own
 * right() and bottom() are one pixel less.
 */
#include "appbar/appbargeometry.h"

namespace {

// Right and bottom exclusive, as the strips are given.
bool inside(const QPoint& pt, int left, int top, int right, int bottom)
{
    return pt.x() >= left && pt.x() < right && pt.y() >= top && pt.y() < bottom;
}

int step(int from, int to, qint64 elapsed, int duration)
{
    // The 64-bit product cannot overflow for screen coordinates. From 100 to 0, 50 ms into 200
    // gives 100 - 100 * 50 / 200 = 75.
    return int(from - (qint64(from) - to) * elapsed / duration);
}

} // namespace

int AppBarGeometry::edgeFromPoint(unsigned options, const QPoint& pt, const QRect& w,
                                  const AppBarMetrics& m)
{
    const int l = w.x(), t = w.y(), r = w.x() + w.width(), b = w.y() + w.height();
    const int cx = m.cxVScroll, cy = m.cyHScroll;
    if (options & kAllowFloat) {
        // The middle of the work area floats; only a belt as wide as a scroll bar docks. In 1000 x
        // 800 with a belt of 16, (5, 400) gives left and (500, 5) gives top.
        if (inside(pt, l + cx, t + cy, r - cx, b - cy)
            || !(options & (kAllowLeftRight | kAllowTopBottom)))
            return ABE_FLOAT;
    }
    if (options & kAllowLeftRight) {
        if (inside(pt, r - cx, t + cy, r, b - cy))
            return 2;
        if (inside(pt, l, t + cy, l + cx, b - cy))
            return 0;
    }
    if (options & kAllowTopBottom) {
        // The top and bottom belts include the left corners but stop short of the right ones, so
        // (995, 5) in that example matches no edge and floats.
        if (inside(pt, l, t, r - cx, t + cy))
            return 1;
        if (inside(pt, l, b - cy, r - cx, b))
            return 3;
    }
    return ABE_FLOAT;
}

QRect AppBarGeometry::dockedRect(int edge, const QRect& area, const AppBarState& state)
{
    QRect rc = area;
    switch (edge) {
    case 0:
        rc.setWidth(state.thicknessLeft);
        break;
    case 1:
        rc.setHeight(state.thicknessTop);
        break;
    case 2:
        // setLeft keeps the right side in place: an area 1920 wide with thickness 60 starts at
        // 1860.
        rc.setLeft(area.x() + area.width() - state.thicknessRight);
        break;
    case 3:
        rc.setTop(area.y() + area.height() - state.thicknessBottom);
        break;
    default:
        break;
    }
    return rc;
}

bool AppBarGeometry::adjustAutoHideRect(int edge, bool autoHide, int thickness, bool shown,
                                        QRect& rc, const AppBarMetrics& m)
{
    if (edge < 0 || edge > 3 || !autoHide)
        return false;
    const int sx = 2 * m.cxBorder, sy = 2 * m.cyBorder;
    const int right = rc.x() + rc.width(), bottom = rc.y() + rc.height();
    // Hidden, the bar shrinks to two border widths against its own edge, leaving a strip for the
    // mouse to find.
    if (!shown) {
        switch (edge) {
        case 0: rc.setWidth(sx); break;
        case 1: rc.setHeight(sy); break;
        case 2: rc.setLeft(right - sx); break;
        case 3: rc.setTop(bottom - sy); break;
        }
        return true;
    }
    // Only a rectangle of exactly the strip's size is widened; a full one passes unchanged, and
    // the result is still true.
    switch (edge) {
    case 0:
        if (rc.width() == sx)
            rc.setWidth(thickness);
        break;
    case 1:
        if (rc.height() == sy)
            rc.setHeight(thickness);
        break;
    case 2:
        if (rc.width() == sx)
            rc.setLeft(right - thickness);
        break;
    case 3:
        if (rc.height() == sy)
            rc.setTop(bottom - thickness);
        break;
    }
    return true;
}

QRect AppBarGeometry::slideStep(const QRect& from, const QRect& to, qint64 elapsedMs,
                                int durationMs)
{
    // Also keeps a zero duration away from the division in step, and ends exactly on the target.
    if (durationMs <= 0 || elapsedMs >= durationMs)
        return to;
    if (elapsedMs <= 0)
        return from;
    return QRect(step(from.x(), to.x(), elapsedMs, durationMs),
                 step(from.y(), to.y(), elapsedMs, durationMs),
                 step(from.width(), to.width(), elapsedMs, durationMs),
                 step(from.height(), to.height(), elapsedMs, durationMs));
}

QRect AppBarGeometry::hotZone(const QRect& window, const AppBarMetrics& m)
{
    // With a distance of 5, the zone reaches 10 pixels past each side, so a strip 2 wide answers
    // over 22.
    const int dx = 2 * m.cxDoubleClk, dy = 2 * m.cyDoubleClk;
    return window.adjusted(-dx, -dy, dx, dy);
}

QRect AppBarGeometry::floatingAt(const QPoint& cursor, const QSize& size)
{
    // Centred under the cursor with its top at the cursor's height: width 262 at x 500 starts at
    // 369.
    return QRect(QPoint(cursor.x() - size.width() / 2, cursor.y()), size);
}

QRect AppBarGeometry::floatingPanel(const QRect& floatRect)
{
    return QRect(floatRect.topLeft(), QSize(kFloatWidth, kFloatHeight));
}

QRect AppBarGeometry::storedFloatRect(const QRect& floatRect, const QRect& monitor)
{
    // Even a partial overlap keeps the rectangle; one wholly off the monitor goes to its top left
    // corner at the standard size.
    if (floatRect.intersects(monitor))
        return floatRect;
    return QRect(monitor.topLeft(), QSize(kFloatWidth, kFloatHeight));
}
