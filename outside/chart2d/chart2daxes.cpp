// The axes "x", "y" and "y2": the data and shown ranges, steps, grids, label
// formats and value labels.

#include "outside/chart2d/chart2d.h"
#include "outside/chart2d/chart2dparts.h"

#include <algorithm>
#include <cmath>

namespace halv {

using namespace chart2d;
using namespace chart2dparts;

// --- axes

void CChart2D::SetAxisDataRange(Axis a, double min, double max)
{
    AxisState& ax = axis(a);
    if (!GoodRange(min, max)) {
        // A refused pair changes neither the good range nor the remembered wanted ends.
        qCWarning(lcChart2D) << "axis data range" << min << "to" << max << "refused; the last one stays";
        return;
    }
    // The good and the wanted ends move together, so a later change of one end starts from the
    // range in force.
    ax.dataMin = ax.wantDataMin = min;
    ax.dataMax = ax.wantDataMax = max;
    ax.dataSet = true;
    changed();
}

// Remembers the wanted minimum even when it does not fit the wanted maximum yet, so a caller can
// move the two ends one after the other. From 0 to 10, a minimum of 20 is only remembered; a
// maximum of 30 then completes 20 to 30 and both apply.
void CChart2D::SetAxisDataMin(Axis a, double min)
{
    AxisState& ax = axis(a);
    ax.wantDataMin = min;
    if (GoodRange(ax.wantDataMin, ax.wantDataMax))
        SetAxisDataRange(a, ax.wantDataMin, ax.wantDataMax);
}

void CChart2D::SetAxisDataMax(Axis a, double max)
{
    AxisState& ax = axis(a);
    ax.wantDataMax = max;
    // Testing here first keeps a half-finished move from logging the refusal warning of
    // SetAxisDataRange.
    if (GoodRange(ax.wantDataMin, ax.wantDataMax))
        SetAxisDataRange(a, ax.wantDataMin, ax.wantDataMax);
}

void CChart2D::SetAxisShownRange(Axis a, double min, double max)
{
    AxisState& ax = axis(a);
    if (!GoodRange(min, max)) {
        qCWarning(lcChart2D) << "axis range" << min << "to" << max << "refused; the last one stays";
        return;
    }
    ax.shownMin = ax.wantShownMin = min;
    ax.shownMax = ax.wantShownMax = max;
    ax.shownSet = true;
    changed();
}

// Works like SetAxisDataMin on the shown range: an end that does not fit waits in wantShownMin
// while the old range stays drawn.
void CChart2D::SetAxisShownMin(Axis a, double min)
{
    AxisState& ax = axis(a);
    ax.wantShownMin = min;
    if (GoodRange(ax.wantShownMin, ax.wantShownMax))
        SetAxisShownRange(a, ax.wantShownMin, ax.wantShownMax);
}

// The counterpart for the upper end; whichever end completes a good range applies both. From 0 to
// 10, a maximum of -10 waits until a minimum of -20 makes it -20 to -10.
void CChart2D::SetAxisShownMax(Axis a, double max)
{
    AxisState& ax = axis(a);
    ax.wantShownMax = max;
    if (GoodRange(ax.wantShownMin, ax.wantShownMax))
        SetAxisShownRange(a, ax.wantShownMin, ax.wantShownMax);
}

double CChart2D::AxisDataMin(Axis a) const
{
    // Until a data range has been accepted, the answer is whatever AxisShownRange finds, which may
    // be the extent of the points.
    return axis(a).dataSet ? axis(a).dataMin : AxisShownRange(a).first;
}

double CChart2D::AxisDataMax(Axis a) const
{
    return axis(a).dataSet ? axis(a).dataMax : AxisShownRange(a).second;
}

std::pair<double, double> CChart2D::AxisShownRange(Axis a) const
{
    const AxisState& ax = axis(a);
    // An accepted shown range takes precedence, so later changes of the data range do not alter
    // what is drawn.
    if (ax.shownSet)
        return {ax.shownMin, ax.shownMax};
    if (ax.dataSet)
        return {ax.dataMin, ax.dataMax};
    // Scans the points again on each call, so the range follows the data; y and y2 both get the
    // extent of the y values of both groups.
    return DataExtent(a == Axis::X);
}

// The extent of every drawn, defined value of both groups.
std::pair<double, double> CChart2D::DataExtent(bool xAxis) const
{
    double lo = 0, hi = 0;
    bool any = false;
    for (int g = 1; g <= kGroupCount; ++g) {
        for (const Series& ser : group(g)->series) {
            const auto [begin, end] = ser.DrawnSpan();
            for (int i = begin; i < end; ++i) {
                // DrawnSpan is bounded by the size of y only, so the index is checked against x
                // separately.
                const double v = xAxis ? (size_t(i) < ser.x.size() ? ser.x[size_t(i)] : 0) : ser.y[size_t(i)];
                // For the x extent, a point with a hole in y is skipped too, so that points that
                // are not drawn do not widen the axis.
                if (IsHole(g, v) || (xAxis && IsHole(g, ser.y[size_t(i)])))
                    continue;
                // The first value sets both ends; starting from 0 would stretch values of 50 to 60
                // into a range of 0 to 60.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
        }
    }
    // Geometry::Scale divides by the width of the range, so it must not be zero even without data.
    if (!any)
        return {0, 1};
    // A single value gets one unit of room on each side for the same reason: 5 gives 4 to 6.
    if (lo == hi)
        return {lo - 1, hi + 1};
    return {lo, hi};
}

void CChart2D::SetAxisTickStep(Axis a, double step)
{
    // Zero is accepted; a negative, NaN or infinite step leaves the former one in place.
    if (std::isfinite(step) && step >= 0) {
        axis(a).tick = step;
        changed();
    }
}

void CChart2D::SetAxisMinorStep(Axis a, double step)
{
    if (std::isfinite(step) && step >= 0)
        axis(a).minor = step;
}

double CChart2D::AxisTickStep(Axis a) const
{
    return axis(a).tick;
}

void CChart2D::SetAxisGridStep(Axis a, double step)
{
    if (std::isfinite(step) && step >= 0) {
        axis(a).grid = step;
        changed();
    }
}

double CChart2D::AxisGridStep(Axis a) const
{
    return axis(a).grid;
}

void CChart2D::SetAxisGridStyle(Axis a, const LineStyle& style)
{
    axis(a).gridStyle = style;
    changed();
}

void CChart2D::SetAxisLabelFormat(Axis a, int format)
{
    axis(a).format = format;
    changed();
}

void CChart2D::SetAxisShown(Axis a, bool shown)
{
    axis(a).shown = shown;
    changed();
}

bool CChart2D::IsAxisShown(Axis a) const
{
    return axis(a).shown;
}

void CChart2D::SetAxisOrigin(Axis a, double origin)
{
    if (std::isfinite(origin)) {
        axis(a).origin = origin;
        // The flag tells an origin of 0 that was asked for from the 0 an axis starts with.
        axis(a).originSet = true;
        changed();
    }
}

void CChart2D::SetAxisLabelColor(Axis a, const QColor& color)
{
    axis(a).labelColor = color;
    changed();
}

void CChart2D::ClearValueLabels(Axis a)
{
    axis(a).values.clear();
    changed();
}

void CChart2D::AddValueLabel(Axis a, double value, const QString& text)
{
    // NaN or infinity has no position on the axis. Other values are appended in call order, and
    // equal ones are kept side by side.
    if (!std::isfinite(value))
        return;
    axis(a).values.emplace_back(value, text);
    changed();
}

// Returns a reference into the axis itself: adding or clearing labels can invalidate its elements,
// so copy what must outlive such a call.
const std::vector<std::pair<double, QString>>& CChart2D::ValueLabels(Axis a) const
{
    return axis(a).values;
}

} // namespace halv
