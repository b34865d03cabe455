#pragma once

// The Fibonacci fan: the base line and three lines at 61.8, 50 and 38.2
// percent of its slope, all to the right edge.

#include "controls/chart/panes/slopingtrend.h"

namespace halv::chart {

class CFibonacciFanTrend : public CSlopingTrend {
public:
    CFibonacciFanTrend(int series, int s618, int s50, int s382, int bar, double price, const QColor& color, int width,
                       bool extendable);

    Kind GetKind() const override { return FibonacciFan; }
    std::vector<int> AllSeries() const override { return {m_series, m_618, m_50, m_382}; }
    std::vector<Line> Lines(const CTrendSurface& s) const override;

private:
    int m_618, m_50, m_382;
};

} // namespace halv::chart
