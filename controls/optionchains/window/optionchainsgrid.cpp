/*
 * Extends the base grid with sorting, copying, printing and mouse handling for a chain table.
 * SortColumn turns header names into key columns and types, which QuickSort and its compare
 * methods then read from the members. Mouse and menu handlers record the clicked cell before they
 * pass the event on, so that the parent window can ask for it while it handles the event. A change
 * of column width ends in SyncTwinWidths, which brings the twin grid into line.
 */
#include "controls/optionchains/window/optionchainsgrid.h"

#include "controls/optionchains/engine/chainsortkey.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainslog.h"

#include "platform/clipboard.h"
#include "platform/oledatetime.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace halv::optionchains {

COptionChainsGrid::COptionChainsGrid(QWidget* parent) : CGridCtrl(parent) {}

// The cell is used without a null check, so row and col must lie inside the grid; the sort tests
// its key columns before it calls this.
QString& COptionChainsGrid::CellText(int row, int col) const
{
    // Cells are objects of their rows: a reference travels with its row.
    return const_cast<QString&>(const_cast<COptionChainsGrid*>(this)->GetCell(row, col)->GetText());
}

// Negative means the row belongs before the pivot, positive after it. The first key that differs
// decides, and 0 means a tie on the usable keys. A key without a column or a pivot text is
// skipped. The cap of 3 matters because m_sortKeyCount holds the full length of the caller's list.
int COptionChainsGrid::CompareToPivot(int row, const QString* const pivot[3]) const
{
    for (int k = 0; k < std::min(m_sortKeyCount, 3); ++k) {
        const int col = m_sortKeyColumn[k];
        if (col < 0 || col >= GetColumnCount() || !pivot[k])
            continue;
        int c = CompareChainCells(ChainKeyType(m_sortKeyType[k]), CellText(row, col), *pivot[k]);
        if (!m_sortAscending[k])
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

int COptionChainsGrid::CompareRows(int a, int b) const
{
    const QString* held[3] = {};
    for (int k = 0; k < std::min(m_sortKeyCount, 3); ++k)
        if (m_sortKeyColumn[k] >= 0 && m_sortKeyColumn[k] < GetColumnCount())
            held[k] = &CellText(b, m_sortKeyColumn[k]);
    return CompareToPivot(a, held);
}

// Sorts rows lo to hi in place around the middle row. With keys 3, 1, 2 in rows 1 to 3 the pivot
// is 1: rows 1 and 2 swap, i ends at 2 and j at 1, and only rows 2 to 3 are sorted again. If no
// key has a column, every comparison ties and the order stays.
void COptionChainsGrid::QuickSort(int lo, int hi)
{
    if (m_sortKeyColumn[0] >= GetColumnCount())
        return;
    // -1 stands for the last row; a grid without data rows then ends at the next test.
    if (hi == -1)
        hi = GetRowCount() - 1;
    if (hi <= lo)
        return;
    // The pivot's cells, not copies of their texts: they move with their row.
    const int middle = (lo + hi) / 2;
    const QString* pivot[3] = {};
    for (int k = 0; k < std::min(m_sortKeyCount, 3); ++k)
        if (m_sortKeyColumn[k] >= 0 && m_sortKeyColumn[k] < GetColumnCount())
            pivot[k] = &CellText(middle, m_sortKeyColumn[k]);
    int i = lo;
    int j = hi;
    while (i <= j) {
        while (i < hi && CompareToPivot(i, pivot) < 0)
            ++i;
        while (j > lo && CompareToPivot(j, pivot) > 0)
            --j;
        if (i > j)
            break;
        // Rows that tie are left where they are, which saves a swap; both indexes still step on
        // below, so equal keys cannot stall the loop.
        if (CompareRows(i, j) > 0)
            SwapRows(i, j);
        ++i;
        --j;
    }
    if (j > lo)
        QuickSort(lo, j);
    if (i < hi)
        QuickSort(i, hi);
}

void COptionChainsGrid::SortColumn(const QStringList& columns, const QStringList& orders)
{
    m_sortKeyCount = int(columns.size());
    for (int k = 0; k < 3; ++k) {
        m_sortKeyColumn[k] = -1;
        m_sortKeyType[k] = int(ChainKeyType::Text);
        if (k >= columns.size())
            continue;
        // The first header with this text wins; a name not found leaves the column at -1, and the
        // comparisons pass over that key.
        for (int col = 0; col < GetColumnCount(); ++col)
            if (GetItemText(0, col) == columns[k]) {
                m_sortKeyColumn[k] = col;
                break;
            }
        m_sortKeyType[k] = int(ChainKeyTypeOf(columns[k]));
    }
    for (int k = 0; k < std::min<int>(int(orders.size()), 3); ++k)
        m_sortAscending[k] = orders[k] == QLatin1String(kAscending);
    // Selection and focus are cell positions, not rows, so after the sort they would point at
    // different data.
    SetSelectedRange(CCellRange{});
    SetFocusCell(-1, -1);
    // Drawing is switched back on only if it was on before, so a caller that had stopped it keeps
    // it stopped.
    const bool drawing = IsRedrawAllowed();
    SetRedraw(false);
    // Starting below the fixed rows keeps the headers out of the sort.
    QuickSort(GetFixedRowCount(), -1);
    if (drawing)
        SetRedraw(true);
}

void COptionChainsGrid::ShowRow(int row)
{
    SetAllowRowHide(false);
    SetRowHeight(row, GetDefaultRowHeight());
}

// A hidden row is one of height 0. ShowRow gives it the default height, not the one it had before.
void COptionChainsGrid::HideRow(int row)
{
    SetAllowRowHide(true);
    SetRowHeight(row, 0);
}

int COptionChainsGrid::GetFirstSelectedRow() const
{
    return GetSelectedCellRange().minRow;
}

// Without a twin the window is not told either. Only widths that differ are written.
void COptionChainsGrid::SyncTwinWidths()
{
    if (!m_twin)
        return;
    for (int col = 0; col < GetColumnCount(); ++col)
        if (GetColumnWidth(col) != m_twin->GetColumnWidth(col))
            m_twin->SetColumnWidth(col, GetColumnWidth(col));
    m_twin->Invalidate();
    SendMessageToParent(0, 0, kWidthsSyncedCode);
}

QString COptionChainsGrid::SelectedRowsText()
{
    const CCellRange range = GetSelectedCellRange();
    QString text;
    if (!range.IsValid())
        return text;
    // A row counts as selected by its column 0 cell. Rows holding X and Y there give "X\r\nY\r\n".
    for (int row = range.minRow; row <= range.maxRow; ++row)
        if (GetColumnCount() > 0 && row < GetRowCount() && IsCellSelected(row, 0))
            text += GetItemText(row, 0) + QStringLiteral("\r\n");
    return text;
}

// The counter runs on from pagesBefore while info counts this grid's own pages: with 3 pages
// before and pages 1 to 2 here, the footers say 4 and 5 and the result is 5. If printing is
// already cancelled, no page is printed and pagesBefore comes back.
int COptionChainsGrid::PrintPages(int totalPages, int pagesBefore, QPainter& painter, PrintInfo& info)
{
    m_totalPages = totalPages;
    m_pageCounter = pagesBefore;
    OnBeginPrinting(painter, info);
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        if (!StartPage(info))
            break;
        info.currentPage = page;
        // Raised before OnPrint, because the footer prints this number.
        ++m_pageCounter;
        OnPrint(painter, info);
        info.continuePrinting = EndPage(info) > 0;
    }
    OnEndPrinting(painter, info);
    return m_pageCounter;
}

void COptionChainsGrid::PrintHeader(QPainter& painter, PrintInfo&, const QRect& rect)
{
    painter.setFont(PageFont(painter, true));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (!GetPrintTitle().isEmpty())
        painter.drawText(rect, flags | Qt::AlignHCenter, GetPrintTitle());
    painter.drawText(rect, flags | Qt::AlignRight, QString::fromLatin1(kCaptionAlone));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void COptionChainsGrid::PrintFooter(QPainter& painter, PrintInfo&, const QRect& rect)
{
    // The first arg fills the lowest numbered marker, so the page comes before the total.
    const QString left = QString::fromLatin1(kPageFormat).arg(m_pageCounter).arg(m_totalPages);
    const QString right = OleDateTime::GetCurrentTime().FormatQ(kFooterDateFormat);
    painter.setPen(Qt::black);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setFont(PageFont(painter, true));
    painter.setBackgroundMode(Qt::TransparentMode);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (!left.isEmpty())
        painter.drawText(rect, flags | Qt::AlignLeft, left);
    if (!right.isEmpty())
        painter.drawText(rect, flags | Qt::AlignRight, right);
}

void COptionChainsGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Only Ctrl+C: the grid takes no paste, cut or other Ctrl keys.
        if (event->key() == Qt::Key_C && !Clipboard::setText(SelectedRowsText()))
            qCWarning(lcOptionChains) << "rows not copied: no clipboard";
        event->accept();
        return;
    }
    // The selection is compared around the base call, so the parent hears only of keys that
    // changed it.
    const CCellRange before = GetSelectedCellRange();
    CGridCtrl::keyPressEvent(event);
    if (!(GetSelectedCellRange() == before))
        SendMessageToParent(0, 0, GVN_SELCHANGED);
}

void COptionChainsGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const CCellID cell = GetCellFromPt(pos);
    // Recorded before the header test, so a click on a header also updates the clicked cell.
    m_clickedRow = cell.row;
    m_clickedColumn = cell.col;
    // The header selects nothing; only its dividers are taken.
    if (cell.IsValid() && cell.row < GetFixedRowCount() && ColumnDividerAt(pos) < 0 && !IsSizing())
        return;
    CGridCtrl::mousePressEvent(event);
}

void COptionChainsGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base class handles the release, since that may end the sizing mode.
    const bool sizing = GetMouseMode() == MouseMode::SizingColumn;
    CGridCtrl::mouseReleaseEvent(event);
    if (sizing)
        SyncTwinWidths();
}

void COptionChainsGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_doubleClickMarker = 1;
    const QPoint pos = event->position().toPoint();
    const CCellID cell = GetCellFromPt(pos);
    m_clickedRow = cell.row;
    m_clickedColumn = cell.col;
    if (cell.IsValid() && IsCellVisible(0, cell.col)) {
        const QRect header = GetCellRect(0, cell.col);
        // A divider belongs to the column on its left. With a capture range of 3 and a header
        // starting at x 100, a double click at 102 in column 2 counts as column 1; column 0 has no
        // left neighbour.
        if (pos.x() - header.left() < GetResizeCaptureRange() && cell.col > 0)
            m_clickedColumn = cell.col - 1;
        CGridCtrl::mouseDoubleClickEvent(event);
        if (ColumnDividerAt(pos) >= 0)
            SyncTwinWidths();
    }
    m_doubleClickMarker = 0;
}

void COptionChainsGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_contextMenuMarker = 1;
    // A menu opened from the keyboard has no mouse cell, so the focus cell stands in.
    CCellID cell = GetFocusCell();
    // A right click means the row under the mouse; one outside the
    // selection takes the selection with it, as lists do.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const CCellID at = GetCellFromPt(event->pos());
        if (at.IsValid())
            cell = at;
        const CCellRange range = GetSelectedCellRange();
        if (at.IsValid() && at.row >= GetFixedRowCount()
            && !(range.IsValid() && at.row >= range.minRow && at.row <= range.maxRow)) {
            SetSelectedRange(at.row, 0, at.row, GetColumnCount() - 1);
            SetFocusCell(at.row, at.col);
            Invalidate();
        }
    }
    m_clickedRow = cell.row;
    m_clickedColumn = cell.col;
    // The window shows the menu and reads the clicked cell while the marker
    // says where the menu came from.
    if (QWidget* owner = parentWidget()) {
        // The event is rebuilt because its position must be in the owner's coordinates. sendEvent
        // returns only after the owner has handled it, so the marker is still set and the local
        // event still exists.
        QContextMenuEvent passed(event->reason(), owner->mapFromGlobal(event->globalPos()), event->globalPos(),
                                 event->modifiers());
        QCoreApplication::sendEvent(owner, &passed);
    }
    // Accepting stops Qt from passing the original event to the parent as well, which would
    // deliver the request twice.
    event->accept();
    m_contextMenuMarker = 0;
}

} // namespace halv::optionchains
