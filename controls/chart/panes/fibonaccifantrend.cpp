/*
 * Adds three flatter lines to a sloping trendline, at 0.618, 0.5 and 0.382 of its slope.
 */
#include "controls/chart/panes/fibonaccifantrend.h"

#include "controls/chart/panes/trendsurface.h"

namespace halv::chart {

CFibonacciFanTrend::CFibonacciFanTrend(int series, int s618, int s50, int s382, int bar, double price,
                                       const QColor& color, int width, bool extendable)
    : CSlopingTrend(series, bar, price, color, width, extendable), m_618(s618), m_50(s50), m_382(s382)
{
}

std::vector<CBaseTrend::Line> CFibonacciFanTrend::Lines(const CTrendSurface& s) const
{
    const Line main = MainLine(s, s.DisplayedCount());
    std::vector<Line> lines{main};
    const struct {
        int series;
        double ratio;
    } fans[] = {{m_618, 0.618}, {m_50, 0.5}, {m_382, 0.382}};
    for (const auto& fan : fans) {
        // The copy keeps value and at, so all four lines meet at that point and fan out from it. A
        // main slope of 2 gives 1.236, 1 and 0.764.
        Line line = main;
        line.series = fan.series;
        line.slope = main.slope * fan.ratio;
        lines.push_back(line);
    }
    return lines;
}

} // namespace halv::chart
