/*
 * Draws the two stochastic lines and two level lines on a fixed 0 to 100 axis. Values are computed
 * a range at a time into m_k and m_d, and Row only looks them up, so ComputeRows must run before
 * FillSeries or AppendSeries asks for rows.
 */
#include "controls/chart/panes/histstochart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv::chart {

void CHistSTOChart::ComputeRows(int first, int count)
{
    PrepareCalculator();
    m_first = first;
    m_k.assign(size_t(std::max(count, 0)), Hole());
    m_d.assign(m_k.size(), Hole());
    Calculator().ComputeStochasticRange(first, count, Settings().stochasticsFast, m_k, m_d);
}

std::vector<double> CHistSTOChart::Row(int row) const
{
    // A row before m_first wraps to a huge index here, so the row >= m_first test must stay beside
    // the size test. Rows outside the computed range give holes.
    const size_t at = size_t(row - m_first);
    const bool inside = row >= m_first && at < m_k.size();
    return {inside ? m_k[at] : Hole(), inside ? m_d[at] : Hole(), double(Settings().stoUpperLevel),
            double(Settings().stoLowerLevel)};
}

void CHistSTOChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    if (m_owner)
        ComputeRows(View().GetFirstVisibleIndex(), View().GetDisplayedCount());
    if (FillSeries({4}, [this](int row) { return Row(row); }).empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().stoDColor);
    m_chart->SetLineColor(1, 3, Settings().stoUpperColor);
    m_chart->SetLineColor(1, 4, Settings().stoLowerColor);
    SetOscillatorAxis(0, 100);
    UpdateHeader();
}

void CHistSTOChart::SetXRange(int newCount)
{
    // The appended rows are the last ones: with 500 bars and newCount 3, rows 497 to 499 are
    // computed.
    if (m_owner)
        ComputeRows(GetBarCount() - newCount, newCount);
    AppendSeries(newCount, [this](int row) { return Row(row); });
    UpdateHeader();
}

QString CHistSTOChart::GetHeaderText() const
{
    return (Settings().stochasticsFast ? QStringLiteral("Fast") : QStringLiteral("Slow"))
           + QStringLiteral(" STO, lookback period - %1, levels - %2, %3")
                 .arg(Period())
                 .arg(Settings().stoUpperLevel)
                 .arg(Settings().stoLowerLevel)
           + MarkerValue(1, 1, " %%K: %0.4lf") + MarkerValue(1, 2, " %%D: %0.4lf") + Minimized();
}

} // namespace halv::chart
