/*
 * Builds the second line as a copy of the main one, moved by the price offset, so that both share
 * slope and extent.
 */
#include "controls/chart/panes/paralleltrend.h"

namespace halv::chart {

CParallelTrend::CParallelTrend(int series, int second, int bar, double price, const QColor& color, int width,
                               bool extendable)
    : CSlopingTrend(series, bar, price, color, width, extendable), m_second(second)
{
}

std::vector<CBaseTrend::Line> CParallelTrend::Lines(const CTrendSurface& s) const
{
    // End decides how far right both lines run.
    Line main = MainLine(s, End(s, Anchors(s).right));
    Line second = main;
    second.series = m_second;
    second.value += m_offset;
    return {main, second};
}

} // namespace halv::chart
