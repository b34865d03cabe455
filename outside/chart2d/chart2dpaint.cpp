// Painting the chart: grids, the groups' prices, bars and lines, the axes
// with their values, the header, the marker and the labels.

#include "outside/chart2d/chart2d.h"
#include "outside/chart2d/chart2dparts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace halv {

using namespace chart2d;
using namespace chart2dparts;

namespace {

Qt::PenStyle PenStyleOf(int pattern)
{
    // Qt has no short-dash style of its own, so that pattern maps to a custom dash whose lengths
    // PenOf must supply. Unknown patterns draw solid.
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
    // Dash lengths count in pen widths: a pen 2 pixels wide gets dashes and gaps of 6 pixels.
    if (pattern == kPatternShortDash)
        pen.setDashPattern({3, 3});
    return pen;
}

// The multiples of step inside [min, max], at most limit of them; none when
// they would come closer than two pixels.
std::vector<double> StepsIn(double min, double max, double step, int pixels)
{
    std::vector<double> out;
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones. The density limit also bounds the loop: a range of 100 with step 1 is refused on 150
    // pixels (100 > 75) but accepted on 200.
    if (!(step > 0) || !GoodRange(min, max) || (max - min) / step > pixels / 2.0)
        return out;
    // The tolerance keeps a multiple that lies on an end of the range but was pushed just outside
    // by rounding. It also turns a tiny remainder near zero into exactly 0: adding 0.1 repeatedly
    // from -0.3 misses zero slightly, and the axis would print that remainder.
    const double eps = step * 1e-9;
    for (double v = std::ceil((min - eps) / step) * step; v <= max + eps; v += step)
        out.push_back(std::abs(v) < eps ? 0.0 : v);
    return out;
}

QString NumberText(double v, int format)
{
    if (format == kFormatTwoDecimals)
        return QString::number(v, 'f', 2);
    return QString::number(v, 'g', 6);
}

} // namespace

// --- painting

void CChart2D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Paint(p, size(), false);
}

void CChart2D::Render(QPainter& painter, const QRect& target) const
{
    // Paint works from the origin, so the painter is moved to the target's corner first. The clip
    // is intersected with the one already set, so a caller's narrower clip still holds, and
    // restore gives the painter back as it came.
    painter.save();
    painter.translate(target.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), target.size()), Qt::IntersectClip);
    Paint(painter, target.size(), true);
    painter.restore();
}

void CChart2D::Paint(QPainter& p, const QSize& size, bool print) const
{
    // The layout follows the size passed in, not the widget's, which lets one routine serve both
    // the screen and Render.
    const Geometry g = GeometryFor(size);
    p.setFont(font());
    // Printing replaces only the background with white; the foreground and series colours stay as
    // they are on screen.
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
            // Empty lines advance too, so each header line keeps its row whatever the others hold.
            y += fm.height();
        }
    }
    // Order decides what covers what: the grid lies lowest, then the groups by rising number, then
    // the marker. The clip must be lifted before the axes, which draw their ticks and texts
    // outside the plot; labels come last and may also reach beyond it.
    p.save();
    p.setClipRect(g.plot.adjusted(0, 0, 1, 1));
    PaintGrid(p, g);
    for (int grp = 1; grp <= kGroupCount; ++grp)
        PaintGroup(p, g, grp);
    if (m_markerShown && m_marker != kMarkerOff) {
        const double x = g.PixelX(m_marker);
        // A marker scrolled out of view is skipped.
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
    // A grid step of zero or less means no grid. The step is independent of the axis tick, so
    // lines and tick marks need not coincide.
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
    // The pointer is not checked, so grp must name an existing group; Paint passes only 1 to
    // kGroupCount.
    const Group& gr = *group(grp);
    switch (gr.type) {
    case kHloc:
    case kCandles:
        // Price drawing reads four series by position. A price group with fewer falls through to
        // plain lines.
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
    // The series order is fixed: high, low, open, close. Each series' style also carries settings
    // for the whole group: the high's line colour draws wicks and outlines, the low's line width
    // is the candle body's width, and the close's line pattern switches the outline.
    const Series& hs = gr.series[0];
    const Series& ls = gr.series[1];
    const Series& os = gr.series[2];
    const Series& cs = gr.series[3];
    const bool candles = gr.type == kCandles;
    const double slot = g.SlotWidth();
    const int bodyWidth = std::max(1, gr.series[1].style.lineWidth);
    // The open and close ticks take 35 percent of the slot: a slot of 10 pixels gives 3. Below
    // about 2.9 pixels this becomes 0 and the ticks are left out.
    const int tick = int(slot * 0.35);
    auto [begin, end] = hs.DrawnSpan();
    // The span comes from the high series alone, so it is cut to the shortest array before the
    // loop indexes all of them by the same number.
    end = std::min({end, int(ls.y.size()), int(os.y.size()), int(cs.y.size()), int(hs.x.size())});

    std::vector<QLine> wicks, upLines, downLines;
    std::vector<QRect> upBodies, downBodies;
    // Merging leaves about one bar per column, so the plot width bounds the need however long the
    // history is. A candle adds one line here, the other type up to three.
    wicks.reserve(size_t(std::max(0, std::min(end - begin, g.plot.width() + 2))) * (candles ? 1 : 3));

    int col = 0, count = 0;
    double top = 0, bottom = 0, open = 0, close = 0;
    const double hole = gr.hole;
    // Turns the collected column into primitives. It leaves count alone: the loop sets it to 1
    // straight afterwards, and the last call has nothing following it.
    auto flush = [&] {
        if (count == 0)
            return;
        const int t = int(top), b = int(bottom);
        wicks.emplace_back(col, t, col, b);
        const int o = int(open), c = int(close);
        if (!candles) {
            // A merged column shows its range only; ticks would stand for several bars at once.
            if (count == 1 && tick >= 1) {
                wicks.emplace_back(col - tick, o, col, o);
                wicks.emplace_back(col, c, col + tick, c);
            }
            return;
        }
        // Pixel positions grow downwards, so a close at or above the open has the smaller or equal
        // number. A candle whose open and close fall on the same pixel counts as up.
        const bool up = c <= o;
        // Merged columns and one-pixel bodies become lines. A real body is at least one pixel
        // high, so an unchanged price still shows as a dash.
        if (count > 1 || bodyWidth <= 1)
            (up ? upLines : downLines).emplace_back(col, std::min(o, c), col, std::max(o, c));
        else
            (up ? upBodies : downBodies)
                .emplace_back(col - bodyWidth / 2, std::min(o, c), bodyWidth, std::max(1, std::abs(o - c)));
    };
    // One slot beyond each edge is let in, so that a bar centred just outside the plot still shows
    // the part that reaches into it; the clip cuts the rest.
    const double left = g.plot.left() - slot - 1, right = g.plot.right() + slot + 2;
    for (int i = begin; i < end; ++i) {
        const double h = hs.y[size_t(i)], l = ls.y[size_t(i)], o = os.y[size_t(i)], c = cs.y[size_t(i)];
        const double x = hs.x[size_t(i)];
        // A hole in any one value drops the bar. The sum is finite only if all its terms are, so
        // one test covers the five.
        if (h == hole || l == hole || o == hole || c == hole || x == hole || !std::isfinite(h + l + o + c + x))
            continue;
        const double px = g.PixelX(x);
        if (px < left || px > right)
            continue;
        const int column = Pixel(px);
        const double yh = g.PixelY(h), yl = g.PixelY(l), yo = g.PixelY(o), yc = g.PixelY(c);
        // Only neighbours in the data are merged, so the saving depends on points lying in x
        // order. The open keeps its first value while the close is overwritten each time. Both
        // high and low enter the minimum and maximum, so a swapped pair still gives the full
        // range.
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
    // The last column has no successor to trigger its output.
    flush();

    const SeriesStyle& wickStyle = hs.style;
    // Candle wicks are always one pixel wide, and they are drawn before the bodies so that the
    // bodies cover their middle part.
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
    // A body of two pixels or less would be all border, so it is filled without one.
    const bool outline = cs.style.linePattern != kPatternNone && bodyWidth > 2;
    const QPen border = outline ? QPen(wickStyle.lineColor, 1) : QPen(Qt::NoPen);
    for (auto [rects, color] : {std::pair{&upBodies, m_up}, std::pair{&downBodies, m_down}}) {
        if (rects->empty())
            continue;
        // A rectangle drawn with a one-pixel pen covers one pixel more each way than its size.
        // Shrinking it first keeps a body of 5 pixels at 5.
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
    // The origin is held inside the visible range: with origin 0 and a range of 10 to 20, bars
    // start at the value 10. Without an origin they start at the lower end of the range.
    const double base = g.PixelY(ay.originSet ? std::clamp(ay.origin, g.y0, g.y1) : g.y0);
    // A slot of 10 pixels with a spacing of 20 gives bars 8 wide; the width never falls below one
    // pixel.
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
            // The base is already part of top and bottom from the column's first point, so the
            // merged bar covers the base and every value, on either side of it.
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
        // Without a pen the rectangles cover exactly their given width, so the spacing between
        // bars stays as computed.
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
            // With (1,5) and (2,5) stored, adding (3,5) moves the second point to (3,5) and the
            // line stays at two points. Long level stretches thus cost almost nothing. The first
            // of the level points must stay, as it is where the run begins.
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
            // lo and hi are pixel positions, so lo is the upper end on screen. The end nearer the
            // first value is visited first: first 12, lo 10 and hi 20 gives 10, then 20, which
            // avoids running the column twice.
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
        // The waiting column must be added before the line is drawn, or the line would end one
        // column early. A lone point between two holes has no segment and is drawn as a dot.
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
                // Ending the line here, instead of just skipping the point, leaves the gap;
                // otherwise the neighbours of the hole would be joined.
                flushLine();
                continue;
            }
            const int column = Pixel(g.PixelX(x));
            // A value far outside the range could give a position too large for an int, so it is
            // limited before the conversion.
            const double py = std::clamp(g.PixelY(y), -1e6, 1e6);
            // Symbols are collected for each point and are not merged by column.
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
        // The last line must go out before the symbols change the pen and brush; it also puts the
        // symbols on top of the line.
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
        // The texts need the font height plus the tick length: a font 14 pixels high needs a
        // bottom margin of 18. With less, the line and ticks are drawn alone.
        if (m_margins.bottom() >= fm.height() + tickLength) {
            // Values given for the axis replace the generated ones entirely, while the ticks still
            // follow the tick step.
            std::vector<std::pair<double, QString>> texts = ax.values;
            if (texts.empty())
                for (double v : StepsIn(g.x0, g.x1, ax.tick, g.plot.width()))
                    texts.emplace_back(v, NumberText(v, ax.format));
            int lastRight = -1000000;
            for (const auto& [v, text] : texts) {
                if (v < g.x0 || v > g.x1)
                    continue;
                const int w = fm.horizontalAdvance(text);
                // The text is centred under its tick but pushed inwards at the control's edges, so
                // the first and last are not cut off.
                const int x = std::clamp(int(std::lround(g.PixelX(v))) - w / 2, 0, std::max(0, g.size.width() - w));
                // A text closer than 4 pixels to the last drawn one is dropped: after one ending
                // at 50, the next must start at 54 or later. This expects rising values; one lying
                // to the left of an earlier text is dropped as well.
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
        // Without a range or data of its own, the right axis repeats the scale of the left one.
        if (a == Axis::Y2 && (ay.shownSet || ay.dataSet))
            std::tie(y0, y1) = AxisShownRange(a);
        // The scale is worked out here because the right axis may differ from the geometry's y
        // range. With the plot's bottom at 199, a height of 200 and a range of 0 to 100, the value
        // 50 lands at 100.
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
        // The room is the margin less tick and gap: a margin of 50 leaves 44 pixels. Under 8
        // pixels the values are left out, but line and ticks are already drawn.
        if (room < 8)
            continue;
        int lastTop = 1000000;
        const int h = fm.height();
        for (const auto& [v, text] : texts) {
            // The small tolerance admits a value on the range's end that rounding put just past
            // it, as StepsIn does.
            if (v < y0 - (y1 - y0) * 1e-9 || v > y1 + (y1 - y0) * 1e-9)
                continue;
            const int y = int(std::lround(pixelY(v))) - h / 2;
            // Rising values climb the screen, so each text must end above the last one's top, with
            // one pixel of overlap allowed. With a height of 14 and the last top at 100, a text at
            // 87 is drawn and one at 88 is dropped.
            if (y + h > lastTop + 1)
                continue;
            const QRect r = left ? QRect(x - tickLength - 2 - room, y, room, h) : QRect(x + tickLength + 2, y, room, h);
            // A value is never cut: a label wider than the margin is set narrower.
            const int width = fm.horizontalAdvance(text);
            if (width > room) {
                p.save();
                QFont narrow = p.font();
                // Narrowing comes first: room 40 for a width of 60 asks for a stretch of 66
                // percent, never under 50.
                narrow.setStretch(std::max(50, 100 * room / width));
                p.setFont(narrow);
                // The font may not narrow as far as asked, so the text is measured again and the
                // size reduced if needed. A font sized in pixels reports no positive point size
                // and is scaled by pixels instead. Both sizes have a floor, so the text can still
                // be too wide, which is why it is drawn unclipped.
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
        // The rectangle is empty when the label's data position is a hole or its point cannot be
        // resolved.
        if (r.isEmpty())
            continue;
        p.fillRect(r, l.background);
        p.setPen(QPen(l.color, 1));
        // The frame's pen adds a pixel to the right and bottom, so the rectangle is reduced to
        // keep the frame on the filled area.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, l.text);
    }
}

} // namespace halv
