/*
 * Keeps the chart's horizontal view as plain numbers. Zooming, scrolling and the first completion
 * each work out a wished position, and SetScroll clamps it, so the position returned for redrawing
 * is the one kept, not the one asked for. The zoom level picks the displayed count, which also
 * becomes the scroll page.
 */
#include "controls/chart/view/chartviewstate.h"

#include <algorithm>

namespace halv::chart {

int CChartViewState::Scroll::Limit() const
{
    // With a range of 0 to 500 and a page of 120 the limit is 381, so the last page is 381 to 500.
    // A page of 0 counts as 1.
    return std::max(min, max - std::max(page, 1) + 1);
}

CChartViewState::CChartViewState(int zoomLevel)
{
    SetZoomLevel(zoomLevel);
    Initialise();
}

int CChartViewState::DisplayedPointsOf(int zoomLevel)
{
    return zoomLevel >= 0 && zoomLevel < kZoomLevels ? kDisplayedPoints[size_t(zoomLevel)]
                                                     : kDisplayedPoints[kDefaultZoomLevel];
}

void CChartViewState::SetZoomLevel(int level)
{
    m_zoom = level >= 0 && level < kZoomLevels ? level : kDefaultZoomLevel;
    m_displayed = kDisplayedPoints[size_t(m_zoom)];
    SetScroll(m_scroll.min, m_scroll.max, m_displayed, m_scroll.position);
}

void CChartViewState::SetScroll(int min, int max, int page, int position)
{
    // The order matters: the page is bounded by the new range, and the position by Limit(), which
    // reads the three fields set before it.
    m_scroll.min = min;
    m_scroll.max = std::max(min, max);
    m_scroll.page = std::clamp(page, 0, m_scroll.max - m_scroll.min + 1);
    m_scroll.position = std::clamp(position, m_scroll.min, m_scroll.Limit());
}

void CChartViewState::Initialise()
{
    SetScroll(0, m_displayed, m_displayed, 0);
}

void CChartViewState::OnFirstCompletion(int rows)
{
    // Passing rows as the position lets the clamp bring it back to the last full page.
    SetScroll(0, rows, m_scroll.page, rows);
}

std::optional<int> CChartViewState::ZoomIn(int barCount)
{
    if (m_zoom < 1)
        return std::nullopt;
    int level = m_zoom - 1;
    // Levels wider than the data are passed over: 100 bars at level 5 go to level 2 (90 points),
    // not to 240 or 120.
    while (level > 0 && barCount < kDisplayedPoints[size_t(level)])
        --level;
    // In a single step this keeps the right edge in place: from 120 to 90 points, position 381
    // becomes 411.
    const int position = m_scroll.position + kDisplayedPoints[size_t(level + 1)] - kDisplayedPoints[size_t(level)];
    m_zoom = level;
    m_displayed = kDisplayedPoints[size_t(level)];
    SetScroll(m_scroll.min, m_scroll.max, m_displayed, position);
    return m_scroll.position;
}

std::optional<int> CChartViewState::ZoomOut()
{
    if (m_zoom >= kZoomLevels - 1)
        return std::nullopt;
    const int level = m_zoom + 1;
    // The same shift the other way: from 120 to 240 points, 381 becomes 261. Near the start it
    // stops at 0.
    const int position =
        std::max(0, m_scroll.position + kDisplayedPoints[size_t(level - 1)] - kDisplayedPoints[size_t(level)]);
    m_zoom = level;
    m_displayed = kDisplayedPoints[size_t(level)];
    SetScroll(m_scroll.min, m_scroll.max, m_displayed, position);
    return m_scroll.position;
}

std::optional<int> CChartViewState::OnHorizontalScroll(int code, int trackPosition)
{
    const int p = m_scroll.position;
    const int min = m_scroll.min;
    const int limit = m_scroll.Limit();
    if ((code == ThumbTrack || code == ThumbPosition) && trackPosition == p)
        return std::nullopt;
    int next = p;
    switch (code) {
    case LineLeft:
        if (p > min)
            next = p - 1;
        break;
    case LineRight:
        if (p < limit)
            next = p + 1;
        break;
    case PageLeft:
        if (p > min)
            next = std::max(min, p - m_scroll.page);
        break;
    case PageRight:
        if (p < limit)
            next = std::min(limit, p + m_scroll.page);
        break;
    case ThumbTrack:
        next = trackPosition;
        break;
    case ThumbPosition:
        // The position stays but is still returned, so the caller redraws.
        break;
    case LeftEnd:
        next = min;
        break;
    case RightEnd:
        next = limit;
        break;
    default:
        return std::nullopt;
    }
    SetScroll(m_scroll.min, m_scroll.max, m_scroll.page, next);
    return m_scroll.position;
}

double CChartViewState::GetBarWidth(int n, int plotWidth)
{
    // 30 bars in 671 pixels get 590 / 29.5 = 20 each.
    const double width = n == 1 ? double(plotWidth) : (plotWidth - kAxisAllowance) / (n - 0.5);
    return width > 0 ? width : 1.0;
}

void CChartViewState::GetXAxisTickStep(int& step, int& count) const
{
    // 120 points give 118 / 5 + 1 = 24 and five labels. Up to 6 points the step is 1 and the count
    // is the displayed count.
    step = (m_displayed - 2) / 5 + 1;
    count = step == 1 ? m_displayed : 5;
}

int CChartViewState::GetCandleWidth(int plotWidth) const
{
    return int(0.7 * GetBarWidth(m_displayed, plotWidth) + 0.5);
}

} // namespace halv::chart
