/*
 * Fills a study pane with three values per row in the order ADX, +DI, -DI, which the line colours
 * and the header readouts both count on. Fill draws all rows and sets the axis from them, while
 * SetXRange appends rows without asking for a new axis range.
 */
#include "controls/chart/panes/histadxchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv::chart {

std::vector<double> CHistADXChart::Row(int row)
{
    double plus = Hole(), minus = Hole(), adx = Hole();
    Calculator().ComputeADX(row, plus, minus, adx);
    return {adx, plus, minus};
}

void CHistADXChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    const auto rows = FillSeries({3}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().plusDIColor);
    m_chart->SetLineColor(1, 3, Settings().minusDIColor);
    // The extremes start crossed and open up to the data: values between 12 and 40 end as max 40
    // and min 12. Holes are left out one by one.
    double max = 0, min = 100;
    for (const auto& r : rows)
        for (double v : r)
            if (v != Hole()) {
                max = std::max(max, v);
                min = std::min(min, v);
            }
    SetYAxisRange(max, min);
    if (Settings().grid)
        m_chart->SetAxisGridStep(chart2d::Axis::Y, 25);
    UpdateHeader();
}

void CHistADXChart::SetXRange(int newCount)
{
    AppendSeries(newCount, [this](int row) { return Row(row); });
    UpdateHeader();
}

QString CHistADXChart::GetHeaderText() const
{
    return QStringLiteral("ADX, Smoothing period - %1").arg(Period()) + MarkerValue(1, 1, " ADX: %0.4lf")
           + MarkerValue(1, 2, " +DI: %0.4lf") + MarkerValue(1, 3, " -DI: %0.4lf") + Minimized();
}

} // namespace halv::chart
