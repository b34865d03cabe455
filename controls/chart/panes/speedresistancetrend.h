#pragma once

// Speed resistance: the base line and lines at two thirds and one third of
// its slope, all to the right edge.

#include "controls/chart/panes/slopingtrend.h"

namespace halv::chart {

class CSpeedResistanceTrend : public CSlopingTrend {
public:
    CSpeedResistanceTrend(int series, int twoThirds, int oneThird, int bar, double price, const QColor& color,
                          int width, bool extendable);

    Kind GetKind() const override { return SpeedResistance; }
    std::vector<int> AllSeries() const override { return {m_series, m_twoThirds, m_oneThird}; }
    std::vector<Line> Lines(const CTrendSurface& s) const override;

private:
    int m_twoThirds, m_oneThird;
};

} // namespace halv::chart
