/*
 * Implements a cell grid on QTableWidget, turning 1-based columns and rows into Qt's 0-based
 * indexes. Callers set the active column and row first, then the block's end, and the colour
 * setters walk that block through ForBlock. SetCellText creates items on demand, while CellText
 * reads a missing one as empty. Print draws the rows counted by GetUsedRowCount, using the
 * printer, job name, header, footer and colour setting stored beforehand.
 */
#include "outside/spreadsheet/spreadsheet.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPrinter>

#include <algorithm>

namespace halv::spreadsheet {

CSpreadSheet::CSpreadSheet(QWidget* parent) : QTableWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
}

void CSpreadSheet::SetColumnHeaders(const QStringList& headers)
{
    setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
}

void CSpreadSheet::SetActiveColumn(int column)
{
    m_activeColumn = std::max(1, column);
    // Moving the active column drops the block's column end, so SetBlockLastColumn has to come
    // after this call. The row end stays as it was.
    m_blockLastColumn = 0;
}

void CSpreadSheet::SetActiveRow(int row)
{
    m_activeRow = std::max(1, row);
    m_blockLastRow = 0;
}

int CSpreadSheet::GetUsedRowCount() const
{
    // Scans upward from the bottom and stops at the first row with text, so blank rows above it
    // count: text in rows 1 and 5 gives 5. A cell with colour but no text does not count.
    for (int r = rowCount(); r >= 1; --r)
        for (int c = 1; c <= columnCount(); ++c)
            if (!CellText(c, r).isEmpty())
                return r;
    return 0;
}

void CSpreadSheet::SetRowCount(int rows)
{
    setRowCount(std::max(0, rows));
}

void CSpreadSheet::MakeActiveCurrent()
{
    if (m_activeRow <= rowCount() && m_activeColumn <= columnCount())
        setCurrentCell(m_activeRow - 1, m_activeColumn - 1);
}

void CSpreadSheet::DeleteActiveRow()
{
    if (m_activeRow > rowCount())
        return;
    const int rows = rowCount();
    removeRow(m_activeRow - 1);
    // removeRow shrinks the table by one; restoring the count adds an empty row at the bottom.
    setRowCount(rows);
}

QString CSpreadSheet::CellText(int column, int row) const
{
    const QTableWidgetItem* cell = item(row - 1, column - 1);
    return cell ? cell->text() : QString();
}

QString CSpreadSheet::GetCellText() const
{
    return CellText(m_activeColumn, m_activeRow);
}

void CSpreadSheet::SetCellText(int column, int row, const QString& text)
{
    if (row > rowCount())
        setRowCount(row);
    if (column > columnCount())
        setColumnCount(column);
    QTableWidgetItem* cell = item(row - 1, column - 1);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row - 1, column - 1, cell);
    }
    cell->setText(text);
}

template <class F>
void CSpreadSheet::ForBlock(F&& apply)
{
    // A negative end means the grid's edge; otherwise the end is at least the active column. With
    // column 3 active, 0 gives column 3 alone, 5 gives 3 to 5, and -1 in a grid of 8 columns gives
    // 3 to 8.
    const int lastColumn = m_blockLastColumn < 0 ? columnCount() : std::max(m_blockLastColumn, m_activeColumn);
    const int lastRow = m_blockLastRow < 0 ? rowCount() : std::max(m_blockLastRow, m_activeRow);
    for (int r = m_activeRow; r <= lastRow; ++r)
        for (int c = m_activeColumn; c <= lastColumn; ++c) {
            // A colour needs an item to hold it, so an empty one is made. This also grows the grid
            // when the active cell lies outside it.
            if (!item(r - 1, c - 1))
                SetCellText(c, r, QString());
            if (QTableWidgetItem* cell = item(r - 1, c - 1))
                apply(*cell);
        }
}

QColor CSpreadSheet::FromOleColor(std::uint32_t color)
{
    // The low byte is red: 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void CSpreadSheet::SetBlockBackColor(std::uint32_t color)
{
    ForBlock([&](QTableWidgetItem& cell) { cell.setBackground(FromOleColor(color)); });
}

void CSpreadSheet::SetBlockForeColor(std::uint32_t color)
{
    ForBlock([&](QTableWidgetItem& cell) { cell.setForeground(FromOleColor(color)); });
}

QColor CSpreadSheet::CellBackColor(int column, int row) const
{
    const QTableWidgetItem* cell = item(row - 1, column - 1);
    // An invalid QColor means that no background was set, which differs from any real colour.
    return cell && cell->background().style() != Qt::NoBrush ? cell->background().color() : QColor();
}

void CSpreadSheet::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint at = viewport()->mapFrom(this, event->pos());
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    // Qt gives -1 outside the cells: a click below the last of 10 rows reports row 11, and one
    // beyond the columns reports column 0.
    emit rightClicked(column + 1, row < 0 ? rowCount() + 1 : row + 1, event->globalPos());
}

bool CSpreadSheet::Print()
{
    if (!m_printer)
        return false;
    m_printer->setDocName(m_jobName);
    QPainter painter;
    if (!painter.begin(m_printer))
        return false;
    const QRect page = painter.viewport();
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height() + 4;
    const int columns = columnCount();
    // Column widths in proportion to the screen's.
    int screenWidth = 0;
    for (int c = 0; c < columns; ++c)
        screenWidth += columnWidth(c);
    // On a page 800 wide, screen columns of 100 and 300 become 200 and 600. The test avoids a
    // division by zero when no column has a width.
    const auto widthOf = [&](int c) { return screenWidth > 0 ? page.width() * columnWidth(c) / screenWidth : 0; };
    const int used = GetUsedRowCount();
    const int bodyTop = page.top() + 2 * line;
    // Four lines are kept for the header and footer areas and one for the column titles. A height
    // of 1000 with lines of 20 gives 920 / 20 - 1 = 45 rows, and the minimum of 1 keeps the next
    // division valid on a tiny page.
    const int rowsPerPage = std::max(1, (page.height() - 4 * line) / line - 1);
    // Rounds up: 100 used rows at 45 a page give 3 pages, the last holding rows 91 to 100. An
    // empty grid still prints one page with its titles.
    const int pages = std::max(1, (used + rowsPerPage - 1) / rowsPerPage);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1 && !m_printer->newPage())
            return false;
        painter.setPen(Qt::black);
        painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignHCenter, m_header);
        int x = page.left();
        for (int c = 0; c < columns; ++c) {
            const QRect cell(x, bodyTop, widthOf(c), line);
            painter.drawRect(cell);
            const QTableWidgetItem* head = horizontalHeaderItem(c);
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, head ? head->text() : QString());
            x += widthOf(c);
        }
        const int first = (p - 1) * rowsPerPage + 1;
        const int last = std::min(used, p * rowsPerPage);
        for (int r = first; r <= last; ++r) {
            const int y = bodyTop + (r - first + 1) * line;
            x = page.left();
            for (int c = 1; c <= columns; ++c) {
                const QRect cell(x, y, widthOf(c - 1), line);
                const QTableWidgetItem* it = item(r - 1, c - 1);
                QColor fore = Qt::black;
                if (m_printColor && it) {
                    if (it->background().style() != Qt::NoBrush)
                        painter.fillRect(cell, it->background());
                    if (it->foreground().style() != Qt::NoBrush)
                        fore = it->foreground().color();
                }
                painter.setPen(Qt::black);
                painter.drawRect(cell);
                painter.setPen(fore);
                // On paper as on screen: a column's delegate may show its text otherwise.
                QString text = CellText(c, r);
                if (const auto* shown = qobject_cast<const QStyledItemDelegate*>(itemDelegateForColumn(c - 1)))
                    text = shown->displayText(text, locale());
                painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
                x += widthOf(c - 1);
            }
        }
        painter.setPen(Qt::black);
        QString footer = m_footer;
        // Works on a copy, so m_footer keeps its "/p" for the next page.
        footer.replace(QLatin1String("/p"), QString::number(p));
        painter.drawText(QRect(page.left(), page.bottom() - line, page.width(), line), Qt::AlignHCenter, footer);
    }
    return painter.end();
}

} // namespace halv::spreadsheet
