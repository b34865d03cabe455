// The chart groups' type and hole value, their series and the points the
// caller loads into them.

#include "outside/chart2d/chart2d.h"

#include <algorithm>
#include <cmath>

namespace halv {

using namespace chart2d;

// --- groups and data

void CChart2D::SetChartType(int g, int type)
{
    // The type numbers have gaps, so each one is tested by name; an unknown type leaves the
    // current one.
    if (Group* grp = group(g);
        grp && (type == kLines || type == kBars || type == kHistogram || type == kHloc || type == kCandles)) {
        grp->type = type;
        changed();
    }
}

int CChart2D::ChartType(int g) const
{
    const Group* grp = group(g);
    return grp ? grp->type : 0;
}

void CChart2D::SetHoleValue(int g, double hole)
{
    // Stored points are not rewritten: those filled with the former hole value become ordinary
    // values. Set the hole value before SetPointCount fills points with it.
    if (Group* grp = group(g); grp && std::isfinite(hole)) {
        grp->hole = hole;
        changed();
    }
}

double CChart2D::HoleValue(int g) const
{
    const Group* grp = group(g);
    return grp ? grp->hole : kDefaultHole;
}

bool CChart2D::IsHole(int g, double v) const
{
    // The comparison is exact, so a value that differs from the hole only by rounding counts as
    // data.
    return !std::isfinite(v) || v == HoleValue(g);
}

void CChart2D::SetSeriesCount(int g, int count)
{
    Group* grp = group(g);
    // At least one series remains in each group, which NearestPoint relies on when it takes the
    // first. Shrinking drops the last series together with their points.
    if (!grp || count < 1 || count > 4096)
        return;
    grp->series.resize(size_t(count));
    changed();
}

int CChart2D::SeriesCount(int g) const
{
    const Group* grp = group(g);
    return grp ? int(grp->series.size()) : 0;
}

void CChart2D::SetPointCount(int g, int s, int count)
{
    Series* ser = series(g, s);
    if (!ser || count < 0)
        return;
    // Added points are holes in both x and y, so they stay undrawn until both are set. Points up
    // to the new count keep their values, and x and y end up equally long.
    const double hole = HoleValue(g);
    ser->x.resize(size_t(count), hole);
    ser->y.resize(size_t(count), hole);
    changed();
}

int CChart2D::PointCount(int g, int s) const
{
    const Series* ser = series(g, s);
    return ser ? int(ser->y.size()) : 0;
}

void CChart2D::SetX(int g, int s, int point, double x)
{
    Series* ser = series(g, s);
    if (ser && point >= 1 && point <= int(ser->x.size())) {
        ser->x[size_t(point - 1)] = x;
        changed();
    }
}

void CChart2D::SetY(int g, int s, int point, double y)
{
    Series* ser = series(g, s);
    if (ser && point >= 1 && point <= int(ser->y.size())) {
        ser->y[size_t(point - 1)] = y;
        changed();
    }
}

double CChart2D::X(int g, int s, int point) const
{
    const Series* ser = series(g, s);
    // An index out of range and a stored hole give the same answer; PointCount tells them apart.
    return ser && point >= 1 && point <= int(ser->x.size()) ? ser->x[size_t(point - 1)] : HoleValue(g);
}

double CChart2D::Y(int g, int s, int point) const
{
    const Series* ser = series(g, s);
    return ser && point >= 1 && point <= int(ser->y.size()) ? ser->y[size_t(point - 1)] : HoleValue(g);
}

void CChart2D::LoadX(int g, int s, const std::vector<double>& x)
{
    Series* ser = series(g, s);
    if (!ser)
        return;
    // Growing through SetPointCount lengthens y as well, with holes. A shorter vector replaces
    // only the start: 3 values loaded into 10 points leave points 4 to 10 as they were.
    if (x.size() > ser->x.size())
        SetPointCount(g, s, int(x.size()));
    // The copy needs the room made above. The pointer is still good after it, because
    // SetPointCount resizes the vectors inside the series and not the list of series.
    std::copy(x.begin(), x.end(), ser->x.begin());
    changed();
}

void CChart2D::LoadY(int g, int s, const std::vector<double>& y)
{
    Series* ser = series(g, s);
    if (!ser)
        return;
    // Points added here have holes for x, so they are not drawn until LoadX or SetX gives them a
    // position.
    if (y.size() > ser->y.size())
        SetPointCount(g, s, int(y.size()));
    std::copy(y.begin(), y.end(), ser->y.begin());
    changed();
}

std::vector<double> CChart2D::ReadX(int g, int s) const
{
    const Series* ser = series(g, s);
    return ser ? ser->x : std::vector<double>();
}

std::vector<double> CChart2D::ReadY(int g, int s) const
{
    const Series* ser = series(g, s);
    return ser ? ser->y : std::vector<double>();
}

void CChart2D::SetSeriesFirstPoint(int g, int s, int first)
{
    // The position is not checked against the point count, so it may be set before the points are
    // loaded; DrawnSpan clamps it when it is used.
    if (Series* ser = series(g, s); ser && first >= 1) {
        ser->first = first;
        changed();
    }
}

void CChart2D::SetSeriesSkip(int g, int s, int skip)
{
    if (Series* ser = series(g, s); ser && skip >= 0) {
        ser->skip = skip;
        changed();
    }
}

void CChart2D::SetSeriesDrawnCount(int g, int s, int count)
{
    // A count of 0 draws nothing, while -1 draws up to the last point, however many are added
    // later.
    if (Series* ser = series(g, s); ser && count >= -1) {
        ser->drawn = count;
        changed();
    }
}

// Each series loses at most its own length. With firstKept 4, three points go and the old point 4
// becomes point 1, while a series of two points ends up empty. The first point, skip and drawn
// count stay as set and apply to the new numbering.
void CChart2D::ShiftPoints(int g, int firstKept)
{
    Group* grp = group(g);
    if (!grp || firstKept <= 1)
        return;
    for (Series& ser : grp->series) {
        const size_t drop = std::min(ser.y.size(), size_t(firstKept - 1));
        ser.x.erase(ser.x.begin(), ser.x.begin() + std::ptrdiff_t(std::min(drop, ser.x.size())));
        ser.y.erase(ser.y.begin(), ser.y.begin() + std::ptrdiff_t(drop));
    }
    changed();
}

} // namespace halv
