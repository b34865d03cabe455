/*
 * Draws momentum as a line over a constant zero line. Fill reloads the whole window and SetXRange
 * appends to it, and both build their rows through Row, so the two columns keep the same order
 * either way.
 */
#include "controls/chart/panes/histmomchart.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"


namespace halv::chart {

std::vector<double> CHistMOMChart::Row(int row) { return {Calculator().ComputeMomentum(row), 0.0}; }

void CHistMOMChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    const auto rows = FillSeries({2}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().momentumZeroColor);
    // A fixed scale keeps its range until a rescale is asked for.
    if (!(Settings().fixedScale && !m_owner->IsRescale() && GetBarCount() > 30)) {
        // With a fixed scale and no rescale asked for, 30 bars or fewer still rescale; from 31 on
        // the range stays.
        ScaleToFirstSeries(rows);
    }
    UpdateHeader();
}

void CHistMOMChart::SetXRange(int newCount)
{
    AppendWideningFirstSeries(newCount, [this](int row) { return Row(row); });
}

QString CHistMOMChart::GetHeaderText() const
{
    return QStringLiteral("MOM, lookback period - %1").arg(Period()) + MarkerValue(1, 1, " MOM - %0.4lf") + Minimized();
}

} // namespace halv::chart
