#pragma once

// The panes' vertical layout: the price pane and the study panes stacked by
// the height fractions of the chart settings, the drag of the border between
// two panes with its automatic minimize and maximize, and the re-division
// when the displayed studies change. No widget: the window places its panes
// at Top/Height and feeds the panes' mouse in the stacked coordinate.

#include <vector>

namespace halv::chart {

class CChartSettings;

class CChartsResizer {
public:
    static constexpr int kMinPaneHeight = 16;
    static constexpr int kGrabTolerance = 3;
    // A pane at most this high after a drag counts as closed.
    static constexpr int kSmallPane = kMinPaneHeight + kGrabTolerance;
    static constexpr int kNoBoundary = 0;

    enum class Cursor { Arrow, Split };

    // settings: the fractions, minimized flags and maximized pane, kept and
    // written back as they change.
    explicit CChartsResizer(CChartSettings& settings);

    int PaneCount() const;
    // Places the panes in h pixels (0 at the top of the first pane).
    void Layout(int h);
    int Top(int pane) const;
    int Height(int pane) const;
    int Bottom() const { return m_tops.empty() ? 0 : m_tops.back(); }
    // A pane drawn as minimized: its flag without being maximized, or
    // another pane maximized.
    bool IsShownMinimized(int pane) const;
    bool AllButOneMinimized() const;

    // The drag, in the stacked coordinate (the pane's y plus its top).
    Cursor OnPaneMouseMove(int y);
    // True when a drag starts.
    bool OnPaneMouseDown(int y);
    // What ending a drag asks of the window: nothing (no drag), placing the
    // panes at Top/Height, or laying them out again (a state changed).
    enum class DragEnd { None, Place, Layout };
    DragEnd OnPaneMouseUp(int y);
    bool IsDragging() const { return m_dragging; }
    int DragY() const { return m_dragY; }
    int DragBoundary() const { return m_boundary; }

    // Ends a drag of the current boundary at y. True when a minimized or
    // maximized state changed, so the panes must be laid out again.
    bool ApplyBoundary(int y);
    bool ApplyBoundary(int boundary, int y);

    // The displayed studies became types: kept studies keep their share and
    // state, new ones get 1 / (count + 1), and all add up to 1 again.
    void ReassignFractions(const std::vector<int>& types);

private:
    double Fraction(int k) const;
    void SetMinimized(int pane, bool on);
    void SetMaximized(int pane);
    void SaveTop(int k);

    CChartSettings& m_settings;
    std::vector<int> m_tops; // panes 0 .. n, then the bottom of the last
    bool m_dragging = false;
    int m_boundary = kNoBoundary;
    int m_dragY = 0;
};

} // namespace halv::chart
