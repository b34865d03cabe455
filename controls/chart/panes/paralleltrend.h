/*
 * Adds a second series and a price offset to a sloping trend; the slope and anchors stay those of
 * the base class.
 */
#pragma once

// Two sloping lines a price offset apart.

#include "controls/chart/panes/slopingtrend.h"

namespace halv::chart {

class CParallelTrend : public CSlopingTrend {
public:
    CParallelTrend(int series, int second, int bar, double price, const QColor& color, int width, bool extendable);

    Kind GetKind() const override { return Parallel; }
    std::vector<int> AllSeries() const override { return {m_series, m_second}; }
    std::vector<Line> Lines(const CTrendSurface& s) const override;
    double GetParallelOffset() const override { return m_offset; }
    void SetParallelOffset(double offset) override { m_offset = offset; }

private:
    int m_second;
    // In price units, and may be negative; at 0 the two lines coincide.
    double m_offset = 0;
};

} // namespace halv::chart
