#pragma once

// Where the portfolio window's panes lie: the tree on the left, the summary
// list above the detail list on the right, a bar in each gap. The sizes the
// user drags are the tree width and the summary height; every other edge
// follows from them and the client area.

#include <QRect>
#include <QSize>

namespace halv::portfolio {

struct PaneGeometry {
    // What the window keeps.
    int treeLeft = 0, treeTop = 0, treeWidth = 0;
    int listLeft = 0, summaryTop = 0, summaryHeight = 0, detailLeft = 0;
    // Where that puts the panes and bars.
    QRect tree, summary, detail, verticalBar, horizontalBar;

    // The layout of a window that opens with a client area of client (the
    // stored one when it has a right edge), a toolbar band bandHeight high,
    // and the remembered tree width and summary height (used from 1 to 2999).
    static PaneGeometry Initial(QSize client, int bandHeight, int treeWidth, int summaryHeight);
    // The panes for a client area with a rebar rebarHeight high.
    PaneGeometry Sized(QSize client, int rebarHeight) const;
    // A bar let go at x (vertical) or y (horizontal), in client coordinates.
    PaneGeometry DraggedVertical(int x, QSize client, int rebarHeight) const;
    PaneGeometry DraggedHorizontal(int y, QSize client, int rebarHeight) const;
    // Where a dragged bar may go: the window less 45 pixels at each side, or
    // less 80 at the top and 55 at the bottom.
    static int ClampVertical(int x, int width);
    static int ClampHorizontal(int y, int height);

    static constexpr int kRememberedMax = 2999;
    static constexpr int kGap = 2;
    static constexpr int kBarHeight = 3;
    static constexpr int kMinSummary = 10;
};

} // namespace halv::portfolio
