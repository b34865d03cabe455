#include "controls/chart/panes/histrocchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv {

std::vector<double> CHistROCChart::Row(int row) { return {Calculator().ComputeROC(row)}; }

void CHistROCChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kBars);
    const auto rows = FillSeries({1}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    double max = -1e8, min = 1e8;
    for (const auto& r : rows)
        if (r[0] != Hole()) {
            max = std::max(max, r[0]);
            min = std::min(min, r[0]);
        }
    SetYAxisRange(max, min);
    UpdateHeader();
}

void CHistROCChart::SetXRange(int newCount)
{
    auto rows = AppendSeries(newCount, [this](int row) { return Row(row); });
    for (auto& r : rows)
        r.resize(1);
    WidenYAxis(rows);
    UpdateHeader();
}

QString CHistROCChart::GetHeaderText() const
{
    return QStringLiteral("ROC, lookback period - %1").arg(Period()) + MarkerValue(1, 1, " ROC: %0.4lf") + Minimized();
}

} // namespace halv
