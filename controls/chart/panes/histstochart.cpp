#include "controls/chart/panes/histstochart.h"

#include "controls/chart/panes/chartpanesettings.h"
#include "outside/chart2d/chart2d.h"

namespace halv {

std::vector<double> CHistSTOChart::Row(int row)
{
    double k = Hole(), d = Hole();
    Calculator().ComputeStochastic(row, Settings().stochasticsFast, k, d);
    return {k, d, double(Settings().stoUpperLevel), double(Settings().stoLowerLevel)};
}

void CHistSTOChart::Fill()
{
    if (!m_chart)
        return;
    m_chart->SetChartType(1, chart2d::kLines);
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

} // namespace halv
