#include "controls/chart/panes/histobvchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv {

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
    double max = -1e8, min = 1e8;
    for (const auto& r : rows)
        if (r[0] != Hole()) {
            max = std::max(max, r[0]);
            min = std::min(min, r[0]);
        }
    SetYAxisRange(max, min);
    UpdateHeader();
}

void CHistOBVChart::SetXRange(int newCount)
{
    auto rows = AppendSeries(newCount, [this](int row) { return Row(row); });
    for (auto& r : rows)
        r.resize(1);
    WidenYAxis(rows);
    UpdateHeader();
}

QString CHistOBVChart::GetHeaderText() const
{
    return QStringLiteral("OBV, smoothing period - %1").arg(Period()) + MarkerValue(1, 1, " OBV: %0.0lf") + Minimized();
}

} // namespace halv
