/*
 * Draws the RSI with its two level lines as three series on a fixed 0 to 100 axis. Fill loads them
 * all and SetXRange appends, both through Row.
 */
#include "controls/chart/panes/histrsichart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

namespace halv::chart {

std::vector<double> CHistRSIChart::Row(int row)
{
    double rsi = Calculator().ComputeRSI(row);
    // A result outside the scale becomes a hole; 0 and 100 themselves are kept.
    if (rsi < 0 || rsi > 100)
        rsi = Hole();
    // The levels are read per row, so a changed level reaches rows already loaded only through
    // Fill.
    return {rsi, double(Settings().rsiUpperLevel), double(Settings().rsiLowerLevel)};
}

void CHistRSIChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    if (FillSeries({3}, [this](int row) { return Row(row); }).empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().rsiUpperColor);
    m_chart->SetLineColor(1, 3, Settings().rsiLowerColor);
    SetOscillatorAxis(0, 100);
    UpdateHeader();
}

void CHistRSIChart::SetXRange(int newCount)
{
    AppendSeries(newCount, [this](int row) { return Row(row); });
    UpdateHeader();
}

QString CHistRSIChart::GetHeaderText() const
{
    return QStringLiteral("RSI, lookback period - %1, levels - %2, %3")
               .arg(Period())
               .arg(Settings().rsiUpperLevel)
               .arg(Settings().rsiLowerLevel)
           + MarkerValue(1, 1, " RSI: %0.4lf") + Minimized();
}

} // namespace halv::chart
