// The trendline tools in the chart window: their styles, the deletion question,
// the price pane's clicks and moves handed to the placement.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/window/chartwindowconstants.h"
#include "outside/chart2d/chart2d.h"
#include "platform/dialogs.h"

#include <algorithm>

namespace halv::chart {

// Gives each kind's colour, width and extension twice: to the placement, which holds a style per
// kind, and to the kind's own list. Changing only one would leave the two out of step.
void CChartDlg::ApplyTrendlineStyles()
{
    for (int kind = 0; kind < CBaseTrend::kKinds; ++kind) {
        const QString kindName = QString::fromLatin1(kTrendlineKindNames[size_t(kind)]);
        // The key is the format with the kind's name put in, exactly as CChartSettings::Load
        // builds it. The fallback counts only when that key is absent from the map.
        const auto stored = [&](const char* format, int fallback) {
            return m_settings.trendlineValues.value(QString::fromLatin1(format).arg(kindName), fallback);
        };
        CTrendPlacement::KindStyle style;
        style.color = CChartSettings::ColorOf(stored(value::kTrendlineColor, 0));
        // A stored width of 0 or less is raised to 1.
        style.width = std::max(1, stored(value::kTrendlineWidth, 1));
        style.extendable = stored(value::kTrendlineExtendable, 1) != 0;
        m_placement.SetStyle(kind, style);
        CTrendList& list = m_trends.List(kind);
        list.SetColor(style.color);
        list.SetWidth(style.width);
        list.SetExtendable(style.extendable);
    }
    m_trendSurface.SetRetracementColor(m_placement.Style(CBaseTrend::FibonacciRetracements).color);
}

// Returns true only for Yes. The message box runs its own event loop, so the flash timer keeps
// firing while this method waits.
bool CChartDlg::ConfirmTrendlineDeletion(CBaseTrend& trend)
{
    // The line flashes while the question is open.
    const auto connection = connect(&m_flash, &QTimer::timeout, this, [this, &trend] {
        SuspendDrawing();
        trend.ToggleHighlight(m_trendSurface);
        ResumeDrawing();
    });
    m_flash.start();
    SetStatus(0, QString::fromLatin1(kConfirmDeleting));
    const int answer =
        Dialogs::messageBox(this, QString::fromLatin1(kDeleteFlashingQuestion), QString(), MB_YESNO);
    // The slot holds a reference to the trend, which the caller may delete after a Yes, so the
    // connection must be gone before this returns.
    m_flash.stop();
    disconnect(connection);
    return answer == IDYES;
}

// Returns the record's bar number under a pixel, or -1 with price 0 when the pixel cannot be
// converted or lies outside the plot. With base 0, first visible index 100, an axis starting at 1
// and dx 5.6, int(6.1) is 6 and the result is 0 + 100 + 6 - 1 = 105.
int CChartDlg::BarAt(int x, int y, double& price) const
{
    const CChart2D* chart = m_panes[0];
    double dx = 0, dy = 0;
    price = 0;
    if (chart->PixelToData(1, x, y, dx, dy) != chart2d::kSuccess || !chart->PlotRect().contains(x, y))
        return -1;
    price = dy;
    const int m = int(chart->AxisShownRange(chart2d::Axis::X).first);
    return m_manager.GetBarNumberBase() + m_view.GetFirstVisibleIndex() + int(dx + 0.5) - m;
}

void CChartDlg::OnPlacementClick(int x, int y)
{
    double price = 0;
    const int bar = BarAt(x, y, price);
    // Outside the plot or beyond the data: nothing, the prompt stays.
    if (bar < 0 && m_placement.State() != CTrendPlacement::kDelete)
        return;
    // In the delete state a click arrives here even with bar -1, so Click also gets the raw
    // pixels. An empty prompt leaves the status text as it was.
    const QString prompt = m_placement.Click(bar, price, x, y);
    if (!prompt.isEmpty())
        SetStatus(0, prompt);
}

void CChartDlg::OnPlacementMove(int x, int y)
{
    const CChart2D* chart = m_panes[0];
    double dx = 0, dy = 0;
    if (!m_placement.IsPlacing() || chart->PixelToData(1, x, y, dx, dy) != chart2d::kSuccess ||
        !chart->PlotRect().contains(x, y))
        return;
    // Unlike a click, a move hands over unrounded plot coordinates with the axis start, not a bar
    // number.
    m_placement.Move(dx, dy, int(chart->AxisShownRange(chart2d::Axis::X).first));
}

int CChartDlg::TrendlineSeriesCount() const
{
    return m_trends.NextSeries() - CTrendList::kFirstSeries;
}

void CChartDlg::RedrawTrendlines()
{
    m_trends.RedrawAll();
}

} // namespace halv::chart
