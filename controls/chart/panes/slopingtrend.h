#pragma once

// The sloping trendline, and the base of the kinds with a second anchor price.

#include "controls/chart/panes/basetrend.h"

namespace halv::chart {

class CSlopingTrend : public CBaseTrend {
public:
    CSlopingTrend(int series, int bar, double price, const QColor& color, int width, bool extendable);

    Kind GetKind() const override { return Sloping; }
    std::vector<Line> Lines(const CTrendSurface& s) const override;
    double GetEndPrice() const override { return m_endPrice; }
    void SetEndPrice(double price) override { m_endPrice = price; }

protected:
    // The main line from the left anchor to last at the anchors' slope.
    Line MainLine(const CTrendSurface& s, int last) const;

    double m_endPrice;
};

} // namespace halv::chart
