// Where the plot area lies and the conversions between data and pixels,
// down to the point nearest a pixel.

#include "outside/chart2d/chart2d.h"

#include <cmath>
#include <tuple>

namespace halv {

using namespace chart2d;

// --- geometry and conversions

CChart2D::Geometry CChart2D::GeometryFor(const QSize& size) const
{
    Geometry g;
    g.size = size;
    g.plot = QRect(QPoint(0, 0), size).marginsRemoved(m_margins);
    // Margins wider than the control leave a width below 1. With the default 58 and 23, a control
    // 60 pixels wide would get -21; one pixel keeps the scale positive and the division in
    // PixelToData possible.
    if (g.plot.width() < 1)
        g.plot.setWidth(1);
    if (g.plot.height() < 1)
        g.plot.setHeight(1);
    std::tie(g.x0, g.x1) = AxisShownRange(Axis::X);
    std::tie(g.y0, g.y1) = AxisShownRange(Axis::Y);
    // The scale is derived from the plot area and both ranges, so it has to come after them.
    g.Scale();
    return g;
}

// Writes x as soon as the point has a defined x, before testing the drawn span and y. A point that
// is only missing its y thus fails with y -1 but still reports its horizontal position; earlier
// failures leave both outputs untouched.
bool CChart2D::PointPixel(const Geometry& g, int grp, int s, int point, double& x, double& y) const
{
    const Series* ser = series(grp, s);
    if (!ser || point < 1 || point > int(ser->y.size()))
        return false;
    const double vx = size_t(point - 1) < ser->x.size() ? ser->x[size_t(point - 1)] : HoleValue(grp);
    if (IsHole(grp, vx))
        return false;
    x = g.PixelX(vx);
    const auto [begin, end] = ser->DrawnSpan();
    const double vy = ser->y[size_t(point - 1)];
    if (point - 1 < begin || point - 1 >= end || IsHole(grp, vy)) {
        y = -1;
        return false;
    }
    y = g.PixelY(vy);
    return true;
}

bool CChart2D::PointToPixel(int grp, int s, int point, int& x, int& y) const
{
    // These starting values are what the caller gets when PointPixel fails before writing
    // anything: x 0 and y -1.
    double px = 0, py = -1;
    const bool drawn = PointPixel(GeometryFor(size()), grp, s, point, px, py);
    x = int(std::lround(px));
    y = drawn ? int(std::lround(py)) : -1;
    return drawn;
}

int CChart2D::DataToPixel(int grp, double x, double y, int& px, int& py) const
{
    // The group only has to exist; both groups are mapped with the same x and y ranges. Data
    // outside the shown range still converts, to a pixel beyond the plot area.
    if (!group(grp) || !std::isfinite(x) || !std::isfinite(y))
        return kFailure;
    const Geometry g = GeometryFor(size());
    px = int(std::lround(g.PixelX(x)));
    py = int(std::lround(g.PixelY(y)));
    return kSuccess;
}

int CChart2D::PixelToData(int grp, int px, int py, double& x, double& y) const
{
    if (!group(grp))
        return kFailure;
    const Geometry g = GeometryFor(size());
    // The inverse of Geometry::PixelX. With the plot starting at 58, 200 pixels wide and showing 0
    // to 100, pixel 108 gives 50 * 100 / 200 = 25.
    x = g.x0 + (px - g.plot.left()) * (g.x1 - g.x0) / g.plot.width();
    // Pixels count downwards and values upwards, so this measures from the lower edge; the 1 is
    // there because QRect::bottom() is the last row inside the area.
    y = g.y0 + (g.plot.bottom() + 1 - py) * (g.y1 - g.y0) / g.plot.height();
    return kSuccess;
}

int CChart2D::NearestPoint(int grp, int px, int py, int mode, int& outSeries, int& outPoint, int& distance) const
{
    const Group* gr = group(grp);
    if (!gr || (mode != kSearchX && mode != kSearchXY))
        return kFailure;
    const Geometry g = GeometryFor(size());
    double best = -1;
    if (mode == kSearchX) {
        // Half a slot beyond either edge still counts, so the outer half of a bar on the first or
        // last x can be hit. A slot is one x unit wide: 200 pixels for 0 to 100 make it 2, which
        // allows 1 pixel.
        if (px < g.plot.left() - g.SlotWidth() / 2 || px > g.plot.right() + 1 + g.SlotWidth() / 2)
            return kFailure;
        const Series& ser = gr->series.front();
        for (size_t i = 0; i < ser.x.size(); ++i) {
            if (IsHole(grp, ser.x[i]))
                continue;
            const double d = std::abs(g.PixelX(ser.x[i]) - px);
            // A negative best means nothing has been found yet. The strict comparison keeps the
            // earlier point on a tie.
            if (best < 0 || d < best) {
                best = d;
                outSeries = 1;
                outPoint = int(i) + 1;
            }
        }
    } else {
        for (int s = 1; s <= int(gr->series.size()); ++s) {
            const Series& ser = gr->series[size_t(s - 1)];
            const auto [begin, end] = ser.DrawnSpan();
            for (int i = begin; i < end; ++i) {
                double x = 0, y = 0;
                // PointPixel also rejects holes in x or y, so only points with a real pixel
                // position compete.
                if (!PointPixel(g, grp, s, i + 1, x, y))
                    continue;
                const double d = std::hypot(x - px, y - py);
                if (best < 0 || d < best) {
                    best = d;
                    outSeries = s;
                    outPoint = i + 1;
                }
            }
        }
    }
    // Nothing was found, and the three outputs still hold what the caller put in them.
    if (best < 0)
        return kFailure;
    // The distance is never negative here, so adding a half and truncating rounds it: 2.6 gives 3.
    distance = int(best + 0.5);
    return kSuccess;
}

} // namespace halv
