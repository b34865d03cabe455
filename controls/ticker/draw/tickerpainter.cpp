/*
 * Paints the ticker strip. SetLayout picks the font set and measures the symbol font; Draw turns
 * those measures into line tops and cell positions, has DrawCell paint each tick onto an
 * off-screen pixmap, and copies the part at the scroll offset to the strip. The constructor
 * applies a first layout, so fonts and measures exist before the first Draw. The pixmap is kept
 * between calls but repainted in full each time.
 */
#include "controls/ticker/draw/tickerpainter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace halv::ticker {

namespace {

QFont makeFont(int pixelHeight, int weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font.setPixelSize(pixelHeight);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

// Red sits in the lowest byte: 0x0000FF is red, and 0xFFFF00 gives red 0, green 255, blue 255,
// which is cyan.
QColor fromColorRef(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

TickerColors TickerColors::FromColorRefs(quint32 back, quint32 symbol, quint32 volume, quint32 up, quint32 down)
{
    // The values are matched to the struct's members by position. As they are QColor throughout,
    // the compiler would not notice two of them swapped.
    return {fromColorRef(back), fromColorRef(symbol), fromColorRef(volume),
            fromColorRef(up),   fromColorRef(down),   fromColorRef(symbol)};
}

// Both lists follow the order of Slot: price, fraction, size, symbol, change. A new or moved slot
// needs the same change in each.
CTickerPainter::CTickerPainter()
    : m_large{makeFont(16, 700), makeFont(12, 400), makeFont(12, 400), makeFont(15, 700), makeFont(12, 400)},
      m_small{makeFont(10, 400), makeFont(10, 400), makeFont(10, 400), makeFont(10, 400), makeFont(10, 400)}
{
    SetLayout(TickerLayout::ForAppState(1));
}

void CTickerPainter::SetLayout(const TickerLayout& layout)
{
    m_layout = layout;
    m_slots = layout.largeFonts ? m_large : m_small;
    // The slots must be set first, as this measures the newly chosen symbol font. Its height
    // spaces the lines of a cell whatever font they are drawn in.
    const QFontMetrics metrics(m_slots[SymbolFont]);
    m_charWidth = std::max(1, metrics.averageCharWidth());
    m_lineHeight = std::max(1, metrics.height());
}

void CTickerPainter::Draw(QPainter& painter, QSize area, const std::deque<USTick>& ticks, int offset, int direction,
                          const TickerColors& colors)
{
    const int width = area.width();
    const int height = area.height();
    if (width <= 0 || height <= 0)
        return;
    const int cell = std::max(1, CellPixels());
    const int h = m_lineHeight;
    const int g = m_layout.lineGap;
    // Line tops: the symbol, the size, the price, the change.
    std::array<int, 5> lineY{};
    // With h = 17 and g = 2 the tops are 2, 19, 36 and 53; index 0 is not used. In a two-line
    // layout the price moves up to 19.
    lineY[1] = g;
    lineY[2] = h + g;
    lineY[3] = 2 * h + g;
    lineY[4] = 3 * h + g;
    if (m_layout.lines == 2)
        lineY[3] = lineY[2]; // the price on the last line

    if (m_bitmap.size() != QSize(2 * width, height))
        m_bitmap = QPixmap(2 * width, height);
    m_bitmap.fill(colors.back);
    {
        // This painter lives in its own block so that it is finished before the pixmap is drawn to
        // the strip.
        QPainter bitmap(&m_bitmap);
        bitmap.setRenderHint(QPainter::TextAntialiasing);
        int x = direction == 1 ? 0 : width;
        // With a width of 600 and cells of 100 at most 8 ticks are drawn: x runs from 0 to 700 in
        // direction 1, and otherwise from 600 down to -100, where the newest tick starts just
        // outside the view at offset 0.
        for (size_t i = 0; i < ticks.size() && int(i) * cell <= width + cell; ++i) {
            DrawCell(bitmap, x, ticks[i], lineY, colors);
            x += direction == 1 ? cell : -cell;
        }
    }
    // A negative offset counts as 0. Up to the strip's width, the copied block stays inside the
    // pixmap.
    painter.drawPixmap(0, 0, m_bitmap, std::max(0, offset), 0, width, height);
}

void CTickerPainter::DrawCell(QPainter& painter, int x, const USTick& tick, const std::array<int, 5>& lineY,
                              const TickerColors& colors)
{
    auto text = [&painter](const QFont& font, const QColor& color, int left, int top, const QString& s) {
        painter.setFont(font);
        painter.setPen(color);
        // drawText takes the baseline, so the font's ascent is added to the line's top.
        painter.drawText(QPoint(left, top + QFontMetrics(font).ascent()), s);
    };
    auto directionColor = [&colors](const QString& direction) {
        if (direction == ticker::kUp)
            return colors.up;
        if (direction == ticker::kDown)
            return colors.down;
        return colors.neutral;
    };
    const QFont& priceFont = m_slots[PriceFont];
    text(m_slots[SymbolFont], colors.symbol, x, lineY[1], tick.symbol);
    if (m_layout.DrawsSizeLine())
        text(m_slots[SizeFont], colors.volume, x, lineY[2], tick.size);

    const QColor priceColor = directionColor(tick.priceDirection);
    QString whole = tick.price;
    QString fraction;
    const qsizetype blank = tick.price.indexOf(QLatin1Char(' '));
    // "12 3/8" splits into "12" and "3/8". A price without both a slash and a blank stays whole in
    // the price font.
    if (tick.price.contains(QLatin1Char('/')) && blank >= 0) {
        whole = tick.price.left(blank);
        fraction = tick.price.mid(blank + 1);
    }
    const int y = lineY[3];
    if (m_layout.SizeAtPrice()) {
        const QFont& atFont = m_layout.appState == 8 ? m_slots[FractionFont] : priceFont;
        text(priceFont, priceColor, x, y, tick.size);
        const QString at = QStringLiteral("@");
        text(atFont, colors.volume, x + textWidth(priceFont, tick.size), y, at);
        // The "@" is measured in the price font even where it is drawn in the fraction font, so
        // the price starts at the same x either way.
        text(priceFont, priceColor, x + textWidth(priceFont, tick.size + at) + 1, y, whole);
        if (!fraction.isEmpty())
            text(m_slots[FractionFont], priceColor, x + textWidth(priceFont, tick.size + at + whole) + 2,
                 y + m_layout.fractionOffset, fraction);
    } else {
        text(priceFont, priceColor, x, y, whole);
        if (!fraction.isEmpty())
            text(m_slots[FractionFont], priceColor, x + textWidth(priceFont, whole) + 2,
                 y + m_layout.fractionOffset, fraction);
    }
    // The change is coloured by its own direction, so it can differ from the price colour in the
    // same cell.
    if (m_layout.DrawsChange())
        text(m_slots[ChangeFont], directionColor(tick.changeDirection), x, lineY[4], tick.change);
}

} // namespace halv::ticker
