#pragma once

// Andrew's pitchfork: the base line between two points, a handle from the
// pivot to their middle and two tines at the handle's slope.

#include "controls/chart/panes/slopingtrend.h"

namespace halv::chart {

class CPitchforkTrend : public CSlopingTrend {
public:
    CPitchforkTrend(int series, int handle, int left, int right, int bar, double price, const QColor& color, int width,
                    bool extendable);

    Kind GetKind() const override { return Pitchfork; }
    std::vector<int> AllSeries() const override { return {m_series, m_handle, m_leftTine, m_rightTine}; }
    std::vector<Line> Lines(const CTrendSurface& s) const override;
    void SetPivot(int bar, double price) override;
    int LastAnchorBar() const override;
    int GetPivotBar() const { return m_pivotBar; }
    double GetPivotPrice() const { return m_pivotPrice; }

private:
    int m_handle;
    int m_pivotBar = 0;
    double m_pivotPrice = -1; // not placed yet
    int m_leftTine;
    int m_rightTine;
};

} // namespace halv::chart
