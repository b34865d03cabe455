/*
 * Owns the pane controls and view state that a draw manager works with, without a window. The
 * constructor creates all controls at one size before it makes itself the manager's owner. Setters
 * store state that the manager can read back through the owner interface.
 */
#include "controls/chart/panes/chartpanehost.h"

#include "controls/chart/panes/histstudyfactory.h"

#include "outside/chart2d/chart2d.h"

#include <algorithm>

namespace halv::chart {

CChartPaneHost::CChartPaneHost(const ChartPaneSettings& settings, QSize paneSize)
    : m_settings(settings), m_cursor(chart2d::kMarkerOff)
{
    for (int pane = 0; pane < kPanes; ++pane) {
        m_controls[size_t(pane)] = std::make_unique<CChart2D>();
        // Pane 0 is named 341, pane 3 is 344.
        m_controls[size_t(pane)]->setObjectName(QString::number(kPriceCtrlId + pane));
        m_controls[size_t(pane)]->resize(paneSize);
    }
    m_manager.SetOwner(this);
    m_manager.SetStudyFactory(MakeHistStudyChart);
}

// The draw manager and its study panes go before the controls they draw into.
CChartPaneHost::~CChartPaneHost() = default;

void CChartPaneHost::SetStudies(std::vector<int> types)
{
    // Types beyond the study pane limit are dropped from the end, so each remaining study has a
    // control.
    if (types.size() > size_t(CHistChartDrawManager::kMaxStudies))
        types.resize(size_t(CHistChartDrawManager::kMaxStudies));
    m_studies = std::move(types);
}

void CChartPaneHost::SetPaneMinimized(int pane, bool on)
{
    if (pane >= 0 && pane < kPanes)
        m_minimized[size_t(pane)] = on;
}

CChart2D* CChartPaneHost::PaneControl(int pane)
{
    return pane >= 0 && pane < kPanes ? m_controls[size_t(pane)].get() : nullptr;
}

int CChartPaneHost::PaneWidth() const
{
    return m_controls[0]->width();
}

int CChartPaneHost::StudyType(int study) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return study >= 0 && size_t(study) < m_studies.size() ? m_studies[size_t(study)] : -1;
}

bool CChartPaneHost::IsPaneMinimized(int pane) const
{
    return pane >= 0 && pane < kPanes && m_minimized[size_t(pane)];
}

void CChartPaneHost::SuspendDrawing()
{
    // Only the outermost hold switches batch mode; inner ones just count.
    if (m_suspended++ == 0)
        for (auto& control : m_controls)
            control->SetBatchUpdate(true);
}

void CChartPaneHost::ResumeDrawing()
{
    // A resume without a matching suspend is ignored, so the count can't go negative.
    if (m_suspended > 0 && --m_suspended == 0)
        for (auto& control : m_controls)
            control->SetBatchUpdate(false);
}

QImage CChartPaneHost::Grab() const
{
    return m_controls[0]->grab().toImage();
}

} // namespace halv::chart
