#pragma once

// What every pane has: the chart window that owns it and its chart control.

namespace halv {
class CChart2D;
}

namespace halv::chart {

class CChartPaneOwner;

class CBaseChart {
public:
    // Plot margins: the value axis' side, and the other side.
    static constexpr int kValueAxisMargin = 58;
    static constexpr int kOtherAxisMargin = 23;

    virtual ~CBaseChart() = default;

    // Shows the value axis on the right ("y2") or the left ("y") with the
    // margins of that side, and moves the value labels the pane carries on
    // the other axis over; every pane does the same, so their plots line up.
    static void ApplyValueAxisSide(CChart2D& chart, bool right);

    void SetOwner(CChartPaneOwner* owner) { m_owner = owner; }
    CChartPaneOwner* GetOwner() const { return m_owner; }
    void SetChart(CChart2D* chart) { m_chart = chart; }
    CChart2D* GetChart() const { return m_chart; }

protected:
    CChartPaneOwner* m_owner = nullptr;
    CChart2D* m_chart = nullptr;
};

} // namespace halv::chart
