/*
 * Draws the rate of change as a single series of bars standing on a zero origin, so Row needs no
 * second column for a zero line. Fill loads and scales the window, and SetXRange appends rows
 * built the same way.
 */
#include "controls/chart/panes/histrocchart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"


namespace halv::chart {

std::vector<double> CHistROCChart::Row(int row) { return {Calculator().ComputeROC(row)}; }

void CHistROCChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kBars);
    // Bars rise and fall from zero, so a negative rate reads as one.
    m_chart->SetAxisOrigin(chart2d::Axis::Y, 0);
    const auto rows = FillSeries({1}, [this](int row) { return Row(row); });
    // With no rows there is nothing to scale, so the axis and header stay as they were.
    if (rows.empty())
        return;
    ScaleToFirstSeries(rows);
    UpdateHeader();
}

void CHistROCChart::SetXRange(int newCount)
{
    AppendWideningFirstSeries(newCount, [this](int row) { return Row(row); });
}

QString CHistROCChart::GetHeaderText() const
{
    return QStringLiteral("ROC, lookback period - %1").arg(Period()) + MarkerValue(1, 1, " ROC: %0.4lf") + Minimized();
}

} // namespace halv::chart
