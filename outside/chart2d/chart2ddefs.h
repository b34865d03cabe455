#pragma once

// Numbers and small records of the 2D chart control that its callers pass:
// chart types, line patterns, symbol shapes, label anchors, axis names and
// the codes of its searches and conversions.

#include <QColor>
#include <QtGlobal>

namespace halv::chart2d {

// Chart types of a chart group.
inline constexpr int kLines = 1;
inline constexpr int kBars = 2;      // from the y axis origin, in the series colour
inline constexpr int kHistogram = 5; // from the y axis origin, in the plot area's bar colour
inline constexpr int kHloc = 7;      // series 1 high, 2 low, 3 open, 4 close
inline constexpr int kCandles = 8;   // the same series; bodies in the up and down colours

// Line patterns of series, grids and the marker.
inline constexpr int kPatternNone = 1;
inline constexpr int kPatternSolid = 2;
inline constexpr int kPatternLongDash = 3;
inline constexpr int kPatternDotted = 4;
inline constexpr int kPatternShortDash = 5;
inline constexpr int kPatternDashDot = 6;

// Symbol shapes drawn at every point of a series.
inline constexpr int kSymbolNone = 1;
inline constexpr int kSymbolDot = 2;
inline constexpr int kSymbolBox = 3; // the highlighted look

// Label anchors: where the label lies from the point it is attached to.
inline constexpr int kAnchorSouth = 1;
inline constexpr int kAnchorNorth = 2;
inline constexpr int kAnchorWest = 16;
inline constexpr int kAnchorEast = 32;
inline constexpr int kAnchorSouthWest = kAnchorSouth | kAnchorWest; // 17
inline constexpr int kAnchorNorthWest = kAnchorNorth | kAnchorWest; // 18
inline constexpr int kAnchorSouthEast = kAnchorSouth | kAnchorEast; // 33
inline constexpr int kAnchorNorthEast = kAnchorNorth | kAnchorEast; // 34

// Axes.
enum class Axis { X, Y, Y2 };

// Label format of an axis' own numbers (when it has no value labels).
inline constexpr int kFormatGeneral = 0;
inline constexpr int kFormatTwoDecimals = 4;

// Nearest-point search modes.
inline constexpr int kSearchX = 1;
inline constexpr int kSearchXY = 3;

// Result of a search or conversion that found what it looked for.
inline constexpr int kSuccess = -100;
inline constexpr int kFailure = -1;

// The marker position of a marker that is off the chart.
inline constexpr int kMarkerOff = -1000000;

// Hole value of new chart data: a point holding it is not drawn.
inline constexpr double kDefaultHole = 1.0e308;

// Mouse buttons as the mouse signals pass them.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonRight = 2;
inline constexpr int kButtonMiddle = 4;

// Line and symbol look of one series.
struct SeriesStyle {
    QColor lineColor = Qt::black;
    int lineWidth = 1;
    int linePattern = kPatternSolid;
    int symbolShape = kSymbolNone;
    QColor symbolColor = Qt::black;
    int symbolSize = 3;
};

// Look of grid lines and of the marker.
struct LineStyle {
    int pattern = kPatternSolid;
    QColor color = QColor(192, 192, 192);
    int width = 1;
};

} // namespace halv::chart2d
