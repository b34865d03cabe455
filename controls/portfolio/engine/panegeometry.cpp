/*
 * Computes the rectangles of the panes and bars from the few sizes the window keeps. Initial makes
 * the first layout, and Sized derives the rectangles again for a new client area. The two Dragged
 * functions change the kept sizes and then go through Sized. Each returns a new value and leaves
 * the old layout untouched.
 */
#include "controls/portfolio/engine/panegeometry.h"

#include <algorithm>

namespace halv::portfolio {

PaneGeometry PaneGeometry::Initial(QSize client, int bandHeight, int treeWidth, int summaryHeight)
{
    const int w = client.width(), h = client.height();
    PaneGeometry p;
    p.treeLeft = 0;
    p.treeTop = bandHeight;
    // The default when no usable width is remembered: a quarter of the client less a pixel, so 800
    // gives 199.
    p.treeWidth = w / 4 - 1;
    if (treeWidth >= 1 && treeWidth <= kRememberedMax)
        p.treeWidth = treeWidth;
    p.listLeft = p.detailLeft = p.treeWidth + kGap;
    p.summaryTop = bandHeight;
    p.summaryHeight = h / 3 + 2;
    // For a client 600 high and a band of 30, the default summary height is 202. The detail list
    // then starts at 30 + 202 + 3 = 235, with the bar in the three pixels from 232.
    int detailTop = p.summaryTop + p.summaryHeight + kBarHeight;
    // A remembered height of 0 or above 2999 is ignored, and the default just computed stands.
    if (summaryHeight >= 1 && summaryHeight <= kRememberedMax) {
        p.summaryHeight = summaryHeight;
        detailTop = p.summaryTop + p.summaryHeight + kGap;
    }
    const int listWidth = w - p.treeWidth + kGap;
    p.tree = QRect(0, bandHeight, p.treeWidth, h);
    p.summary = QRect(p.listLeft, p.summaryTop, listWidth, p.summaryHeight);
    // In a client area too low for the summary, the detail list gets height 0 instead of a
    // negative one.
    p.detail = QRect(p.detailLeft, detailTop, listWidth, std::max(0, h - detailTop));
    p.horizontalBar = QRect(p.listLeft, detailTop - kBarHeight, listWidth, kBarHeight);
    p.verticalBar = QRect(p.treeWidth, bandHeight, kGap, h);
    return p;
}

PaneGeometry PaneGeometry::Sized(QSize client, int rebarHeight) const
{
    PaneGeometry p = *this;
    const int treeHeight = client.height() - rebarHeight;
    p.tree = QRect(p.treeLeft, p.treeTop, p.treeWidth, std::max(0, treeHeight));
    p.summaryTop = p.treeTop;
    // A tree of width 0 leaves no gap beside it, so the list then takes the full client width.
    const int listWidth = std::max(0, client.width() - p.treeWidth - (p.treeWidth != 0 ? kGap : 0));
    if (p.summaryHeight - p.summaryTop < kMinSummary)
        p.summaryTop = p.summaryHeight = p.treeTop + kMinSummary;
    p.summary = QRect(p.listLeft, p.summaryTop, listWidth, p.summaryHeight);
    const int detailTop = p.summaryHeight + rebarHeight + kBarHeight;
    // The detail list takes what is left, so it ends at the bottom of the client. With a height of
    // 600, a rebar of 30 and a summary of 202, it starts at 235 and is 365 high.
    const int detailHeight = client.height() - rebarHeight - p.summaryHeight - kBarHeight;
    p.detail = QRect(p.detailLeft, detailTop, listWidth, std::max(0, detailHeight));
    p.verticalBar = QRect(p.treeWidth, p.treeTop, std::max(0, p.listLeft - p.treeWidth), std::max(0, treeHeight));
    p.horizontalBar = QRect(p.listLeft, detailTop - kBarHeight, listWidth, kBarHeight);
    return p;
}

PaneGeometry PaneGeometry::DraggedVertical(int x, QSize client, int rebarHeight) const
{
    PaneGeometry p = *this;
    // The two-pixel gap straddles x: at 200 the tree is 199 wide and the lists start at 201. At 0
    // the tree closes fully, as its width may not go below 0.
    p.treeWidth = std::max(0, x - 1);
    p.listLeft = p.detailLeft = x + 1;
    return p.Sized(client, rebarHeight);
}

PaneGeometry PaneGeometry::DraggedHorizontal(int y, QSize client, int rebarHeight) const
{
    PaneGeometry p = *this;
    // The summary ends a pixel above y.
    p.summaryHeight = std::max(0, y - 1 - p.summaryTop);
    // Sized turns the new height into rectangles. With a summary top and rebar of 30, y = 233
    // gives a height of 202 and a bar from 232 to 234, centred on y.
    return p.Sized(client, rebarHeight);
}

int PaneGeometry::ClampVertical(int x, int width)
{
    constexpr int kSide = 45;
    // std::clamp needs its lower bound not above the upper one. In a window 80 wide the upper
    // bound would be 35, so it is raised to 45 and the bar stays at 45.
    return std::clamp(x, kSide, std::max(kSide, width - kSide));
}

int PaneGeometry::ClampHorizontal(int y, int height)
{
    constexpr int kTop = 80, kBottom = 55;
    // The same guard for the height: at 120 the upper bound would be 65, so it becomes 80.
    return std::clamp(y, kTop, std::max(kTop, height - kBottom));
}

} // namespace halv::portfolio
