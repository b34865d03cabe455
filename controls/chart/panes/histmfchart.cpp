/*
 * Fills a pane with total, positive and negative money flow, in that order in group 1. Fill takes
 * the axis range from all rows, and SetXRange hands the appended ones to WidenYAxis, because flows
 * have no fixed upper limit.
 */
#include "controls/chart/panes/histmfchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv::chart {

std::vector<double> CHistMFChart::Row(int row)
{
    double positive = Hole(), negative = Hole();
    Calculator().ComputeMoneyFlow(row, positive, negative);
    // The total exists only when both parts do: 300 and 200 give 500, while a single hole makes
    // the total a hole, so the marker never enters the sum.
    const double total = positive == Hole() || negative == Hole() ? Hole() : positive + negative;
    return {total, positive, negative};
}

namespace {
void Extremes(const std::vector<std::vector<double>>& rows, double hole, double& max, double& min)
{
    for (const auto& r : rows)
        if (r[0] != hole)
            for (double v : r) {
                max = std::max(max, v);
                min = std::min(min, v);
            }
}
} // namespace

void CHistMFChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    const auto rows = FillSeries({3}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().positiveFlowColor);
    m_chart->SetLineColor(1, 3, Settings().negativeFlowColor);
    double max = -1000000, min = 1000000;
    Extremes(rows, Hole(), max, min);
    SetYAxisRange(max, min);
    UpdateHeader();
}

void CHistMFChart::SetXRange(int newCount)
{
    WidenYAxis(AppendSeries(newCount, [this](int row) { return Row(row); }));
    UpdateHeader();
}

QString CHistMFChart::GetHeaderText() const
{
    return QStringLiteral("Money Flow, lookback period - %1").arg(Period()) + MarkerValue(1, 1, " MF: %0.0lf")
           + MarkerValue(1, 2, " pos: %0.0lf") + MarkerValue(1, 3, " neg: %0.0lf") + Minimized();
}

} // namespace halv::chart
