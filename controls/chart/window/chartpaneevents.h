#pragma once

// What the chart window decides on the panes' mouse and keys, without a
// widget: the bar nearest a click, where a data tip hangs, which pane-state
// items of the context menus are enabled, the deletion questions and the
// text that a key typed into a pane starts the symbol box with.

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace halv::chart {

class CChartPaneEvents {
public:
    static constexpr int kTipDistance = 9;      // a click within this many pixels hits a bar
    static constexpr int kNoDistance = 1000;    // what the search starts from
    static constexpr int kMarkerDistance = 5;   // the price pane's marker search by x and y

    struct PaneItems {
        bool maximize = false;
        bool restore = false;
        bool minimize = false;
        bool operator==(const PaneItems&) const = default;
    };

    // Pixels from p to the vertical segment between a and b.
    static int SegmentDistance(QPoint p, QPoint a, QPoint b);
    // The segment (point 1 on) nearest p, a later one only when strictly
    // nearer: {point, distance}, {0, kNoDistance} with no segment.
    static std::pair<int, int> NearestSegment(QPoint p, const std::vector<std::pair<QPoint, QPoint>>& segments);
    // The label anchor of a data tip at the point's pixel for a click at x.
    static int TipAnchor(QPoint pointPixel, int clickX, const QRect& plot);

    // Menu of a study pane.
    static PaneItems StudyPaneItems(int pane, bool minimized, int maximized);
    // Menu of the price pane; studies: the displayed study count.
    static PaneItems PricePaneItems(int studies, bool priceMinimized, int maximized);

    // The deletion questions. Bar data: the kind line by data kind (minute:
    // time and date; daily: date; weekly and monthly: the bar's date) and,
    // unless the bar is a hole, its four prices.
    static QString IntervalQuestion(int dataType, const QString& time, const QString& date,
                                    const std::optional<std::vector<double>>& prices);
    static QString TickQuestion(double price, std::int64_t volume, const QString& time, const QString& date);

    // The symbol box's first text for a key typed into a pane: letters and
    // digits (keypad digits too) upper case, else empty.
    static QString SymbolStart(const QString& typed);
};

} // namespace halv::chart
