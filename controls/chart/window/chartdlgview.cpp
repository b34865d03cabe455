// The chart window's view: zoom and the horizontal scroll bar.

#include "controls/chart/window/chartdlg.h"

#include "controls/chart/window/chartwindowconstants.h"

#include <QAction>
#include <QScrollBar>

#include <algorithm>

namespace halv::chart {

// --- view, zoom and scroll

void CChartDlg::SyncScrollBar()
{
    // The view can change before the scroll bar exists.
    if (!m_scrollBar)
        return;
    const auto& scroll = m_view.GetScroll();
    // Setting range and value would otherwise emit valueChanged, as if the user had scrolled.
    const QSignalBlocker block(m_scrollBar);
    // The range goes first because setValue clamps to it. The upper end is Limit(), not
    // scroll.max.
    m_scrollBar->setRange(scroll.min, scroll.Limit());
    m_scrollBar->setPageStep(std::max(1, scroll.page));
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setValue(scroll.position);
}

void CChartDlg::UpdateZoomButtons()
{
    Command(ID_ZOOM_IN)->setEnabled(m_view.IsZoomInEnabled());
    Command(ID_ZOOM_OUT)->setEnabled(m_view.IsZoomOutEnabled(m_manager.GetBarCount()));
}

void CChartDlg::OnZoom(bool in)
{
    // No position means the zoom level did not change, so nothing is redrawn.
    const auto position = in ? m_view.ZoomIn(m_manager.GetBarCount()) : m_view.ZoomOut();
    if (!position)
        return;
    SyncScrollBar();
    m_manager.RedrawAll(*position);
    // Synced again so that the bar shows the scroll state as it stands after the redraw.
    SyncScrollBar();
    UpdateZoomButtons();
    if (m_manager.GetBarCount() > 0 && !m_link.IsStale() && m_placement.State() == CTrendPlacement::kIdle)
        SetStatus(0, QString::fromLatin1(kAvailable).arg(m_manager.GetBarCount()).arg(m_view.GetDisplayedCount()));
}

void CChartDlg::OnScroll(int position)
{
    // A refused position returns nothing, and the panes stay as drawn.
    const auto next = m_view.OnHorizontalScroll(CChartViewState::ThumbTrack, position);
    if (!next)
        return;
    m_manager.RedrawAll(*next);
    SyncScrollBar();
}

} // namespace halv::chart
