/*
 * Carries out trendline requests on the chart control of the owner's pane 0, with series work
 * going to its overlay group. Bar counts and the scroll position come from the owner's draw
 * manager and view state instead. The control is fetched anew for each call; while there is none,
 * writers do nothing and readers return fixed fallbacks.
 */
#include "controls/chart/panes/trendchartsurface.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/view/chartviewstate.h"
#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv::chart {

using chart2d::Axis;

CChart2D* CTrendChartSurface::Chart() const
{
    return m_owner.PaneControl(0);
}

int CTrendChartSurface::FirstVisible() const
{
    // Adding the base turns a row index into a bar number that stays valid when rows leave the
    // front: index 20 with base 100 is bar 120.
    return m_owner.ViewState().GetFirstVisibleIndex() + FirstBar();
}

int CTrendChartSurface::FirstBar() const
{
    return m_owner.DrawManager().GetBarNumberBase();
}

int CTrendChartSurface::DisplayedCount() const
{
    // A view wider than the record is cut to it, 200 displayed of 150 bars giving 150, and a
    // negative bar count is taken as 0.
    return std::min(m_owner.ViewState().GetDisplayedCount(), std::max(0, BarCount()));
}

int CTrendChartSurface::BarCount() const
{
    return m_owner.DrawManager().GetBarCount();
}

double CTrendChartSurface::Hole() const
{
    return Chart() ? Chart()->HoleValue(kGroup) : chart2d::kDefaultHole;
}

int CTrendChartSurface::XMinimum() const
{
    return Chart() ? int(Chart()->AxisShownRange(Axis::X).first) : 1;
}

void CTrendChartSurface::PrepareSeries(int series)
{
    CChart2D* chart = Chart();
    if (!chart)
        return;
    // The count only grows here, so preparing a low series keeps the higher ones: of 6 series,
    // asking for 5 leaves 6 and asking for 7 makes 7.
    chart->SetSeriesCount(kGroup, std::max(series, chart->SeriesCount(kGroup)));
    chart->SetLinePattern(kGroup, series, chart2d::kPatternSolid);
    chart->SetSymbolShape(kGroup, series, 3);
    chart->SetSymbolColor(kGroup, series, QColor(192, 192, 192));
    chart->SetSymbolSize(kGroup, series, 3);
}

void CTrendChartSurface::SetStyle(int series, const QColor& color, int pattern, int width)
{
    if (CChart2D* chart = Chart()) {
        chart->SetLineColor(kGroup, series, color);
        chart->SetLinePattern(kGroup, series, pattern);
        chart->SetLineWidth(kGroup, series, width);
    }
}

void CTrendChartSurface::Load(int series, const std::vector<double>& y, bool withX)
{
    CChart2D* chart = Chart();
    if (!chart)
        return;
    // Point i, counted from 0, gets x = minimum + i, so with a minimum of 1 three values lie at 1,
    // 2 and 3.
    const int m = XMinimum();
    std::vector<double> x(y.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = m + double(i);
    if (withX)
        chart->LoadX(kGroup, 1, x);
    chart->SetPointCount(kGroup, series, int(y.size()));
    chart->LoadX(kGroup, series, x);
    chart->LoadY(kGroup, series, y);
}

int CTrendChartSurface::SymbolShape(int series) const
{
    return Chart() ? Chart()->SymbolShape(kGroup, series) : 1;
}

void CTrendChartSurface::SetSymbolShape(int series, int shape)
{
    if (CChart2D* chart = Chart())
        chart->SetSymbolShape(kGroup, series, shape);
}

bool CTrendChartSurface::PointToPixel(int series, int point, int& x, int& y) const
{
    return Chart() && Chart()->PointToPixel(kGroup, series, point, x, y);
}

void CTrendChartSurface::DataToPixel(double x, double y, int& px, int& py) const
{
    // Without a chart px and py keep the caller's values, so the caller has to initialise them.
    if (Chart())
        Chart()->DataToPixel(kGroup, x, y, px, py);
}

int CTrendChartSurface::LabelCount() const
{
    return Chart() ? Chart()->LabelCount() : 0;
}

int CTrendChartSurface::AddLabel(const QColor& background)
{
    CChart2D* chart = Chart();
    if (!chart)
        return 0;
    const int label = chart->AddLabel();
    // The label stays hidden until SetLabel has given it a text and a place.
    chart->SetLabelVisible(label, false);
    chart->SetLabelColors(label, background, Qt::black);
    return label;
}

void CTrendChartSurface::RemoveLabel(int index)
{
    if (CChart2D* chart = Chart())
        chart->RemoveLabel(index);
}

void CTrendChartSurface::SetLabel(int index, const QString& text, const QColor& color, int px, int py, bool visible)
{
    CChart2D* chart = Chart();
    if (!chart)
        return;
    chart->SetLabelText(index, text);
    // The background is read again on each update, so the label takes on a changed pane colour.
    chart->SetLabelColors(index, Background(), color);
    chart->AttachLabelToPixel(index, px, py);
    chart->SetLabelAnchor(index, chart2d::kAnchorSouthWest);
    chart->SetLabelVisible(index, visible);
}

QColor CTrendChartSurface::Background() const
{
    return Chart() ? Chart()->BackgroundColor() : QColor(Qt::white);
}

void CTrendChartSurface::Hold()
{
    // Each call needs a matching Release, which resumes the owner's drawing.
    m_owner.SuspendDrawing();
}

void CTrendChartSurface::Release()
{
    m_owner.ResumeDrawing();
}

} // namespace halv::chart
