/*
 * Builds the three lines of a speed resistance trendline by copying the base class's main line
 * twice, changing just the series and the slope.
 */
#include "controls/chart/panes/speedresistancetrend.h"

#include "controls/chart/panes/trendsurface.h"

namespace halv::chart {

CSpeedResistanceTrend::CSpeedResistanceTrend(int series, int twoThirds, int oneThird, int bar, double price,
                                             const QColor& color, int width, bool extendable)
    : CSlopingTrend(series, bar, price, color, width, extendable), m_twoThirds(twoThirds), m_oneThird(oneThird)
{
}

std::vector<CBaseTrend::Line> CSpeedResistanceTrend::Lines(const CTrendSurface& s) const
{
    const Line main = MainLine(s, s.DisplayedCount());
    Line two = main, one = main;
    two.series = m_twoThirds;
    // A main slope of 6 gives 4 here and 2 for the one-third line.
    two.slope = main.slope * 2 / 3;
    one.series = m_oneThird;
    one.slope = main.slope / 3;
    return {main, two, one};
}

} // namespace halv::chart
