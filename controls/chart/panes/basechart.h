#pragma once

// What every pane has: the chart window that owns it and its chart control.

namespace halv {

class CChart2D;
class CChartPaneOwner;

class CBaseChart {
public:
    virtual ~CBaseChart() = default;

    void SetOwner(CChartPaneOwner* owner) { m_owner = owner; }
    CChartPaneOwner* GetOwner() const { return m_owner; }
    void SetChart(CChart2D* chart) { m_chart = chart; }
    CChart2D* GetChart() const { return m_chart; }

protected:
    CChartPaneOwner* m_owner = nullptr;
    CChart2D* m_chart = nullptr;
};

} // namespace halv
