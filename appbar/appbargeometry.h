#pragma once

// The arithmetic of a docking bar, free of windows: which edge a point
// proposes, the docked and auto-hidden rectangles, the slide's steps, and
// where a floating bar goes.

#include "appbar/appbarstate.h"

#include <QPoint>
#include <QRect>

// Sizes of the desktop that the bar's geometry depends on.
struct AppBarMetrics {
    int cxVScroll = 17; // width of the docking strips at the left and right
    int cyHScroll = 17; // height of the docking strips at the top and bottom
    int cxBorder = 1;   // a hidden bar keeps a strip of twice the border
    int cyBorder = 1;
    int cxDoubleClk = 4; // the hidden bar's hot zone reaches twice this far
    int cyDoubleClk = 4;
};

class AppBarGeometry {
public:
    // AppBarOptions bits.
    static constexpr unsigned kAllowLeftRight = 0x01;
    static constexpr unsigned kAllowTopBottom = 0x02;
    static constexpr unsigned kAllowFloat = 0x04;
    static constexpr unsigned kFollowTaskbarAutoHide = 0x10;
    static constexpr unsigned kFollowTaskbarOnTop = 0x20;
    static constexpr unsigned kAllOptions = 0x37;

    static constexpr int kFloatWidth = 262;
    static constexpr int kFloatHeight = 259;
    static constexpr int kSlideMs = 400;

    // The edge a point in (or near) the work area proposes: the outer strips
    // dock, the inner area floats; corners go to the top and bottom strips
    // on the left and float on the right.
    static int edgeFromPoint(unsigned options, const QPoint& pt, const QRect& workArea,
                             const AppBarMetrics& metrics);

    // area (a monitor, already cleared of other bars) cut to the edge's
    // thickness; area unchanged for any other edge.
    static QRect dockedRect(int edge, const QRect& area, const AppBarState& state);

    // An auto-hide bar's rectangle: a strip of twice the border along the
    // edge when hidden; grown back to thickness from exactly such a strip
    // when shown. False (rc unchanged) when not docked or not auto-hiding.
    static bool adjustAutoHideRect(int edge, bool autoHide, int thickness, bool shown, QRect& rc,
                                   const AppBarMetrics& metrics);

    // The window's rectangle elapsedMs into a slide from one to the other.
    static QRect slideStep(const QRect& from, const QRect& to, qint64 elapsedMs,
                           int durationMs = kSlideMs);

    // Where the cursor shows a hidden bar that is not active.
    static QRect hotZone(const QRect& window, const AppBarMetrics& metrics);

    // A floating rectangle of size picked up by the cursor: its top at the
    // cursor, centred on it.
    static QRect floatingAt(const QPoint& cursor, const QSize& size);

    // The floating panel at a floating rectangle's corner.
    static QRect floatingPanel(const QRect& floatRect);

    // The floating rectangle to store: one off the monitor goes to the
    // monitor's corner.
    static QRect storedFloatRect(const QRect& floatRect, const QRect& monitor);
};
