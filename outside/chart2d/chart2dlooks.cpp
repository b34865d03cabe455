// How the chart looks: series lines and symbols, candle colours, the plot
// area and its margins, the header lines and the marker.

#include "outside/chart2d/chart2d.h"

namespace halv {

using namespace chart2d;

// --- looks

void CChart2D::SetSeriesStyle(int g, int s, const SeriesStyle& style)
{
    // A group or series that does not exist makes the call a no-op without a repaint; the other
    // series setters follow the same rule.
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
    // A width below one is ignored and the old width stays.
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
    // The size is a half-width: PaintLines draws a symbol 2 * size + 1 pixels across, so 3 gives 7
    // pixels and 0 still gives a single pixel.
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

// --- plot area, header, marker

void CChart2D::SetBackgroundColor(const QColor& color)
{
    // Labels copied this colour when they were added and do not follow the change.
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
    // One negative margin rejects the whole call, so the four values change together or not at
    // all.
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
    // The percentage is taken off each bar's slot: 25 leaves 6 pixels of a slot of 8. A value of
    // 100 would leave no bar and is refused.
    if (percent >= 0 && percent < 100) {
        m_barSpacing = percent;
        changed();
    }
}

void CChart2D::SetBarColor(const QColor& color)
{
    // A valid colour overrides the series' line colours in histogram groups only; an invalid one
    // hands the choice back to the series.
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
    // A colour may be set before its text; the line is then created empty and keeps the colour
    // when SetHeaderText fills it.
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
    // The line colours go with the texts; lines created afterwards start from the foreground
    // colour again.
    m_header.clear();
    changed();
}

void CChart2D::SetMarkerPoint(int x)
{
    // Setting the same point again causes no change notice, which spares repaints when the marker
    // is set repeatedly to one position.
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

} // namespace halv
