/*
 * Packs a cell's DT_* format and margin into bit fields, and measures, draws and prints a single
 * cell. Screen drawing and printing share one routine, which fills the background, places the sort
 * marker, then fits and paints the text in what room is left. Colours, font, format and margin are
 * asked of the grid for the cell's row and column, not read from the cell's own bits. Measuring
 * asks the grid in the same way, so a size it returns leaves room for what drawing later puts
 * there.
 */
#include "outside/grid/gridcell.h"

#include "outside/grid/gridctrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace halv {

namespace {

// Packed format: horizontal 2 bits, vertical 2 bits, then single line, no
// prefix and ellipsis; the top bit says the cell has its own format.
constexpr unsigned kOwnFormat = 0x80;

// The own-format bit keeps the result nonzero even for plain left and top, and HasFormat relies on
// that. For example, DT_RIGHT with DT_VCENTER and DT_SINGLELINE packs to 0x80 + 2 + 4 + 0x10 =
// 0x96. When both are set, right wins over centre and bottom over vertical centre.
unsigned packFormat(unsigned f)
{
    unsigned p = kOwnFormat;
    p |= (f & DT_RIGHT) ? 2u : (f & DT_CENTER) ? 1u : 0u;
    p |= ((f & DT_BOTTOM) ? 2u : (f & DT_VCENTER) ? 1u : 0u) << 2;
    if (f & DT_SINGLELINE)
        p |= 0x10;
    if (f & DT_NOPREFIX)
        p |= 0x20;
    if (f & DT_END_ELLIPSIS)
        p |= 0x40;
    return p;
}

// Reverses packFormat: 0x96 gives 2 in the low pair (right), 1 in the next pair (vertical centre)
// and the single-line bit. A field of 0 unpacks to left and top with no flags, so HasFormat has to
// tell that case apart.
unsigned unpackFormat(unsigned p)
{
    unsigned f = 0;
    f |= (p & 3) == 2 ? DT_RIGHT : (p & 3) == 1 ? DT_CENTER : DT_LEFT;
    f |= ((p >> 2) & 3) == 2 ? DT_BOTTOM : ((p >> 2) & 3) == 1 ? DT_VCENTER : 0;
    if (p & 0x10)
        f |= DT_SINGLELINE;
    if (p & 0x20)
        f |= DT_NOPREFIX;
    if (p & 0x40)
        f |= DT_END_ELLIPSIS;
    return f;
}

// The ellipsis flag has no counterpart here because FitText shortens the text beforehand. Word
// wrap is passed on only when the format is not single line.
int qtAlignment(unsigned format)
{
    int a = (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    a |= (format & DT_BOTTOM) ? Qt::AlignBottom : (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!(format & DT_SINGLELINE) && (format & DT_WORDBREAK))
        a |= Qt::TextWordWrap;
    return a;
}

} // namespace

unsigned CGridCell::GetFormat() const
{
    return unpackFormat(unsigned(field(kFormatShift, kFormatBits)));
}

void CGridCell::SetFormat(unsigned format)
{
    setField(kFormatShift, kFormatBits, packFormat(format));
}

void CGridCell::SetMargin(int margin)
{
    // Stored one higher, so that 0 can mean the region's margin: 0 to 14 become 1 to 15, the most
    // that four bits hold. A negative margin becomes an own margin of 0, not a return to the
    // region's.
    setField(kMarginShift, kMarginBits, unsigned(qBound(0, margin, kMaxMargin) + 1));
}

bool CGridCell::Draw(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk)
{
    // Nothing is painted while the cell is being edited, not even the background.
    if (IsEditing())
        return false;
    DrawContents(painter, grid, row, col, rect, eraseBk, false);
    return true;
}

bool CGridCell::PrintCell(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect)
{
    // Printing does not look at the editing state, always fills the background and leaves out the
    // raised edges of fixed cells.
    DrawContents(painter, grid, row, col, rect, true, true);
    return true;
}

QSize CGridCell::GetCellExtent(CGridCtrl& grid, int row, int col)
{
    const CGridCtrl::FontEntry& font = grid.CellFont(*this, row, col);
    const int margin = grid.CellMargin(*this, row, col);
    const QString text = CGridCtrl::DisplayText(m_text, font.symbol);
    QSize size(0, font.metrics.height());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        size.setWidth(qMax(size.width(), font.metrics.horizontalAdvance(line)));
    if (!(grid.CellFormat(*this, row, col) & DT_SINGLELINE))
        size.setHeight(font.metrics.height() * int(lines.size()));
    // A margin on both sides plus one pixel for the grid line, which the drawing rectangle
    // excludes. A text 40 wide in a font 15 high with margin 3 asks for 47 by 22.
    size += QSize(2 * margin + 1, 2 * margin + 1);
    // With a font 15 high the marker is 10 wide and takes a margin of 3 besides, which fits in the
    // 15 added here.
    if (row < grid.GetFixedRowCount() && col == grid.GetSortColumn())
        size.rwidth() += font.metrics.height(); // room for the sort marker
    return size;
}

void CGridCell::OnEndEdit()
{
    // Until this bit is cleared Draw keeps returning false, so an override has to call the base.
    SetState(GetState() & ~GVIS_EDITING);
}

QString CGridCell::FitText(const QString& text, unsigned format, const QFontMetrics& metrics, int width)
{
    // Left-aligned text without the ellipsis flag comes back whole even when too wide; the clip in
    // DrawContents then cuts it.
    if (!(format & (DT_END_ELLIPSIS | DT_RIGHT | DT_CENTER)) || metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

void CGridCell::DrawContents(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk,
                             bool printing)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const bool fixed = grid.IsCellFixed(row, col);
    if (eraseBk) {
        painter.fillRect(rect, grid.CellBackColour(*this, row, col, printing));
        if (fixed && !printing)
            grid.DrawFixedEdges(painter, rect);
    }
    const CGridCtrl::FontEntry& font = grid.CellFont(*this, row, col);
    const unsigned format = grid.CellFormat(*this, row, col);
    const int margin = grid.CellMargin(*this, row, col);
    QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    // Only top-aligned text takes the margin above it; bottom-aligned text is lifted by one pixel
    // at most.
    if (!(format & (DT_VCENTER | DT_BOTTOM)))
        textRect.adjust(0, margin, 0, 0);
    if (format & DT_BOTTOM)
        textRect.adjust(0, 0, 0, -qMin(margin, 1));

    // The sort marker at the header's right, the text kept clear of it.
    if (row < grid.GetFixedRowCount() && col == grid.GetSortColumn() && !m_text.isNull()) {
        // With a font 15 high, margin 3 and a right edge at 99, h is 5, the marker starts at x =
        // 86 and the text must end at 83.
        const int h = qMax(4, font.metrics.height() / 3);
        const int x = rect.right() - margin - h * 2;
        const int y = rect.center().y();
        // In a column too narrow for it the marker is left out and the text keeps the full width.
        if (x > rect.left() + margin) {
            QPolygon tri;
            if (grid.GetSortAscending())
                tri << QPoint(x, y + h / 2) << QPoint(x + h * 2, y + h / 2) << QPoint(x + h, y - h / 2);
            else
                tri << QPoint(x, y - h / 2) << QPoint(x + h * 2, y - h / 2) << QPoint(x + h, y + h / 2);
            // The hint, pen and brush are for the marker alone; restoring them keeps the painter's
            // state as the text code below expects it.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(grid.CellTextColour(*this, row, col, printing));
            painter.drawPolygon(tri);
            painter.restore();
            textRect.setRight(x - margin);
        }
    }
    if (m_text.isEmpty() || textRect.width() <= 0)
        return;

    QString text = CGridCtrl::DisplayText(m_text, font.symbol);
    int flags = qtAlignment(format);
    int width = -1;
    // A text of one line is one line whatever the format says.
    if ((format & DT_SINGLELINE) || (!(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')))) {
        if (text.contains(QLatin1Char('\n')))
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        width = font.TextWidth(text);
        // The width is measured again after shortening, because right and centre alignment below
        // are computed from it.
        if (width > textRect.width()) {
            text = FitText(text, format, font.metrics, textRect.width());
            width = font.TextWidth(text);
        }
        // Text that fits needs no clip, which is most of a grid's cells.
        if (width <= textRect.width() && font.metrics.height() <= textRect.height())
            flags |= Qt::TextDontClip;
    }
    // Font and pen are set only when they differ, since neighbouring cells often share them.
    if (painter.font() != font.drawFont)
        painter.setFont(font.drawFont);
    const QColor fg = grid.CellTextColour(*this, row, col, printing);
    if (painter.pen().color() != fg)
        painter.setPen(fg);
    if (flags & Qt::TextDontClip) {
        // One line that fits: placed here, without the layout pass of a
        // text drawn into a rectangle.
        const QFontMetrics& fm = font.metrics;
        int x = textRect.left();
        // QRect::right() is the last pixel inside, hence the + 1: in a rectangle from 3 to 52 a
        // text 20 wide starts at 33 and fills up to 52.
        if (flags & Qt::AlignRight)
            x = textRect.right() + 1 - width;
        else if (flags & Qt::AlignHCenter)
            x = textRect.left() + (textRect.width() - width) / 2;
        // Drawing at a point takes the baseline, not the top of the text, so the ascent is added.
        int y = textRect.top() + fm.ascent();
        if (flags & Qt::AlignBottom)
            y = textRect.bottom() + 1 - fm.descent();
        else if (flags & Qt::AlignVCenter)
            y = textRect.top() + (textRect.height() - fm.height()) / 2 + fm.ascent();
        painter.drawText(QPoint(x, y), text);
        return;
    }
    // Text of several lines, wrapped text and text too large for the cell come here, where Qt lays
    // it out and clips it to the rectangle.
    painter.drawText(textRect, flags, text);
}

} // namespace halv
