#pragma once

// What the panes and the draw manager need of the chart window: its view
// state, settings, pane controls, marker and drawing holds. The window
// implements it; CChartPaneHost is a windowless one for tools and tests.

namespace halv {
class CChart2D;
}

namespace halv::chart {

class CChartViewState;
class CHistChartDrawManager;
struct ChartPaneSettings;

class CChartPaneOwner {
public:
    static constexpr int kPriceCtrlId = 341; // study pane i: kPriceCtrlId + 1 + i
    static constexpr int kNoMaximizedPane = 999;

    virtual ~CChartPaneOwner() = default;

    virtual CChartViewState& ViewState() = 0;
    virtual const ChartPaneSettings& Settings() const = 0;
    virtual CHistChartDrawManager& DrawManager() = 0;
    // Pane 0 is the price pane, 1 .. 10 the study panes in display order.
    virtual CChart2D* PaneControl(int pane) = 0;
    // Width of the panes' plot as laid out, for the bar width.
    virtual int PaneWidth() const = 0;

    // "Number of displayed study charts" and the study type of each.
    virtual int DisplayedStudyCount() const = 0;
    virtual int StudyType(int study) const = 0;

    // The point under the price-bar marker (chart2d::kMarkerOff: none).
    virtual int CursorPoint() const = 0;
    virtual void SetCursorPoint(int point) = 0;
    // Set when the y scales must be computed again under a fixed scale.
    virtual bool IsRescale() const = 0;
    virtual void SetRescale(bool on) = 0;
    // The pane being filled is shown minimized.
    virtual bool IsCollapsed() const = 0;
    virtual void SetCollapsed(bool on) = 0;
    virtual bool IsPaneMinimized(int pane) const = 0;
    virtual int MaximizedPane() const = 0;
    // The pane is drawn minimized: minimized and not maximized, or another
    // pane is maximized.
    bool IsPaneCollapsed(int pane) const
    {
        const int m = MaximizedPane();
        return m == kNoMaximizedPane ? IsPaneMinimized(pane) : m != pane;
    }
    // Minutes per bar of minute data.
    virtual int IntervalMinutes() const { return 1; }

    // Repaint holds; they nest.
    virtual void SuspendDrawing() = 0;
    virtual void ResumeDrawing() = 0;
    virtual void ShowScrollBar(bool shown) = 0;
    // Trendlines use the overlay series after the first three.
    virtual int TrendlineSeriesCount() const { return 0; }
    virtual void RedrawTrendlines() {}
};

} // namespace halv::chart
