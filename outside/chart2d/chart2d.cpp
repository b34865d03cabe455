#include "outside/chart2d/chart2d.h"
#include "platform/logcategory.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Quiet unless switched on, e.g. QT_LOGGING_RULES="halv.*=true".
HALV_LOG_CATEGORY(lcChart2D, "outside.chart2d")

namespace halv {

using namespace chart2d;

namespace {

bool GoodRange(double min, double max)
{
    return std::isfinite(min) && std::isfinite(max) && min < max;
}

Qt::PenStyle PenStyleOf(int pattern)
{
    switch (pattern) {
    case kPatternNone: return Qt::NoPen;
    case kPatternLongDash: return Qt::DashLine;
    case kPatternDotted: return Qt::DotLine;
    case kPatternShortDash: return Qt::CustomDashLine;
    case kPatternDashDot: return Qt::DashDotLine;
    default: return Qt::SolidLine;
    }
}

QPen PenOf(const QColor& color, int width, int pattern)
{
    // One-pixel lines are cosmetic: the rasteriser's fast path draws them.
    QPen pen(color, width > 1 ? width : 0, PenStyleOf(pattern), Qt::FlatCap, Qt::MiterJoin);
    if (pattern == kPatternShortDash)
        pen.setDashPattern({3, 3});
    return pen;
}

// The multiples of step inside [min, max], at most limit of them; none when
// they would come closer than two pixels.
std::vector<double> StepsIn(double min, double max, double step, int pixels)
{
    std::vector<double> out;
    if (!(step > 0) || !GoodRange(min, max) || (max - min) / step > pixels / 2.0)
        return out;
    const double eps = step * 1e-9;
    for (double v = std::ceil((min - eps) / step) * step; v <= max + eps; v += step)
        out.push_back(std::abs(v) < eps ? 0.0 : v);
    return out;
}

// Rounds a pixel position half up; much cheaper than the library's rounding
// in the loops over every point.
inline int Pixel(double v)
{
    constexpr double kOffset = 1 << 24;
    return int(std::clamp(v, -1.0e7, 1.0e7) + kOffset + 0.5) - (1 << 24);
}

QString NumberText(double v, int format)
{
    if (format == kFormatTwoDecimals)
        return QString::number(v, 'f', 2);
    return QString::number(v, 'g', 6);
}

} // namespace

std::pair<int, int> CChart2D::Series::DrawnSpan() const
{
    const int size = int(y.size());
    const int begin = std::clamp(first - 1 + skip, 0, size);
    const int end = drawn < 0 ? size : std::clamp(begin + drawn, begin, size);
    return {begin, end};
}

CChart2D::CChart2D(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    axis(Axis::Y2).shown = false;
}

CChart2D::~CChart2D() = default;

CChart2D::Group* CChart2D::group(int g)
{
    return g >= 1 && g <= kGroupCount ? &m_groups[g - 1] : nullptr;
}

const CChart2D::Group* CChart2D::group(int g) const
{
    return g >= 1 && g <= kGroupCount ? &m_groups[g - 1] : nullptr;
}

CChart2D::Series* CChart2D::series(int g, int s)
{
    Group* grp = group(g);
    if (grp && s >= 1 && s <= int(grp->series.size()))
        return &grp->series[size_t(s - 1)];
    qCWarning(lcChart2D) << "no series" << s << "in chart group" << g << "; change ignored";
    return nullptr;
}

const CChart2D::Series* CChart2D::series(int g, int s) const
{
    const Group* grp = group(g);
    return grp && s >= 1 && s <= int(grp->series.size()) ? &grp->series[size_t(s - 1)] : nullptr;
}

CChart2D::Label* CChart2D::label(int index)
{
    return index >= 1 && index <= int(m_labels.size()) ? &m_labels[size_t(index - 1)] : nullptr;
}

const CChart2D::Label* CChart2D::label(int index) const
{
    return index >= 1 && index <= int(m_labels.size()) ? &m_labels[size_t(index - 1)] : nullptr;
}

void CChart2D::changed()
{
    if (!m_batch)
        update();
}

void CChart2D::SetBatchUpdate(bool on)
{
    if (m_batch == on)
        return;
    m_batch = on;
    if (!on)
        update();
}

// --- groups and data

void CChart2D::SetChartType(int g, int type)
{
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
    return !std::isfinite(v) || v == HoleValue(g);
}

void CChart2D::SetSeriesCount(int g, int count)
{
    Group* grp = group(g);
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
    if (x.size() > ser->x.size())
        SetPointCount(g, s, int(x.size()));
    std::copy(x.begin(), x.end(), ser->x.begin());
    changed();
}

void CChart2D::LoadY(int g, int s, const std::vector<double>& y)
{
    Series* ser = series(g, s);
    if (!ser)
        return;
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
    if (Series* ser = series(g, s); ser && count >= -1) {
        ser->drawn = count;
        changed();
    }
}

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

// --- looks

void CChart2D::SetSeriesStyle(int g, int s, const SeriesStyle& style)
{
    if (Series* ser = series(g, s)) {
        ser->style = style;
        changed();
    }
}

SeriesStyle CChart2D::SeriesStyleOf(int g, int s) const
{
    const Series* ser = series(g, s);
    return ser ? ser->style : SeriesStyle();
}

void CChart2D::SetLineColor(int g, int s, const QColor& color)
{
    if (Series* ser = series(g, s)) {
        ser->style.lineColor = color;
        changed();
    }
}

void CChart2D::SetLineWidth(int g, int s, int width)
{
    if (Series* ser = series(g, s); ser && width >= 1) {
        ser->style.lineWidth = width;
        changed();
    }
}

void CChart2D::SetLinePattern(int g, int s, int pattern)
{
    if (Series* ser = series(g, s)) {
        ser->style.linePattern = pattern;
        changed();
    }
}

void CChart2D::SetSymbolShape(int g, int s, int shape)
{
    if (Series* ser = series(g, s)) {
        ser->style.symbolShape = shape;
        changed();
    }
}

int CChart2D::SymbolShape(int g, int s) const
{
    const Series* ser = series(g, s);
    return ser ? ser->style.symbolShape : 0;
}

void CChart2D::SetSymbolColor(int g, int s, const QColor& color)
{
    if (Series* ser = series(g, s)) {
        ser->style.symbolColor = color;
        changed();
    }
}

void CChart2D::SetSymbolSize(int g, int s, int size)
{
    if (Series* ser = series(g, s); ser && size >= 0) {
        ser->style.symbolSize = size;
        changed();
    }
}

void CChart2D::SetCandleColors(const QColor& up, const QColor& down)
{
    m_up = up;
    m_down = down;
    changed();
}

// --- axes

void CChart2D::SetAxisDataRange(Axis a, double min, double max)
{
    AxisState& ax = axis(a);
    if (!GoodRange(min, max)) {
        qCWarning(lcChart2D) << "axis data range" << min << "to" << max << "refused; the last one stays";
        return;
    }
    ax.dataMin = ax.wantDataMin = min;
    ax.dataMax = ax.wantDataMax = max;
    ax.dataSet = true;
    changed();
}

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

void CChart2D::SetAxisShownMin(Axis a, double min)
{
    AxisState& ax = axis(a);
    ax.wantShownMin = min;
    if (GoodRange(ax.wantShownMin, ax.wantShownMax))
        SetAxisShownRange(a, ax.wantShownMin, ax.wantShownMax);
}

void CChart2D::SetAxisShownMax(Axis a, double max)
{
    AxisState& ax = axis(a);
    ax.wantShownMax = max;
    if (GoodRange(ax.wantShownMin, ax.wantShownMax))
        SetAxisShownRange(a, ax.wantShownMin, ax.wantShownMax);
}

double CChart2D::AxisDataMin(Axis a) const
{
    return axis(a).dataSet ? axis(a).dataMin : AxisShownRange(a).first;
}

double CChart2D::AxisDataMax(Axis a) const
{
    return axis(a).dataSet ? axis(a).dataMax : AxisShownRange(a).second;
}

std::pair<double, double> CChart2D::AxisShownRange(Axis a) const
{
    const AxisState& ax = axis(a);
    if (ax.shownSet)
        return {ax.shownMin, ax.shownMax};
    if (ax.dataSet)
        return {ax.dataMin, ax.dataMax};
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
                const double v = xAxis ? (size_t(i) < ser.x.size() ? ser.x[size_t(i)] : 0) : ser.y[size_t(i)];
                if (IsHole(g, v) || (xAxis && IsHole(g, ser.y[size_t(i)])))
                    continue;
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
        }
    }
    if (!any)
        return {0, 1};
    if (lo == hi)
        return {lo - 1, hi + 1};
    return {lo, hi};
}

void CChart2D::SetAxisTickStep(Axis a, double step)
{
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
    if (!std::isfinite(value))
        return;
    axis(a).values.emplace_back(value, text);
    changed();
}

const std::vector<std::pair<double, QString>>& CChart2D::ValueLabels(Axis a) const
{
    return axis(a).values;
}

// --- plot area, header, marker

void CChart2D::SetBackgroundColor(const QColor& color)
{
    m_background = color;
    changed();
}

void CChart2D::SetForegroundColor(const QColor& color)
{
    m_foreground = color;
    changed();
}

void CChart2D::SetMargins(int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return;
    m_margins = QMargins(left, top, right, bottom);
    changed();
}

QRect CChart2D::PlotRect() const
{
    return GeometryFor(size()).plot;
}

void CChart2D::SetBarSpacing(int percent)
{
    if (percent >= 0 && percent < 100) {
        m_barSpacing = percent;
        changed();
    }
}

void CChart2D::SetBarColor(const QColor& color)
{
    m_barColor = color;
    changed();
}

void CChart2D::SetHeaderText(int line, const QString& text)
{
    if (line < 1 || line > 16)
        return;
    if (int(m_header.size()) < line)
        m_header.resize(size_t(line), {QString(), m_foreground});
    m_header[size_t(line - 1)].first = text;
    changed();
}

QString CChart2D::HeaderText(int line) const
{
    return line >= 1 && line <= int(m_header.size()) ? m_header[size_t(line - 1)].first : QString();
}

void CChart2D::SetHeaderColor(int line, const QColor& color)
{
    if (line < 1 || line > 16)
        return;
    if (int(m_header.size()) < line)
        m_header.resize(size_t(line), {QString(), m_foreground});
    m_header[size_t(line - 1)].second = color;
    changed();
}

void CChart2D::SetHeaderShown(bool shown)
{
    m_headerShown = shown;
    changed();
}

void CChart2D::ClearHeader()
{
    m_header.clear();
    changed();
}

void CChart2D::SetMarkerPoint(int x)
{
    if (m_marker != x) {
        m_marker = x;
        changed();
    }
}

void CChart2D::SetMarkerStyle(const LineStyle& style)
{
    m_markerStyle = style;
    changed();
}

void CChart2D::SetMarkerShown(bool shown)
{
    m_markerShown = shown;
    changed();
}

// --- labels

int CChart2D::AddLabel()
{
    m_labels.emplace_back();
    m_labels.back().background = m_background;
    m_labels.back().color = m_foreground;
    changed();
    return int(m_labels.size());
}

void CChart2D::RemoveLabel(int index)
{
    if (label(index)) {
        m_labels.erase(m_labels.begin() + (index - 1));
        changed();
    }
}

void CChart2D::SetLabelText(int index, const QString& text)
{
    if (Label* l = label(index)) {
        l->text = text;
        changed();
    }
}

QString CChart2D::LabelText(int index) const
{
    const Label* l = label(index);
    return l ? l->text : QString();
}

void CChart2D::SetLabelColors(int index, const QColor& background, const QColor& text)
{
    if (Label* l = label(index)) {
        l->background = background;
        l->color = text;
        changed();
    }
}

void CChart2D::SetLabelVisible(int index, bool visible)
{
    if (Label* l = label(index)) {
        l->visible = visible;
        changed();
    }
}

bool CChart2D::IsLabelVisible(int index) const
{
    const Label* l = label(index);
    return l && l->visible;
}

void CChart2D::AttachLabelToPixel(int index, int x, int y)
{
    if (Label* l = label(index)) {
        l->attach = Label::Attach::Pixel;
        l->x = x;
        l->y = y;
        changed();
    }
}

void CChart2D::AttachLabelToData(int index, int g, double x, double y)
{
    if (Label* l = label(index); l && group(g)) {
        l->attach = Label::Attach::Data;
        l->group = g;
        l->x = x;
        l->y = y;
        changed();
    }
}

void CChart2D::AttachLabelToPoint(int index, int g, int s, int point)
{
    if (Label* l = label(index); l && group(g)) {
        l->attach = Label::Attach::Point;
        l->group = g;
        l->series = s;
        l->point = point;
        changed();
    }
}

void CChart2D::SetLabelAnchor(int index, int anchor)
{
    if (Label* l = label(index)) {
        l->anchor = anchor;
        changed();
    }
}

QRect CChart2D::LabelRect(int index) const
{
    const Label* l = label(index);
    return l && l->visible ? LabelRectFor(GeometryFor(size()), *l) : QRect();
}

QRect CChart2D::LabelRectFor(const Geometry& g, const Label& l) const
{
    double px = l.x, py = l.y;
    if (l.attach == Label::Attach::Data) {
        if (IsHole(l.group, l.x) || IsHole(l.group, l.y))
            return {};
        px = g.PixelX(l.x);
        py = g.PixelY(l.y);
    } else if (l.attach == Label::Attach::Point && !PointPixel(g, l.group, l.series, l.point, px, py)) {
        return {};
    }
    const QFontMetrics fm(font());
    QRect r = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, l.text).adjusted(-3, -2, 3, 2);
    r.moveTopLeft(QPoint(0, 0));
    const int gap = 6;
    const int x = int(std::lround(px)), y = int(std::lround(py));
    if (l.anchor & kAnchorEast)
        r.moveLeft(x + gap);
    else if (l.anchor & kAnchorWest)
        r.moveRight(x - gap);
    else
        r.moveLeft(x - r.width() / 2);
    if (l.anchor & kAnchorNorth)
        r.moveBottom(y - gap);
    else if (l.anchor & kAnchorSouth)
        r.moveTop(y + gap);
    else
        r.moveTop(y - r.height() / 2);
    return r;
}

// --- geometry and conversions

CChart2D::Geometry CChart2D::GeometryFor(const QSize& size) const
{
    Geometry g;
    g.size = size;
    g.plot = QRect(QPoint(0, 0), size).marginsRemoved(m_margins);
    if (g.plot.width() < 1)
        g.plot.setWidth(1);
    if (g.plot.height() < 1)
        g.plot.setHeight(1);
    std::tie(g.x0, g.x1) = AxisShownRange(Axis::X);
    std::tie(g.y0, g.y1) = AxisShownRange(Axis::Y);
    g.Scale();
    return g;
}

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
    double px = 0, py = -1;
    const bool drawn = PointPixel(GeometryFor(size()), grp, s, point, px, py);
    x = int(std::lround(px));
    y = drawn ? int(std::lround(py)) : -1;
    return drawn;
}

int CChart2D::DataToPixel(int grp, double x, double y, int& px, int& py) const
{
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
    x = g.x0 + (px - g.plot.left()) * (g.x1 - g.x0) / g.plot.width();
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
        if (px < g.plot.left() - g.SlotWidth() / 2 || px > g.plot.right() + 1 + g.SlotWidth() / 2)
            return kFailure;
        const Series& ser = gr->series.front();
        for (size_t i = 0; i < ser.x.size(); ++i) {
            if (IsHole(grp, ser.x[i]))
                continue;
            const double d = std::abs(g.PixelX(ser.x[i]) - px);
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
    if (best < 0)
        return kFailure;
    distance = int(best + 0.5);
    return kSuccess;
}

// --- painting

void CChart2D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p, size(), false);
}

void CChart2D::Render(QPainter& painter, const QRect& target) const
{
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), target.size()), Qt::IntersectClip);
    Paint(painter, target.size(), true);
    painter.restore();
}

void CChart2D::Paint(QPainter& p, const QSize& size, bool print) const
{
    const Geometry g = GeometryFor(size);
    p.setFont(font());
    p.fillRect(QRect(QPoint(0, 0), size), print ? QColor(Qt::white) : m_background);
    if (m_headerShown) {
        const QFontMetrics fm(font());
        int y = 2;
        for (const auto& [text, color] : m_header) {
            if (!text.isEmpty()) {
                p.setPen(color);
                p.drawText(QRect(g.plot.left(), y, std::max(1, size.width() - g.plot.left() - 2), fm.height()),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(text, Qt::ElideRight, size.width() - g.plot.left() - 2));
            }
            y += fm.height();
        }
    }
    p.save();
    p.setClipRect(g.plot.adjusted(0, 0, 1, 1));
    PaintGrid(p, g);
    for (int grp = 1; grp <= kGroupCount; ++grp)
        PaintGroup(p, g, grp);
    if (m_markerShown && m_marker != kMarkerOff) {
        const double x = g.PixelX(m_marker);
        if (x >= g.plot.left() && x <= g.plot.right() + 1) {
            p.setPen(PenOf(m_markerStyle.color, m_markerStyle.width, m_markerStyle.pattern));
            p.drawLine(QLineF(std::round(x), g.plot.top(), std::round(x), g.plot.bottom()));
        }
    }
    p.restore();
    PaintAxes(p, g);
    PaintLabels(p, g);
}

void CChart2D::PaintGrid(QPainter& p, const Geometry& g) const
{
    const AxisState& ax = axis(Axis::X);
    if (ax.grid > 0 && ax.gridStyle.pattern != kPatternNone) {
        p.setPen(PenOf(ax.gridStyle.color, ax.gridStyle.width, ax.gridStyle.pattern));
        for (double v : StepsIn(g.x0, g.x1, ax.grid, g.plot.width())) {
            const double x = std::round(g.PixelX(v));
            p.drawLine(QLineF(x, g.plot.top(), x, g.plot.bottom()));
        }
    }
    const AxisState& ay = axis(Axis::Y);
    if (ay.grid > 0 && ay.gridStyle.pattern != kPatternNone) {
        p.setPen(PenOf(ay.gridStyle.color, ay.gridStyle.width, ay.gridStyle.pattern));
        for (double v : StepsIn(g.y0, g.y1, ay.grid, g.plot.height())) {
            const double y = std::round(g.PixelY(v));
            p.drawLine(QLineF(g.plot.left(), y, g.plot.right(), y));
        }
    }
}

void CChart2D::PaintGroup(QPainter& p, const Geometry& g, int grp) const
{
    const Group& gr = *group(grp);
    switch (gr.type) {
    case kHloc:
    case kCandles:
        if (gr.series.size() >= 4) {
            PaintPrices(p, g, gr);
            return;
        }
        break;
    case kBars:
    case kHistogram:
        PaintBars(p, g, gr);
        return;
    default:
        break;
    }
    PaintLines(p, g, gr);
}

// High-low-open-close bars or candles. Bars whose centres fall into one
// pixel column are merged into one (highest high, lowest low, first open,
// last close), so a long history costs one primitive per column, and each
// kind of primitive goes to the painter in one call.
void CChart2D::PaintPrices(QPainter& p, const Geometry& g, const Group& gr) const
{
    const Series& hs = gr.series[0];
    const Series& ls = gr.series[1];
    const Series& os = gr.series[2];
    const Series& cs = gr.series[3];
    const bool candles = gr.type == kCandles;
    const double slot = g.SlotWidth();
    const int bodyWidth = std::max(1, gr.series[1].style.lineWidth);
    const int tick = int(slot * 0.35);
    auto [begin, end] = hs.DrawnSpan();
    end = std::min({end, int(ls.y.size()), int(os.y.size()), int(cs.y.size()), int(hs.x.size())});

    std::vector<QLine> wicks, upLines, downLines;
    std::vector<QRect> upBodies, downBodies;
    wicks.reserve(size_t(std::max(0, std::min(end - begin, g.plot.width() + 2))) * (candles ? 1 : 3));

    int col = 0, count = 0;
    double top = 0, bottom = 0, open = 0, close = 0;
    const double hole = gr.hole;
    auto flush = [&] {
        if (count == 0)
            return;
        const int t = int(top), b = int(bottom);
        wicks.emplace_back(col, t, col, b);
        const int o = int(open), c = int(close);
        if (!candles) {
            if (count == 1 && tick >= 1) {
                wicks.emplace_back(col - tick, o, col, o);
                wicks.emplace_back(col, c, col + tick, c);
            }
            return;
        }
        const bool up = c <= o;
        if (count > 1 || bodyWidth <= 1)
            (up ? upLines : downLines).emplace_back(col, std::min(o, c), col, std::max(o, c));
        else
            (up ? upBodies : downBodies)
                .emplace_back(col - bodyWidth / 2, std::min(o, c), bodyWidth, std::max(1, std::abs(o - c)));
    };
    const double left = g.plot.left() - slot - 1, right = g.plot.right() + slot + 2;
    for (int i = begin; i < end; ++i) {
        const double h = hs.y[size_t(i)], l = ls.y[size_t(i)], o = os.y[size_t(i)], c = cs.y[size_t(i)];
        const double x = hs.x[size_t(i)];
        if (h == hole || l == hole || o == hole || c == hole || x == hole || !std::isfinite(h + l + o + c + x))
            continue;
        const double px = g.PixelX(x);
        if (px < left || px > right)
            continue;
        const int column = Pixel(px);
        const double yh = g.PixelY(h), yl = g.PixelY(l), yo = g.PixelY(o), yc = g.PixelY(c);
        if (count > 0 && column == col) {
            top = std::min({top, yh, yl});
            bottom = std::max({bottom, yh, yl});
            close = yc;
            ++count;
            continue;
        }
        flush();
        col = column;
        top = std::min(yh, yl);
        bottom = std::max(yh, yl);
        open = yo;
        close = yc;
        count = 1;
    }
    flush();

    const SeriesStyle& wickStyle = hs.style;
    p.setPen(PenOf(wickStyle.lineColor, candles ? 1 : wickStyle.lineWidth, kPatternSolid));
    p.drawLines(wicks.data(), int(wicks.size()));
    if (!candles)
        return;
    if (!upLines.empty()) {
        p.setPen(QPen(m_up, 1));
        p.drawLines(upLines.data(), int(upLines.size()));
    }
    if (!downLines.empty()) {
        p.setPen(QPen(m_down, 1));
        p.drawLines(downLines.data(), int(downLines.size()));
    }
    const bool outline = cs.style.linePattern != kPatternNone && bodyWidth > 2;
    const QPen border = outline ? QPen(wickStyle.lineColor, 1) : QPen(Qt::NoPen);
    for (auto [rects, color] : {std::pair{&upBodies, m_up}, std::pair{&downBodies, m_down}}) {
        if (rects->empty())
            continue;
        if (outline)
            for (QRect& r : *rects)
                r.adjust(0, 0, -1, -1);
        p.setPen(border);
        p.setBrush(color);
        p.drawRects(rects->data(), int(rects->size()));
    }
    p.setBrush(Qt::NoBrush);
}

// Bars from the y axis origin, one per pixel column at most.
void CChart2D::PaintBars(QPainter& p, const Geometry& g, const Group& gr) const
{
    const AxisState& ay = axis(Axis::Y);
    const double base = g.PixelY(ay.originSet ? std::clamp(ay.origin, g.y0, g.y1) : g.y0);
    const double width = std::max(1.0, g.SlotWidth() * (100 - m_barSpacing) / 100.0);
    const int w = int(width);
    for (const Series& ser : gr.series) {
        const QColor color = gr.type == kHistogram && m_barColor.isValid() ? m_barColor : ser.style.lineColor;
        std::vector<QRect> rects;
        std::vector<QLine> lines;
        const auto [begin, end] = ser.DrawnSpan();
        int col = 0, count = 0;
        double top = 0, bottom = 0;
        auto flush = [&] {
            if (count == 0)
                return;
            if (w <= 1)
                lines.emplace_back(col, int(top), col, int(bottom));
            else
                rects.emplace_back(col - w / 2, int(top), w, std::max(1, int(bottom) - int(top)));
        };
        for (int i = begin; i < end && size_t(i) < ser.x.size(); ++i) {
            const double x = ser.x[size_t(i)], y = ser.y[size_t(i)];
            if (x == gr.hole || y == gr.hole || !std::isfinite(x + y))
                continue;
            const int column = Pixel(g.PixelX(x));
            const double py = g.PixelY(y);
            if (count > 0 && column == col) {
                top = std::min(top, py);
                bottom = std::max(bottom, py);
                continue;
            }
            flush();
            col = column;
            top = std::min(py, base);
            bottom = std::max(py, base);
            count = 1;
        }
        flush();
        p.setPen(QPen(color, 1));
        p.drawLines(lines.data(), int(lines.size()));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRects(rects.data(), int(rects.size()));
        p.setBrush(Qt::NoBrush);
    }
}

// Lines broken at holes. Points that share a pixel column become the
// column's first, lowest, highest and last value.
void CChart2D::PaintLines(QPainter& p, const Geometry& g, const Group& gr) const
{
    for (const Series& ser : gr.series) {
        const SeriesStyle& st = ser.style;
        const auto [begin, end] = ser.DrawnSpan();
        std::vector<QPoint> line;
        std::vector<QRect> symbols;
        const int half = st.symbolSize;
        const bool lines = st.linePattern != kPatternNone;
        const bool marks = st.symbolShape != kSymbolNone && half >= 0;
        if (lines)
            p.setPen(PenOf(st.lineColor, st.lineWidth, st.linePattern));
        int col = 0, count = 0;
        double first = 0, lo = 0, hi = 0;
        // A point equal to the one before adds nothing to the line, and one
        // level with the two before only moves the last along.
        auto add = [&line](int x, int y) {
            const size_t n = line.size();
            if (n > 0 && line[n - 1].y() == y && (line[n - 1].x() == x || (n > 1 && line[n - 2].y() == y))) {
                line[n - 1].setX(x);
                return;
            }
            line.emplace_back(x, y);
        };
        // A column of several points is drawn from its low to its high end,
        // or the other way, as the line passes through it.
        auto flushColumn = [&] {
            if (count == 0)
                return;
            if (count == 1 || int(lo) == int(hi)) {
                add(col, int(first));
            } else if (first - lo < hi - first) {
                add(col, int(lo));
                add(col, int(hi));
            } else {
                add(col, int(hi));
                add(col, int(lo));
            }
            count = 0;
        };
        auto flushLine = [&] {
            flushColumn();
            if (lines && line.size() > 1)
                p.drawPolyline(line.data(), int(line.size()));
            else if (lines && line.size() == 1)
                p.drawPoint(line.front());
            line.clear();
        };
        for (int i = begin; i < end && size_t(i) < ser.x.size(); ++i) {
            const double x = ser.x[size_t(i)], y = ser.y[size_t(i)];
            if (x == gr.hole || y == gr.hole || !std::isfinite(x + y)) {
                flushLine();
                continue;
            }
            const int column = Pixel(g.PixelX(x));
            const double py = std::clamp(g.PixelY(y), -1e6, 1e6);
            if (marks)
                symbols.emplace_back(column - half, int(py) - half, 2 * half + 1, 2 * half + 1);
            if (count > 0 && column == col) {
                lo = std::min(lo, py);
                hi = std::max(hi, py);
                ++count;
                continue;
            }
            flushColumn();
            col = column;
            first = lo = hi = py;
            count = 1;
        }
        flushLine();
        if (!symbols.empty()) {
            p.setPen(QPen(st.symbolColor, 1));
            p.setBrush(st.symbolColor);
            if (st.symbolShape == kSymbolDot)
                for (const QRect& r : symbols)
                    p.drawEllipse(r);
            else
                p.drawRects(symbols.data(), int(symbols.size()));
            p.setBrush(Qt::NoBrush);
        }
    }
}

void CChart2D::PaintAxes(QPainter& p, const Geometry& g) const
{
    const QFontMetrics fm(font());
    const int tickLength = 4;
    // x: a line along the bottom of the plot, texts below it.
    const AxisState& ax = axis(Axis::X);
    if (ax.shown) {
        const QColor color = ax.labelColor.isValid() ? ax.labelColor : m_foreground;
        p.setPen(QPen(color, 1));
        p.drawLine(g.plot.bottomLeft() + QPoint(0, 1), g.plot.bottomRight() + QPoint(1, 1));
        const int base = g.plot.bottom() + 1;
        std::vector<QLine> ticks;
        for (double v : StepsIn(g.x0, g.x1, ax.tick, g.plot.width())) {
            const int x = int(std::lround(g.PixelX(v)));
            ticks.emplace_back(x, base, x, base + tickLength);
        }
        p.drawLines(ticks.data(), int(ticks.size()));
        if (m_margins.bottom() >= fm.height() + tickLength) {
            std::vector<std::pair<double, QString>> texts = ax.values;
            if (texts.empty())
                for (double v : StepsIn(g.x0, g.x1, ax.tick, g.plot.width()))
                    texts.emplace_back(v, NumberText(v, ax.format));
            int lastRight = -1000000;
            for (const auto& [v, text] : texts) {
                if (v < g.x0 || v > g.x1)
                    continue;
                const int w = fm.horizontalAdvance(text);
                const int x = std::clamp(int(std::lround(g.PixelX(v))) - w / 2, 0, std::max(0, g.size.width() - w));
                if (x < lastRight + 4)
                    continue;
                p.drawText(QRect(x, base + tickLength, w, fm.height()), Qt::AlignCenter, text);
                lastRight = x + w;
            }
        }
    }
    // y on the left, y2 on the right; both scaled as "y" unless given their own range.
    for (Axis a : {Axis::Y, Axis::Y2}) {
        const AxisState& ay = axis(a);
        if (!ay.shown)
            continue;
        const bool left = a == Axis::Y;
        double y0 = g.y0, y1 = g.y1;
        if (a == Axis::Y2 && (ay.shownSet || ay.dataSet))
            std::tie(y0, y1) = AxisShownRange(a);
        auto pixelY = [&](double v) { return g.plot.bottom() + 1 - (v - y0) / (y1 - y0) * g.plot.height(); };
        const QColor color = ay.labelColor.isValid() ? ay.labelColor : m_foreground;
        p.setPen(QPen(color, 1));
        const int x = left ? g.plot.left() - 1 : g.plot.right() + 1;
        p.drawLine(x, g.plot.top(), x, g.plot.bottom() + 1);
        std::vector<QLine> ticks;
        for (double v : StepsIn(y0, y1, ay.tick, g.plot.height())) {
            const int y = int(std::lround(pixelY(v)));
            ticks.emplace_back(x, y, left ? x - tickLength : x + tickLength, y);
        }
        p.drawLines(ticks.data(), int(ticks.size()));
        std::vector<std::pair<double, QString>> texts = ay.values;
        if (texts.empty())
            for (double v : StepsIn(y0, y1, ay.tick, g.plot.height()))
                texts.emplace_back(v, NumberText(v, ay.format));
        // The whole margin from the tick to the edge of the control.
        const int room = (left ? m_margins.left() : m_margins.right()) - tickLength - 2;
        if (room < 8)
            continue;
        int lastTop = 1000000;
        const int h = fm.height();
        for (const auto& [v, text] : texts) {
            if (v < y0 - (y1 - y0) * 1e-9 || v > y1 + (y1 - y0) * 1e-9)
                continue;
            const int y = int(std::lround(pixelY(v))) - h / 2;
            if (y + h > lastTop + 1)
                continue;
            const QRect r = left ? QRect(x - tickLength - 2 - room, y, room, h) : QRect(x + tickLength + 2, y, room, h);
            // A value is never cut: a label wider than the margin is set narrower.
            const int width = fm.horizontalAdvance(text);
            if (width > room) {
                p.save();
                QFont narrow = p.font();
                narrow.setStretch(std::max(50, 100 * room / width));
                p.setFont(narrow);
                if (const int stretched = QFontMetrics(narrow).horizontalAdvance(text); stretched > room) {
                    const double scale = double(room) / stretched;
                    if (narrow.pointSizeF() > 0)
                        narrow.setPointSizeF(std::max(5.0, narrow.pointSizeF() * scale));
                    else
                        narrow.setPixelSize(std::max(7, int(narrow.pixelSize() * scale)));
                    p.setFont(narrow);
                }
                p.drawText(r, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextDontClip, text);
                p.restore();
            } else {
                p.drawText(r, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
            }
            lastTop = y;
        }
    }
}

void CChart2D::PaintLabels(QPainter& p, const Geometry& g) const
{
    for (const Label& l : m_labels) {
        if (!l.visible || l.text.isEmpty())
            continue;
        const QRect r = LabelRectFor(g, l);
        if (r.isEmpty())
            continue;
        p.fillRect(r, l.background);
        p.setPen(QPen(l.color, 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, l.text);
    }
}

// --- events

int CChart2D::ShiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

namespace {

int ButtonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? kButtonLeft : 0) | (b & Qt::RightButton ? kButtonRight : 0)
           | (b & Qt::MiddleButton ? kButtonMiddle : 0);
}

// The desktop's virtual key code of a key: letters, digits and the blank are
// their own codes; the keys around them as the desktop numbers them.
int VirtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    default: return key < 0x100 ? key : 0;
    }
}

} // namespace

void CChart2D::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseDown(ButtonsOf(event->button()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseMove(ButtonsOf(event->buttons()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseUp(ButtonsOf(event->button()), ShiftState(event->modifiers()), pos.x(), pos.y());
}

void CChart2D::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void CChart2D::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKey(event->key());
    if (key != 0)
        emit keyDown(key, ShiftState(event->modifiers()));
    else
        QWidget::keyPressEvent(event);
}

} // namespace halv
