/*
 * Reads the visible bars' volumes, brings them down to display units and draws them as group 1,
 * with the average as a flat line in group 2. Fill settles m_divisor first; the axis, the average,
 * the header and later appends then work in that unit until the next fill. SetXRange adds bars to
 * what a fill left in the chart, so it has to come after one.
 */
#include "controls/chart/panes/histvolchart.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/studies/studyscale.h"
#include "controls/chart/view/chartnumbers.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>
#include <cmath>

namespace halv::chart {

using chart2d::Axis;

// Averages the latest bars, whether visible or not, and gives 0 when there are none. The half is
// added in raw units, before the division: with a divisor of 1000, an average of 1999.6 becomes
// 2000.1 and gives 2, while 1999.4 gives 1.
int CHistVOLChart::ComputeAverageVolume()
{
    const int bars = GetBarCount();
    const int a = Settings().volumeAverageAllData ? bars : std::min(Period(), bars);
    if (a <= 0)
        return 0;
    // Not a row at a time, a lock each: at the record's bound that cost a
    // good part of a core at every redraw.
    const double sum = SumVolumes(bars - a, a);
    return int(std::floor((sum / a + 0.5) / double(m_divisor)));
}

// Takes display units, not raw volume, and starts the axis at 0. It hides the base class's
// two-argument SetYAxisRange.
void CHistVOLChart::SetYAxisRange(std::int64_t max)
{
    const CStudyScale::Axis axis = CStudyScale::VolumeAxis(max);
    for (Axis a : {Axis::Y, Axis::Y2}) {
        m_chart->SetAxisShownRange(a, 0, axis.top);
        m_chart->SetAxisDataRange(a, 0, axis.max);
        m_chart->SetAxisTickStep(a, axis.step);
        m_chart->SetAxisMinorStep(a, axis.step);
        m_chart->ClearValueLabels(a);
    }
    if (Settings().grid)
        m_chart->SetAxisGridStep(Axis::Y, axis.step);
    const Axis labels = Settings().yAxisRight ? Axis::Y2 : Axis::Y;
    for (const auto& l : axis.labels)
        m_chart->AddValueLabel(labels, l.value, l.text);
}

void CHistVOLChart::FillExtra()
{
    if (!m_chart || !m_owner)
        return;
    const double w = CChartViewState::GetBarWidth(View().GetDisplayedCount(), m_owner->PaneWidth());
    if (w < 1) {
        m_chart->SetChartType(1, chart2d::kLines);
    } else {
        m_chart->SetChartType(1, chart2d::kBars);
        // The wider the bar, the smaller the spacing: a width of 8 gives floor(12.5 + 0.75) = 13.
        // Above 400 the floor gives 0, which the max lifts to 1.
        m_chart->SetBarSpacing(std::max(1, int(std::floor(100 / w + 0.75))));
    }
}

void CHistVOLChart::Fill()
{
    if (!m_chart || !m_owner || m_owner->DrawManager().GetPriceChart().GetChart() == nullptr)
        return;
    const int first = View().GetFirstVisibleIndex();
    const int n = View().GetDisplayedCount();
    if (n <= 0 || GetBarCount() == 0)
        return;
    std::vector<std::int64_t> raw(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        raw[size_t(p)] = GetVolume(first + p);
    const CStudyScale::ScaledVolumes scaled = CStudyScale::ScaleVolumes(raw);
    m_divisor = scaled.divisor;
    m_chart->SetBarColor(DataColor());
    FillExtra();
    // The function may be asked for visible rows only, as it indexes the scaled values by row -
    // first. Group 2 gets holes here, and FillAverage loads the line over them later.
    FillSeries({1, Settings().showVolumeAverage ? 1 : 0},
               [&](int row) { return std::vector<double>{double(scaled.values[size_t(row - first)]), Hole()}; });
    m_chart->SetLineColor(2, 1, Settings().volumeAverageColor);

    // With 30 bars or fewer the axis follows the visible bars even if a fixed scale is set. A
    // fixed scale is worked out again only when a rescale is asked for.
    const bool fixed = Settings().fixedScale && GetBarCount() > 30;
    if (!fixed) {
        std::int64_t max = 0;
        for (std::int64_t v : scaled.values)
            max = std::max(max, v);
        SetYAxisRange(max);
    } else if (m_owner->IsRescale()) {
        // A fixed scale holds every bar, in display units. The price pane's
        // largest volume is no measure: daily and longer bars carry theirs
        // in the total-volume column only, and it counts raw units.
        std::int64_t max = 0;
        for (int row = 0, bars = GetBarCount(); row < bars; ++row)
            max = std::max(max, GetVolume(row));
        SetYAxisRange(max / m_divisor);
    }
    m_averageVolume = ComputeAverageVolume();
    if (Settings().showVolumeAverage)
        FillAverage(1, m_owner->DrawManager().GetDataType() == CHistChartDrawManager::Minute);
    UpdateHeader();
}

void CHistVOLChart::FillAverage(double xmin, bool minuteShift)
{
    const int n = View().GetDisplayedCount();
    const bool all = Settings().volumeAverageAllData;
    // Over all data the line spans the pane, otherwise only the averaged bars. With minuteShift,
    // 100 bars, period 20, first visible row 40 and 60 points, start is 41 and end 60, which are
    // rows 80 to 99.
    int start = all ? 1 : GetBarCount() + 2 - Period() - View().GetFirstVisibleIndex();
    if (!all && minuteShift)
        --start;
    const int end = all ? n : Period() + start - 1;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        x[size_t(i - 1)] = xmin + i - 1;
        y[size_t(i - 1)] = i >= start && i <= end ? double(m_averageVolume) : Hole();
    }
    m_chart->SetSeriesCount(2, 1);
    m_chart->SetPointCount(2, 1, n);
    m_chart->LoadX(2, 1, x);
    m_chart->LoadY(2, 1, y);
}

void CHistVOLChart::SetXRange(int newCount)
{
    const auto rows = AppendSeries(newCount, [this](int row) {
        // New bars keep the last fill's divisor so that they match the bars already drawn. The
        // division drops the remainder: 1999 at a divisor of 1000 shows as 1.
        return std::vector<double>{double(GetVolume(row) / m_divisor), Hole()};
    });
    double max = m_chart->AxisDataMax(Axis::Y);
    for (const auto& r : rows)
        max = std::max(max, r[0]);
    SetYAxisRange(std::int64_t(max));
    m_averageVolume = ComputeAverageVolume();
    if (Settings().showVolumeAverage)
        FillAverage(m_chart->AxisShownRange(Axis::X).first, false);
    UpdateHeader();
}

QString CHistVOLChart::GetHeaderText() const
{
    QString text = QStringLiteral("Volume, average: %1").arg(FormatRoundedCount(m_averageVolume));
    if (m_divisor >= 2)
        text += QStringLiteral(" in %1s").arg(m_divisor);
    if (!Settings().volumeAverageAllData) {
        static const char* const kUnits[] = {"ticks", "minutes", "days", "weeks", "months"};
        // The units are indexed by data type, so their order must follow its numbering; the clamp
        // keeps the index inside the table.
        const int type = std::clamp(m_owner->DrawManager().GetDataType(), 0, 4);
        // A period of 20 on 5-minute bars reads as 100 minutes.
        const int span = type == CHistChartDrawManager::Minute ? Period() * m_owner->IntervalMinutes() : Period();
        text += QStringLiteral(", lookback period - %1 %2").arg(span).arg(QLatin1String(kUnits[type]));
    }
    const int m = MarkerPointShown();
    if (m > 0 && m_chart->Y(1, 1, m) != m_chart->HoleValue(1)) {
        text += QStringLiteral(" Vol: %1").arg(FormatWithCommas(int(m_chart->Y(1, 1, m))));
        if (m_divisor >= 2)
            text += QStringLiteral(" in %1s").arg(m_divisor);
    }
    return text + Minimized();
}

} // namespace halv::chart
