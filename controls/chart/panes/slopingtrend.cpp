/*
 * Draws one straight line from the left anchor at the anchors' slope.
 */
#include "controls/chart/panes/slopingtrend.h"

namespace halv::chart {

// Both ends start at the same price, so the line has no rise until the end is moved.
CSlopingTrend::CSlopingTrend(int series, int bar, double price, const QColor& color, int width, bool extendable)
    : CBaseTrend(series, bar, price, color, width, extendable), m_endPrice(price)
{
}

CBaseTrend::Line CSlopingTrend::MainLine(const CTrendSurface& s, int last) const
{
    const Span a = Anchors(s);
    return Line{m_series, a.left, last, a.leftPrice, a.left, a.Slope()};
}

std::vector<CBaseTrend::Line> CSlopingTrend::Lines(const CTrendSurface& s) const
{
    return {MainLine(s, End(s, Anchors(s).right))};
}

} // namespace halv::chart
