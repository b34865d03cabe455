/*
 * Turns a trendline's anchors into display points, draws them as series and measures how far a
 * pixel is from them. Lines is the common source: Draw fills one series per returned line and
 * HitTest takes the nearest, so a kind that overrides Lines changes both alike. Display points
 * count from 1 at the first visible bar.
 */
#include "controls/chart/panes/basetrend.h"

#include "controls/chart/panes/trendsurface.h"

#include <algorithm>
#include <cmath>

namespace halv::chart {

CBaseTrend::CBaseTrend(int series, int bar, double price, const QColor& color, int width, bool extendable)
    : m_series(series), m_startBar(bar), m_endBar(bar), m_price(price), m_color(color), m_width(width),
      m_extendable(extendable)
{
}

void CBaseTrend::GetAnchorBars(int& start, int& end) const
{
    start = m_startBar;
    end = m_endBar;
}

int CBaseTrend::LastAnchorBar() const
{
    return std::max(m_startBar, m_endBar);
}

// Puts the anchors in left-to-right order, each with its own price. With first visible bar 100,
// start 120 and end 110, left is 11 and right 21, and the end price goes left. Points below 1 lie
// before the view and are kept, and a missing end price falls back to the start price.
CBaseTrend::Span CBaseTrend::Anchors(const CTrendSurface& s) const
{
    const int f = s.FirstVisible();
    const int a = m_startBar - f + 1, b = m_endBar - f + 1;
    const double pa = m_price, pb = GetEndPrice() == kNoValue ? m_price : GetEndPrice();
    return a <= b ? Span{a, b, pa, pb} : Span{b, a, pb, pa};
}

int CBaseTrend::End(const CTrendSurface& s, int right) const
{
    return m_extendable ? s.DisplayedCount() : right;
}

std::vector<CBaseTrend::Line> CBaseTrend::Lines(const CTrendSurface& s) const
{
    const Span a = Anchors(s);
    Line line{m_series, a.left, End(s, a.right), m_price, a.left, 0.0};
    line.horizontal = true;
    return {line};
}

void CBaseTrend::Draw(CTrendSurface& s) const
{
    const int n = s.DisplayedCount();
    const double hole = s.Hole();
    bool first = true;
    for (const Line& line : Lines(s)) {
        std::vector<double> y(static_cast<size_t>(std::max(0, n)), hole);
        // Only visible points are filled, but the value is still reckoned from line.at, so
        // clipping doesn't shift the line: at -9, value 50 and slope 0.5 give 55 at point 1.
        for (int i = std::max(1, line.from); i <= std::min(n, line.to); ++i)
            y[size_t(i - 1)] = line.value + (i - line.at) * line.slope;
        s.SetStyle(line.series, m_color, line.pattern, m_width);
        // Only the main series shows the highlight.
        if (line.series != m_series)
            s.SetSymbolShape(line.series, kPlain);
        s.Load(line.series, y, first);
        first = false;
    }
}

void CBaseTrend::Hide(CTrendSurface& s) const
{
    const std::vector<double> holes(static_cast<size_t>(std::max(0, s.DisplayedCount())), s.Hole());
    s.Hold();
    // AllSeries must name every series that Lines uses; one left out would keep its old points.
    for (int series : AllSeries())
        s.Load(series, holes, false);
    s.Release();
}

int CBaseTrend::LineDistance(const CTrendSurface& s, const Line& line, int x, int y)
{
    const int n = s.DisplayedCount();
    if (line.from >= n)
        return kFar;
    int left = std::max(line.from, 1);
    int right = std::min(line.to, n);
    // A line needs two visible points to be hit.
    if (right < 2 || right < left)
        return kFar;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (line.horizontal) {
        if (!s.PointToPixel(line.series, left, x1, y1) || !s.PointToPixel(line.series, right, x2, y2))
            return kFar;
        if (x >= x1 && x <= x2)
            return int(std::abs(y2 - y) + 0.5);
    } else {
        // Ends without a pixel position are moved inwards until both have one or the points meet.
        while (left < right && !s.PointToPixel(line.series, left, x1, y1))
            ++left;
        while (right > left && !s.PointToPixel(line.series, right, x2, y2))
            --right;
        if (left == right || !s.PointToPixel(line.series, left, x1, y1) || !s.PointToPixel(line.series, right, x2, y2))
            return kFar;
        if (x1 < x && x < x2) {
            const double dx = x2 - x1, dy = y2 - y1;
            // Perpendicular distance to the line. For ends (0,0) and (30,40), the point (15,45)
            // gives 750 / 50 = 15. dx is positive here, so the root can't be zero.
            const double d = std::abs((y2 - y) * dx - (x2 - x) * dy) / std::sqrt(dx * dx + dy * dy);
            return std::min(kFar, int(d + 0.5));
        }
    }
    // Beside the line, the distance to the horizontally nearer end counts.
    const bool leftSide = std::abs(x - x1) <= std::abs(x - x2);
    const double ex = (leftSide ? x1 : x2) - x, ey = (leftSide ? y1 : y2) - y;
    return std::min(kFar, int(std::sqrt(ex * ex + ey * ey) + 0.5));
}

int CBaseTrend::HitTest(const CTrendSurface& s, int x, int y) const
{
    int best = kFar;
    for (const Line& line : Lines(s))
        best = std::min(best, LineDistance(s, line, x, y));
    return best;
}

void CBaseTrend::SetHighlight(CTrendSurface& s, bool on) const
{
    s.SetSymbolShape(m_series, on ? kHighlighted : kPlain);
}

void CBaseTrend::ToggleHighlight(CTrendSurface& s) const
{
    s.SetSymbolShape(m_series, s.SymbolShape(m_series) == kPlain ? kHighlighted : kPlain);
}

} // namespace halv::chart
