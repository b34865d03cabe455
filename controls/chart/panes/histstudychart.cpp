/*
 * Puts bar data from the draw manager into a study pane's chart, scales its axes and writes its
 * header. A derived pane hands FillSeries or AppendSeries a function that gives one row's values;
 * the shared code lays out the points and returns the rows, from which the pane can scale its y
 * axis. A fill reloads the displayed points and restarts the calculator, while an append adds the
 * newest rows and builds on the x range already in the chart. Settings, view state and cursor all
 * come from the owner.
 */
#include "controls/chart/panes/histstudychart.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/panes/chartpaneslog.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/studies/studyscale.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace halv::chart {

using chart2d::Axis;

CHistStudyChart::CHistStudyChart()
    : m_calc(*this, chart2d::kDefaultHole)
{
}

double CHistStudyChart::GetHigh(int row) const { return m_owner ? m_owner->DrawManager().GetHigh(row) : 0; }
double CHistStudyChart::GetLow(int row) const { return m_owner ? m_owner->DrawManager().GetLow(row) : 0; }
double CHistStudyChart::GetOpen(int row) const { return m_owner ? m_owner->DrawManager().GetOpen(row) : 0; }
double CHistStudyChart::GetClose(int row) const { return m_owner ? m_owner->DrawManager().GetClose(row) : 0; }
std::int64_t CHistStudyChart::GetVolume(int row) const { return m_owner ? m_owner->DrawManager().GetVolume(row) : 0; }
double CHistStudyChart::SumVolumes(int first, int count) const
{
    return m_owner ? m_owner->DrawManager().SumVolumes(first, count) : 0;
}
int CHistStudyChart::GetBarCount() const { return m_owner ? m_owner->DrawManager().GetBarCount() : 0; }

// View and Settings need an owner, so callers test m_owner first. The colours and Period read
// Settings, and the same holds for them.
CChartViewState& CHistStudyChart::View() const { return m_owner->ViewState(); }
const ChartPaneSettings& CHistStudyChart::Settings() const { return m_owner->Settings(); }

QColor CHistStudyChart::DataColor() const
{
    const QColor c = Settings().studyDataColor[size_t(GetStudyIndex())];
    return c.isValid() ? c : QColor(Qt::black);
}

QColor CHistStudyChart::LabelColor() const
{
    const QColor c = Settings().studyLabelColor[size_t(GetStudyIndex())];
    return c.isValid() ? c : QColor(Qt::black);
}

// Taken from group 1 but written into both groups. MarkerValue compares with the group's own hole,
// so the two groups have to share one value.
double CHistStudyChart::Hole() const { return m_chart ? m_chart->HoleValue(1) : chart2d::kDefaultHole; }

int CHistStudyChart::Period() const
{
    const int i = GetStudyIndex();
    return StudyPeriodOrDefault(i, Settings().studyPeriods[size_t(i)]);
}

// Has to run before the first row of a fill: the view may start at another bar than last time, and
// old averages would belong to other rows.
void CHistStudyChart::PrepareCalculator()
{
    CStudyCalculator::Periods p;
    p.study = Settings().studyPeriods;
    p.macdShort = Settings().macdShort;
    p.macdLong = Settings().macdLong;
    m_calc.SetHole(Hole());
    m_calc.SetPeriods(p); // also forgets the running averages
}

void CHistStudyChart::PreparePane(CChart2D& chart, const ChartPaneSettings& s, int displayed, const QColor& label)
{
    chart.ClearHeader();
    chart.SetHeaderShown(s.showPriceBar);
    chart.SetBackgroundColor(s.background);
    chart.SetForegroundColor(label);
    for (int group = 1; group <= CChart2D::kGroupCount; ++group) {
        chart.SetSeriesCount(group, 1);
        chart.SetPointCount(group, 1, 0);
    }
    for (Axis a : {Axis::Y, Axis::Y2}) {
        chart.SetAxisDataRange(a, 1.0, 2.0);
        chart.SetAxisShownRange(a, 1.0, 2.0);
        chart.SetAxisLabelFormat(a, chart2d::kFormatTwoDecimals);
        chart.SetAxisTickStep(a, 15);
        chart.SetAxisMinorStep(a, 15);
        chart.ClearValueLabels(a);
    }
    // With 63 bars displayed the step is 63 / 5 = 12; below 5 bars the division gives 0 and the
    // max keeps the step at 1.
    const int step = std::max(1, displayed / 5);
    chart.SetAxisShownRange(Axis::X, 0, displayed + 0.5);
    chart.SetAxisTickStep(Axis::X, step);
    chart.SetAxisMinorStep(Axis::X, 10000);
    chart.ClearValueLabels(Axis::X);
    const chart2d::LineStyle grid{s.gridStyle == 1 ? chart2d::kPatternSolid : chart2d::kPatternShortDash, s.gridColor,
                                  1};
    for (Axis a : {Axis::X, Axis::Y})
        chart.SetAxisGridStyle(a, grid);
    chart.SetAxisGridStep(Axis::X, s.grid ? step : 0);
    chart.SetAxisGridStep(Axis::Y, s.grid ? 15 : 0);
    ApplyValueAxisSide(chart, s.yAxisRight);
}

void CHistStudyChart::PreparePane()
{
    if (m_owner && m_chart)
        PreparePane(*m_chart, Settings(), View().GetDisplayedCount(), LabelColor());
}

// Works in two passes. First it asks for each visible row's values, oldest first, so that running
// averages can carry forward; then it turns the rows into one y array per series. Series counts
// are set even when nothing is displayed.
std::vector<std::vector<double>> CHistStudyChart::FillSeries(const std::vector<int>& seriesPerGroup,
                                                             const RowValues& values)
{
    std::vector<std::vector<double>> rows;
    if (!m_owner || !m_chart)
        return rows;
    for (size_t g = 0; g < seriesPerGroup.size(); ++g)
        m_chart->SetSeriesCount(int(g) + 1, seriesPerGroup[g]);
    const int first = View().GetFirstVisibleIndex();
    const int n = View().GetDisplayedCount();
    if (n <= 0)
        return rows;
    int step = 1, labels = 0;
    View().GetXAxisTickStep(step, labels);
    m_chart->SetAxisDataRange(Axis::X, 1, n);
    m_chart->SetAxisShownRange(Axis::X, 1, n + 0.5);
    m_chart->SetAxisTickStep(Axis::X, step);
    m_chart->SetAxisMinorStep(Axis::X, step);
    m_chart->SetAxisGridStep(Axis::X, Settings().grid ? step : 0);
    m_chart->SetAxisGridStep(Axis::Y, 0);
    CopyXAxisLabels(1);
    m_chart->SetLineColor(1, 1, DataColor());
    m_chart->SetHeaderColor(1, LabelColor());
    m_chart->SetForegroundColor(LabelColor());

    PrepareCalculator();
    std::vector<double> x(static_cast<size_t>(n));
    rows.reserve(size_t(n));
    for (int p = 1; p <= n; ++p) {
        x[size_t(p - 1)] = p;
        rows.push_back(values(first + p - 1));
    }
    // The column runs on across groups: with counts {1, 2}, group 1 takes column 0 and group 2
    // takes columns 1 and 2. A row that is too short gives holes.
    int column = 0;
    for (size_t g = 0; g < seriesPerGroup.size(); ++g) {
        const int group = int(g) + 1;
        for (int s = 1; s <= seriesPerGroup[g]; ++s, ++column) {
            std::vector<double> y(static_cast<size_t>(n));
            for (int p = 0; p < n; ++p)
                y[size_t(p)] = size_t(column) < rows[size_t(p)].size() ? rows[size_t(p)][size_t(column)] : Hole();
            m_chart->SetPointCount(group, s, n);
            m_chart->LoadX(group, s, x);
            m_chart->LoadY(group, s, y);
        }
    }
    return rows;
}

// The draw manager must already count the new bars, since rows are taken from its end: with 500
// bars and 2 new ones, rows 498 and 499. PrepareCalculator is not called here, so running averages
// carry on from earlier rows.
std::vector<std::vector<double>> CHistStudyChart::AppendSeries(int newCount, const RowValues& values)
{
    std::vector<std::vector<double>> rows;
    if (!m_owner || !m_chart || newCount <= 0)
        return rows;
    const int g = m_chart->PointCount(1, 1);
    // The x values keep counting up from append to append, so the start is read back from the axis
    // and not taken as 1.
    const double xmin = m_chart->AxisShownRange(Axis::X).first;
    const int capacity = CChartViewState::DisplayedPointsOf(View().GetZoomLevel());
    const int marker = m_owner->CursorPoint();
    double newMin = xmin, newMax;
    int count;
    if (g + newCount > capacity) {
        // A full pane of 100 points from x = 1 that gets 1 more has a shift of 1: its range
        // becomes 2 to 101, still 100 points.
        const int shift = g + newCount - capacity;
        m_chart->ShiftPoints(1, shift + 1);
        if (m_chart->SeriesCount(2) > 0)
            m_chart->ShiftPoints(2, shift + 1);
        m_chart->SetMarkerPoint(marker - shift);
        newMin = xmin + shift;
        newMax = g + shift + xmin - 1;
        count = capacity;
    } else {
        m_chart->SetMarkerPoint(marker - newCount);
        newMax = newCount - 1 + g + xmin;
        count = g + newCount;
    }
    m_chart->SetAxisDataRange(Axis::X, newMin, newMax + 0.5);
    m_chart->SetAxisShownRange(Axis::X, newMin, newMax + 0.5);
    CopyXAxisLabels(newMin);
    // Points count from 1 and the new ones take the last places: with 100 points and 1 new, that
    // is point 100, at x = newMin + 99.
    const int firstNew = count - newCount + 1;
    for (int group = 1; group <= 2; ++group)
        for (int s = 1; s <= m_chart->SeriesCount(group); ++s)
            m_chart->SetPointCount(group, s, count);
    const int bars = GetBarCount();
    for (int k = 0; k < newCount; ++k) {
        const int row = bars - newCount + k;
        const int point = firstNew + k;
        rows.push_back(values(row));
        size_t column = 0;
        for (int group = 1; group <= 2; ++group)
            for (int s = 1; s <= m_chart->SeriesCount(group); ++s, ++column) {
                m_chart->SetX(group, s, point, newMin + point - 1);
                m_chart->SetY(group, s, point, column < rows.back().size() ? rows.back()[column] : Hole());
            }
    }
    return rows;
}

// With xmin 4, a price label at x = 10 lands at 13. Clearing first keeps repeated calls from
// piling up labels.
void CHistStudyChart::CopyXAxisLabels(double xmin)
{
    m_chart->ClearValueLabels(Axis::X);
    const CChart2D* price = m_owner->PaneControl(0);
    if (!price || price == m_chart)
        return;
    // The price pane's points run from 1; its labels name the same bars.
    for (const auto& [x, text] : price->ValueLabels(Axis::X))
        m_chart->AddValueLabel(Axis::X, x + xmin - 1, text);
}

void CHistStudyChart::SetOscillatorAxis(double min, double max)
{
    for (Axis a : {Axis::Y, Axis::Y2}) {
        m_chart->SetAxisShownRange(a, min, max);
        m_chart->SetAxisDataRange(a, min, max);
        m_chart->SetAxisTickStep(a, 25);
        m_chart->SetAxisMinorStep(a, 25);
        m_chart->ClearValueLabels(a);
    }
    if (Settings().grid)
        m_chart->SetAxisGridStep(Axis::Y, 25);
    const Axis labels = Settings().yAxisRight ? Axis::Y2 : Axis::Y;
    for (int v : {25, 50, 75})
        m_chart->AddValueLabel(labels, v, QString::number(v));
}

// The larger value comes first. When no valid axis can be made, the labels are gone but the former
// ranges stay. WidenYAxis reads the data range set here back as the old extremes.
void CHistStudyChart::SetYAxisRange(double max, double min)
{
    if (!m_chart)
        return;
    m_chart->ClearValueLabels(Axis::Y);
    m_chart->ClearValueLabels(Axis::Y2);
    const CStudyScale::Axis axis = CStudyScale::ValueAxis(max, min);
    if (!axis.valid)
        return;
    const Axis labels = m_owner && Settings().yAxisRight ? Axis::Y2 : Axis::Y;
    for (const auto& l : axis.labels)
        m_chart->AddValueLabel(labels, l.value, l.text);
    for (Axis a : {Axis::Y, Axis::Y2}) {
        m_chart->SetAxisShownRange(a, axis.first, axis.top);
        m_chart->SetAxisDataRange(a, axis.min, axis.max);
        m_chart->SetAxisTickStep(a, axis.step);
        m_chart->SetAxisMinorStep(a, axis.step);
    }
    if (m_owner && Settings().grid)
        m_chart->SetAxisGridStep(Axis::Y, axis.step);
}

// An extreme that has shifted out of view keeps its place, because the range can only grow here.
// With a range of 10 to 20, a new 22 asks for 10 to 22, while a new 15 changes nothing.
void CHistStudyChart::WidenYAxis(const std::vector<std::vector<double>>& rows)
{
    const double oldMax = m_chart->AxisDataMax(Axis::Y), oldMin = m_chart->AxisDataMin(Axis::Y);
    double max = oldMax, min = oldMin;
    const double hole = Hole();
    for (const auto& row : rows)
        for (double v : row)
            if (v != hole && std::isfinite(v)) {
                max = std::max(max, v);
                min = std::min(min, v);
            }
    if (max > oldMax || min < oldMin)
        SetYAxisRange(max, min);
}

void CHistStudyChart::ScaleToFirstSeries(const std::vector<std::vector<double>>& rows)
{
    // The start values are crossed so that a first value between them replaces both. With no
    // defined value, max is still below min when SetYAxisRange gets them.
    double max = -1e8, min = 1e8;
    for (const auto& r : rows)
        if (!r.empty() && r[0] != Hole()) {
            max = std::max(max, r[0]);
            min = std::min(min, r[0]);
        }
    SetYAxisRange(max, min);
}

void CHistStudyChart::AppendWideningFirstSeries(int newCount, const RowValues& values)
{
    auto rows = AppendSeries(newCount, values);
    // Cut to series 1 so that the other series cannot stretch the axis.
    for (auto& r : rows)
        r.resize(1);
    WidenYAxis(rows);
    UpdateHeader();
}

// The order of the tests matters: without an owner m is kMarkerOff, so View is not reached. With
// 60 points displayed, a marker at 61 gives 0.
int CHistStudyChart::MarkerPointShown() const
{
    const int m = m_owner ? m_owner->CursorPoint() : chart2d::kMarkerOff;
    if (m == chart2d::kMarkerOff || m <= 0 || View().GetDisplayedCount() < m)
        return 0;
    return m;
}

// The format must take exactly one double. Off the points or on a hole the text is empty, so a
// header can append it untested.
QString CHistStudyChart::MarkerValue(int group, int series, const char* format) const
{
    const int m = MarkerPointShown();
    if (m == 0 || !m_chart)
        return {};
    const double v = m_chart->Y(group, series, m);
    if (v == m_chart->HoleValue(group) || !std::isfinite(v))
        return {};
    return QString::asprintf(format, v);
}

// Finds the pane by comparing chart pointers. The search starts at 1 because control 0 is the
// price pane's.
int CHistStudyChart::PaneIndex() const
{
    if (!m_owner || !m_chart)
        return -1;
    for (int pane = 1; pane <= CHistChartDrawManager::kMaxStudies; ++pane)
        if (m_owner->PaneControl(pane) == m_chart)
            return pane;
    return -1;
}

QString CHistStudyChart::Minimized() const
{
    // The pane's own state: headers are rewritten outside any fill too.
    const int pane = PaneIndex();
    // A study found in no pane falls back on the owner's own collapsed state.
    const bool collapsed = pane > 0 ? m_owner->IsPaneCollapsed(pane) : m_owner && m_owner->IsCollapsed();
    return collapsed ? QStringLiteral(" (Minimized)") : QString();
}

void CHistStudyChart::UpdateHeader()
{
    if (!m_chart || !m_owner)
        return;
    // GetHeaderText belongs to the derived pane; if it throws a standard exception, the old text
    // stays and the calling fill or append still completes.
    try {
        m_chart->SetHeaderColor(1, LabelColor());
        m_chart->SetHeaderText(1, GetHeaderText());
    } catch (const std::exception& e) {
        qCWarning(lcChartPanes) << "study header not updated:" << e.what();
    }
}

} // namespace halv::chart
