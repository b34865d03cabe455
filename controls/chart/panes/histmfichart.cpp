/*
 * Fills a pane with the money flow index and two constant level lines on a fixed axis. Fill draws
 * everything and SetXRange appends rows through the same Row.
 */
#include "controls/chart/panes/histmfichart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

namespace halv::chart {

std::vector<double> CHistMFIChart::Row(int row)
{
    // The levels are repeated in each row, so they run as straight lines across the pane and grow
    // with the appended rows.
    return {Calculator().ComputeMFI(row), double(Settings().mfiUpperLevel), double(Settings().mfiLowerLevel)};
}

void CHistMFIChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    if (FillSeries({3}, [this](int row) { return Row(row); }).empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().mfiUpperColor);
    m_chart->SetLineColor(1, 3, Settings().mfiLowerColor);
    // Half a unit each side keeps 0 and 100 in view.
    SetOscillatorAxis(-0.5, 100.5);
    UpdateHeader();
}

void CHistMFIChart::SetXRange(int newCount)
{
    // The index stays within 0 and 100, so new rows need no wider axis.
    AppendSeries(newCount, [this](int row) { return Row(row); });
    UpdateHeader();
}

QString CHistMFIChart::GetHeaderText() const
{
    return QStringLiteral("Money Flow Index, lookback period - %1, levels - %2, %3")
               .arg(Period())
               .arg(Settings().mfiUpperLevel)
               .arg(Settings().mfiLowerLevel)
           + MarkerValue(1, 1, " MFI: %0.4lf") + Minimized();
}

} // namespace halv::chart
