/*
 * Draws on-balance volume as a line with a constant zero as the second series. Fill loads and
 * scales the window, SetXRange appends rows, and both take their values from Row.
 */
#include "controls/chart/panes/histobvchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"


namespace halv::chart {

std::vector<double> CHistOBVChart::Row(int row) { return {Calculator().ComputeOBV(row), 0.0}; }

void CHistOBVChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    const auto rows = FillSeries({2}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().obvZeroColor);
    // Unlike the Momentum pane, this call does not depend on the fixed scale setting.
    ScaleToFirstSeries(rows);
    UpdateHeader();
}

void CHistOBVChart::SetXRange(int newCount)
{
    AppendWideningFirstSeries(newCount, [this](int row) { return Row(row); });
}

QString CHistOBVChart::GetHeaderText() const
{
    return QStringLiteral("OBV, smoothing period - %1").arg(Period()) + MarkerValue(1, 1, " OBV: %0.0lf") + Minimized();
}

} // namespace halv::chart
