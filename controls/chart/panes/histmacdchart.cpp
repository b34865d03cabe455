/*
 * Fills a pane with two lines in group 1 and their difference as a histogram in group 2. Row
 * yields the three values in that order for both the full Fill and the appending SetXRange. Fill
 * sets an axis range that includes zero, and SetXRange passes the appended rows to WidenYAxis.
 */
#include "controls/chart/panes/histmacdchart.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>
#include <cmath>

namespace halv::chart {

std::vector<double> CHistMACDChart::Row(int row)
{
    double macd = Hole(), signal = Hole();
    Calculator().ComputeMACD(row, macd, signal);
    // Without a signal there is no difference either; subtracting the hole marker would draw a
    // huge false bar. With 1.5 and 1.2 the bar is 0.3.
    return {macd, signal, signal == Hole() ? Hole() : macd - signal};
}

void CHistMACDChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
    m_chart->SetChartType(2, chart2d::kHistogram);
    // The histogram's bars rise and fall from zero.
    m_chart->SetAxisOrigin(chart2d::Axis::Y, 0);
    const auto rows = FillSeries({2, 1}, [this](int row) { return Row(row); });
    if (rows.empty())
        return;
    m_chart->SetLineColor(1, 2, Settings().macdSignalColor);
    m_chart->SetLineColor(2, 1, Settings().macdHistogramColor);
    m_chart->SetBarColor(Settings().macdHistogramColor);
    // The extremes start at 0, so the axis always holds 0.
    double max = 0, min = 0;
    for (const auto& r : rows) {
        if (r[0] != Hole()) {
            max = std::max(max, r[0]);
            min = std::min(min, r[0]);
        }
        // One test covers both values, since Row makes r[2] a hole exactly when r[1] is one.
        if (r[1] != Hole())
            for (double v : {r[1], r[2]}) {
                max = std::max(max, v);
                min = std::min(min, v);
            }
    }
    SetYAxisRange(max, min);
    FillExtra();
    UpdateHeader();
}

void CHistMACDChart::FillExtra()
{
    if (!m_chart || !m_owner)
        return;
    const double w = CChartViewState::GetBarWidth(View().GetDisplayedCount(), m_owner->PaneWidth());
    // A bar width of 8 gives 12.5 + 0.75, floored to 13; a width of 500 gives 0.95, floored to 0
    // and raised to 1.
    m_chart->SetBarSpacing(std::max(1, int(std::floor(100 / w + 0.75))));
}

void CHistMACDChart::SetXRange(int newCount)
{
    WidenYAxis(AppendSeries(newCount, [this](int row) { return Row(row); }));
    UpdateHeader();
}

QString CHistMACDChart::GetHeaderText() const
{
    const int s = Settings().macdShort, l = Settings().macdLong, g = Period();
    // A preset is named only when all three periods match: 8, 17, 9 is "buy", but 8, 17, 10 is
    // "custom".
    const QString preset = s == 8 && l == 17 && g == 9    ? QStringLiteral("buy")
                           : s == 12 && l == 25 && g == 9 ? QStringLiteral("sell")
                                                          : QStringLiteral("custom");
    return QStringLiteral("MACD (%1), periods: short - %2, long - %3, signal smoothing - %4").arg(preset).arg(s).arg(l).arg(g)
           + MarkerValue(1, 1, " MACD: %0.4lf") + MarkerValue(1, 2, " Signal: %0.4lf") + Minimized();
}

} // namespace halv::chart
