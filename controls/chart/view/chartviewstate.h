#pragma once

// The chart window's view of its data: the zoom level and the points it
// shows, the horizontal scroll bar's range, page and position, the first
// and last visible bar, and the bar width and x-label step the panes scale
// by. No widget: the window shows what this says and passes its scroll bar
// notifications here.

#include <array>
#include <optional>

namespace halv::chart {

class CChartViewState {
public:
    static constexpr int kZoomLevels = 11;
    static constexpr int kDefaultZoomLevel = 3;
    static constexpr std::array<int, kZoomLevels> kDisplayedPoints = {30,  60,   90,   120,  240,  480,
                                                                      960, 1920, 3840, 7680, 15360};
    // Width the bar width formula keeps for axes and margins.
    static constexpr int kAxisAllowance = 81;

    // The scroll bar's notification codes.
    enum ScrollCode {
        LineLeft = 0,
        LineRight = 1,
        PageLeft = 2,
        PageRight = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
        LeftEnd = 6,
        RightEnd = 7,
        EndScroll = 8,
    };

    // The scroll bar: positions min .. max, page positions visible; the
    // position never passes Limit().
    struct Scroll {
        int min = 0;
        int max = 0;
        int page = 0;
        int position = 0;
        int Limit() const;
    };

    // A level outside 0..10 is taken as the default.
    explicit CChartViewState(int zoomLevel = kDefaultZoomLevel);

    static int DisplayedPointsOf(int zoomLevel);

    int GetZoomLevel() const { return m_zoom; }
    // The settings' level: displayed count and page follow.
    void SetZoomLevel(int level);
    int GetDisplayedCount() const { return m_displayed; }
    void SetDisplayedCount(int count) { m_displayed = count; }
    int GetFirstVisibleIndex() const { return m_first; }
    void SetFirstVisibleIndex(int index) { m_first = index; }
    int GetLastVisibleIndex() const { return m_last; }
    void SetLastVisibleIndex(int index) { m_last = index; }

    const Scroll& GetScroll() const { return m_scroll; }
    // Sets range, page and position as the scroll bar would keep them.
    void SetScroll(int min, int max, int page, int position);
    // Start: range 0 to the displayed count, position 0.
    void Initialise();
    // The first completed request: range 0 to rows, the newest bars shown.
    void OnFirstCompletion(int rows);

    // Zoom commands; each returns the scroll position to redraw at, or
    // nullopt when nothing changed. barCount: bars of the current data.
    std::optional<int> ZoomIn(int barCount);
    std::optional<int> ZoomOut();
    bool IsZoomInEnabled() const { return m_zoom > 0; }
    bool IsZoomOutEnabled(int barCount) const { return m_zoom < kZoomLevels - 1 && m_displayed < barCount; }

    // A scroll bar notification: the new position to redraw at, or nullopt
    // when nothing happens. trackPosition is the thumb's for ThumbTrack and
    // ThumbPosition.
    std::optional<int> OnHorizontalScroll(int code, int trackPosition);

    // Pixel width of one bar slot for n displayed bars in a plot width bars
    // wide (at least 1).
    static double GetBarWidth(int n, int plotWidth);
    // The x-axis label step and label count for the displayed count.
    void GetXAxisTickStep(int& step, int& count) const;
    // Width of a candle body for the displayed count.
    int GetCandleWidth(int plotWidth) const;

private:
    int m_zoom = kDefaultZoomLevel;
    int m_displayed = kDisplayedPoints[kDefaultZoomLevel];
    int m_first = 0;
    int m_last = 0;
    Scroll m_scroll;
};

} // namespace halv::chart
