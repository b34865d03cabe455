#pragma once

// A chart's panes without the chart window: the view state, settings, draw
// manager and pane controls that tools and tests draw with. The controls are
// never shown; Grab paints the price pane as it would be on screen.

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/chartpanesettings.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/view/chartviewstate.h"

#include <QImage>
#include <QSize>

#include <array>
#include <memory>
#include <vector>

namespace halv::chart {

class CChartPaneHost : public CChartPaneOwner {
public:
    static constexpr int kPanes = 1 + CHistChartDrawManager::kMaxStudies;

    explicit CChartPaneHost(const ChartPaneSettings& settings = {}, QSize paneSize = QSize(1200, 700));
    ~CChartPaneHost() override;

    ChartPaneSettings& EditSettings() { return m_settings; }
    // The study types shown, in display order (at most ten).
    void SetStudies(std::vector<int> types);
    void SetPaneMinimized(int pane, bool on);
    void SetMaximizedPane(int pane) { m_maximized = pane; }
    void SetIntervalMinutes(int minutes) { m_intervalMinutes = minutes; }
    bool IsScrollBarShown() const { return m_scrollBarShown; }
    int SuspendDepth() const { return m_suspended; }
    // The price pane as painted at its size.
    QImage Grab() const;

    CChartViewState& ViewState() override { return m_view; }
    const ChartPaneSettings& Settings() const override { return m_settings; }
    CHistChartDrawManager& DrawManager() override { return m_manager; }
    CChart2D* PaneControl(int pane) override;
    int PaneWidth() const override;
    int DisplayedStudyCount() const override { return int(m_studies.size()); }
    int StudyType(int study) const override;
    int CursorPoint() const override { return m_cursor; }
    void SetCursorPoint(int point) override { m_cursor = point; }
    bool IsRescale() const override { return m_rescale; }
    void SetRescale(bool on) override { m_rescale = on; }
    bool IsCollapsed() const override { return m_collapsed; }
    void SetCollapsed(bool on) override { m_collapsed = on; }
    bool IsPaneMinimized(int pane) const override;
    int MaximizedPane() const override { return m_maximized; }
    int IntervalMinutes() const override { return m_intervalMinutes; }
    void SuspendDrawing() override;
    void ResumeDrawing() override;
    void ShowScrollBar(bool shown) override { m_scrollBarShown = shown; }

private:
    ChartPaneSettings m_settings;
    CChartViewState m_view;
    std::array<std::unique_ptr<CChart2D>, kPanes> m_controls;
    CHistChartDrawManager m_manager;
    std::vector<int> m_studies;
    std::array<bool, kPanes> m_minimized{};
    int m_maximized = kNoMaximizedPane;
    int m_intervalMinutes = 1;
    int m_cursor;
    bool m_rescale = false;
    bool m_collapsed = false;
    bool m_scrollBarShown = false;
    int m_suspended = 0;
};

} // namespace halv::chart
