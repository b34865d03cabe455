// Printing: pages laid out from the rows and column bands, header and footer.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace halv {

using namespace gridparts;

namespace {

// Screen pixels per inch that the grid's own sizes are taken to be in when
// printed, so a page looks the same on every screen.
constexpr double kScreenDpi = 96.0;

} // namespace

// --- printing ---------------------------------------------------------------

void CGridCtrl::SetPrintScaleFactor(double factor)
{
    // A factor outside the range leaves the previous one in force. The value counts only with a
    // fixed scale; otherwise OnBeginPrinting fits the grid to the body's width.
    if (factor > 0.01 && factor <= 10.0)
        m_printScale = factor;
}

// A painter begun on a paged device already stands on its first page, so newPage is called from
// the second page on. Without a paged device the page is merely counted.
bool CGridCtrl::StartPage(PrintInfo& info)
{
    if (info.pagesStarted > 0 && info.device && !info.device->newPage())
        return false;
    ++info.pagesStarted;
    return true;
}

// Print goes on while this is positive; with no paged device there is no next page to go to, so
// the result is 0.
int CGridCtrl::EndPage(PrintInfo& info)
{
    return info.device ? 1 : 0;
}

// OnBeginPrinting sets the page range and the layout that OnPrint reads, so it comes before the
// loop. A page that fails to start leaves the loop, not the method: OnEndPrinting still clears the
// layout, and painter.end() stands first in the result so that the document is closed in that case
// too.
bool CGridCtrl::Print(QPrinter* printer)
{
    if (!printer)
        return false;
    if (m_edit)
        EndEditing();
    QPainter painter;
    if (!painter.begin(printer)) {
        qCWarning(lcGrid) << "cannot print to" << printer->printerName() << printer->outputFileName();
        return false;
    }
    PrintInfo info;
    info.device = printer;
    OnBeginPrinting(painter, info);
    bool whole = true;
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        if (!StartPage(info)) {
            whole = false;
            break;
        }
        info.currentPage = page;
        OnPrint(painter, info);
        info.continuePrinting = EndPage(info) > 0;
    }
    OnEndPrinting(painter, info);
    // A page that did not start, or a document that did not end, is no
    // printout: the caller says so.
    return painter.end() && whole;
}

void CGridCtrl::OnBeginPrinting(QPainter& painter, PrintInfo& info)
{
    // A painter on a device without pages leaves this null, which StartPage and EndPage allow for.
    if (!info.device)
        info.device = dynamic_cast<QPagedPaintDevice*>(painter.device());
    QPaintDevice* device = painter.device();
    // Device dots per grid pixel, a ratio in spite of the name: 600 dots per inch give 600 / 96 =
    // 6.25.
    const double dpi = device ? device->logicalDpiX() / kScreenDpi : 1.0;
    info.pageRect = device ? QRect(0, 0, device->width(), device->height()) : QRect(0, 0, 794, 1123);
    const int band = int(m_fonts[0].metrics.height() * 2.2 * dpi);
    m_print = {};
    m_print.header = QRect(info.pageRect.left(), info.pageRect.top(), info.pageRect.width(), band);
    m_print.footer = QRect(info.pageRect.left(), info.pageRect.bottom() - band + 1, info.pageRect.width(), band);
    // A quarter band stays free above and below the body. With a page 1000 high and a band of 40,
    // the header takes 0 to 39 and the footer 960 to 999; the body starts at 50 and is 900 high,
    // so it ends at 949.
    m_print.body = QRect(info.pageRect.left(), m_print.header.bottom() + 1 + band / 4, info.pageRect.width(),
                         m_print.footer.top() - m_print.header.bottom() - 1 - band / 2);

    const int width = qMax(1, GetVirtualWidth());
    // Fitting works both ways: a body of 4800 dots gives a grid 1600 wide the scale 3, and a
    // narrower grid a larger one. The qMax above keeps an empty grid from dividing by zero.
    m_print.scale = m_printFixedScale ? dpi * m_printScale : double(m_print.body.width()) / width;
    const double s = m_print.scale;
    // The room for data in grid pixels. Fixed columns and rows are taken off because PrintRows
    // repeats them on each page.
    const int pageW = int(m_print.body.width() / s) - GetFixedColumnWidth();
    const int pageH = int(m_print.body.height() / s) - GetFixedRowHeight();

    // Fills pages greedily with inclusive index ranges, passing over hidden items of size 0. With
    // room 100 and sizes 40, 0, 50, 30 from index 1, the pages are 1..3 (90 used) and 4..4.
    auto paginate = [](const std::vector<int>& sizes, int first, int count, int room) {
        std::vector<std::pair<int, int>> pages;
        int start = -1, last = -1, used = 0;
        for (int i = first; i < count; ++i) {
            const int size = sizes[size_t(i)];
            if (size == 0)
                continue;
            // The test of start lets an item larger than the room have a page of its own, where
            // the body's clip cuts it, instead of leaving an empty page before it.
            if (start >= 0 && used + size > room) {
                pages.push_back({start, last});
                start = -1;
                used = 0;
            }
            if (start < 0)
                start = i;
            last = i;
            used += size;
        }
        if (start >= 0)
            pages.push_back({start, last});
        // With no data to show there is still one page, whose empty range (last before first)
        // makes PrintRows draw the fixed cells alone. OnPrint also relies on neither list being
        // empty.
        if (pages.empty())
            pages.push_back({first, first - 1});
        return pages;
    };
    m_print.rowPages = paginate(m_rowHeights, m_fixedRows, GetRowCount(), qMax(1, pageH));
    m_print.colBands = paginate(m_colWidths, m_fixedCols, GetColumnCount(), qMax(1, pageW));
    info.fromPage = 1;
    info.toPage = int(m_print.rowPages.size() * m_print.colBands.size());
}

void CGridCtrl::OnPrint(QPainter& painter, PrintInfo& info)
{
    // The layout exists just between OnBeginPrinting and OnEndPrinting; without it the remainder
    // below would divide by zero.
    if (m_print.rowPages.empty())
        return;
    // Pages run down all rows of one column band before the next band. With 3 row pages and 2
    // bands, page 5 has index 4: row page 4 % 3 = 1 and band 4 / 3 = 1, both counted from 0.
    const int index = qBound(0, info.currentPage - 1, info.toPage - 1);
    const auto& rows = m_print.rowPages[size_t(index) % m_print.rowPages.size()];
    const auto& cols = m_print.colBands[size_t(index) / m_print.rowPages.size()];
    painter.save();
    PrintHeader(painter, info, m_print.header);
    painter.restore();
    painter.save();
    // The clip is set before the transform because the body is in device dots; afterwards it would
    // be read as grid pixels.
    painter.setClipRect(m_print.body);
    painter.translate(m_print.body.topLeft());
    painter.scale(m_print.scale, m_print.scale);
    // The origin of 1 leaves a pixel for the frame's top and left lines, which PrintRows draws
    // just outside the cells.
    PrintRows(painter, rows.first, rows.second, cols.first, cols.second, QPoint(1, 1));
    painter.restore();
    painter.save();
    PrintFooter(painter, info, m_print.footer);
    painter.restore();
}

void CGridCtrl::OnEndPrinting(QPainter&, PrintInfo&)
{
    m_print = {};
}

void CGridCtrl::PrintRows(QPainter& painter, int fromRow, int toRow, int fromCol, int toCol, QPoint origin)
{
    std::vector<int> rowList, colList;
    for (int r = 0; r < m_fixedRows; ++r)
        if (m_rowHeights[size_t(r)] > 0)
            rowList.push_back(r);
    for (int r = fromRow; r <= toRow; ++r)
        if (m_rowHeights[size_t(r)] > 0)
            rowList.push_back(r);
    for (int c = 0; c < m_fixedCols; ++c)
        if (m_colWidths[size_t(c)] > 0)
            colList.push_back(c);
    for (int c = fromCol; c <= toCol; ++c)
        if (m_colWidths[size_t(c)] > 0)
            colList.push_back(c);
    if (rowList.empty() || colList.empty())
        return;
    for (int row : rowList)
        EnsureRow(row);
    // Both lists hold starting edges, and x and y end one past the last cell: widths 60 and 40
    // from 1 give 1 and 61, with x at 101.
    std::vector<int> xs, ys;
    int x = origin.x();
    for (int c : colList) {
        xs.push_back(x);
        x += m_colWidths[size_t(c)];
    }
    int y = origin.y();
    for (int r : rowList) {
        ys.push_back(y);
        y += m_rowHeights[size_t(r)];
    }
    const QRect area(origin, QPoint(x - 1, y - 1));
    // Intersecting keeps the caller's body clip, so an oversized row cannot run into the footer.
    // The extra pixel admits the outer frame.
    painter.setClipRect(area.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    // Lines first, one grid pixel wide; a cell printed across others covers
    // the lines between them.
    const QColor line = m_printColours ? m_lineColour.darker(130) : QColor(0x90, 0x90, 0x90);
    const bool hLines = m_gridLines & GVL_HORZ;
    const bool vLines = m_gridLines & GVL_VERT;
    for (size_t i = 0; i < rowList.size(); ++i)
        if (hLines || rowList[i] < m_fixedRows)
            painter.fillRect(QRect(origin.x(), ys[i] + m_rowHeights[size_t(rowList[i])] - 1, x - origin.x(), 1), line);
    // With vertical lines off, data columns are still divided down to here, through the fixed
    // rows. If no fixed row is printed, this is the top edge and those lines have no height.
    const int headerBottom = m_fixedRows > 0 && !rowList.empty() && rowList.front() < m_fixedRows
                                 ? ys[0] + GetFixedRowHeight() : origin.y();
    for (size_t j = 0; j < colList.size(); ++j) {
        const int right = xs[j] + m_colWidths[size_t(colList[j])] - 1;
        if (vLines || colList[j] < m_fixedCols)
            painter.fillRect(QRect(right, origin.y(), 1, y - origin.y()), line);
        else
            painter.fillRect(QRect(right, origin.y(), 1, headerBottom - origin.y()), line);
    }
    for (size_t i = 0; i < rowList.size(); ++i) {
        const int row = rowList[i];
        const bool spanned = IsRowSpanned(row);
        for (size_t j = 0; j < colList.size(); ++j) {
            const int col = colList[j];
            // The first printed column at or past kSpanColumn draws the spanning cell up to the
            // right edge. A later column band therefore shows that cell again from its own first
            // data column.
            if (spanned && col >= kSpanColumn) {
                // The spanning cell across the rest of the printed row.
                if (CGridCell* cell = GetCell(row, kSpanColumn))
                    cell->PrintCell(painter, *this, row, kSpanColumn,
                                    QRect(xs[j], ys[i], x - xs[j], m_rowHeights[size_t(row)]).adjusted(0, 0, -1, -1));
                break;
            }
            // Print this cell before fetching another: an override such as CHalvGridCtrl's returns
            // the same object each time.
            CGridCell* cell = GetCell(row, col);
            if (!cell)
                continue;
            // The cell gives up its last pixel at the right and bottom, where the grid lines
            // already lie.
            const QRect rect(xs[j], ys[i], m_colWidths[size_t(col)], m_rowHeights[size_t(row)]);
            cell->PrintCell(painter, *this, row, col, rect.adjusted(0, 0, -1, -1));
        }
    }
    // The outer frame's top and left, just outside the cells.
    painter.fillRect(QRect(origin.x() - 1, origin.y() - 1, x - origin.x() + 1, 1), line);
    painter.fillRect(QRect(origin.x() - 1, origin.y() - 1, 1, y - origin.y() + 1), line);
}

// Header and footer are drawn unscaled in device dots, so the font itself has to grow: 12 pixels
// at 600 dots per inch become 75. The base font needs a pixel size, since QFont reports -1 for one
// set in points and that would end as 1.
QFont CGridCtrl::PageFont(const QPainter& painter, bool bold) const
{
    QFont font = m_fonts[0].font;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() / kScreenDpi : 1.0;
    font.setPixelSize(qMax(1, int(font.pixelSize() * dpi + 0.5)));
    font.setBold(bold);
    return font;
}

void CGridCtrl::PrintHeader(QPainter& painter, PrintInfo&, const QRect& rect)
{
    // An empty title leaves the band blank; the body does not move up.
    if (m_printTitle.isEmpty())
        return;
    painter.setFont(PageFont(painter, true));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_printTitle);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CGridCtrl::PrintFooter(QPainter& painter, PrintInfo& info, const QRect& rect)
{
    painter.setFont(PageFont(painter, false));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                     tr("Page %1 of %2").arg(info.currentPage).arg(info.toPage));
}

} // namespace halv
