/*
 * Declares the adapter through which trendlines reach the owner's chart control. It stores no bars
 * or series itself, just the owner and the retracement colour, and looks up the rest when asked.
 */
#pragma once

// The price pane's chart control as trendlines see it: the overlay group of
// the pane that the owner's view state scrolls.

#include "controls/chart/panes/trendsurface.h"

namespace halv {
class CChart2D;
}

namespace halv::chart {

class CChartPaneOwner;

class CTrendChartSurface : public CTrendSurface {
public:
    // Series numbers passed to this class count within this group, so the same number in another
    // group is a different series.
    static constexpr int kGroup = 2;

    // The owner is held by reference and must outlive the surface.
    explicit CTrendChartSurface(CChartPaneOwner& owner) : m_owner(owner) {}
    // The colour of the retracement labels' texts.
    void SetRetracementColor(const QColor& color) { m_retracementColor = color; }

    int FirstVisible() const override;
    int FirstBar() const override;
    int DisplayedCount() const override;
    int BarCount() const override;
    double Hole() const override;
    int XMinimum() const override;
    void PrepareSeries(int series) override;
    void SetStyle(int series, const QColor& color, int pattern, int width) override;
    void Load(int series, const std::vector<double>& y, bool withX) override;
    int SymbolShape(int series) const override;
    void SetSymbolShape(int series, int shape) override;
    bool PointToPixel(int series, int point, int& x, int& y) const override;
    void DataToPixel(double x, double y, int& px, int& py) const override;
    int LabelCount() const override;
    int AddLabel(const QColor& background) override;
    void RemoveLabel(int index) override;
    void SetLabel(int index, const QString& text, const QColor& color, int px, int py, bool visible) override;
    QColor Background() const override;
    QColor RetracementColor() const override { return m_retracementColor; }
    void Hold() override;
    void Release() override;

private:
    // May be null, so callers in this class test the result before using it.
    CChart2D* Chart() const;

    CChartPaneOwner& m_owner;
    // Holds until SetRetracementColor replaces it; labels already drawn are not recoloured by the
    // setter.
    QColor m_retracementColor{128, 0, 255};
};

} // namespace halv::chart
