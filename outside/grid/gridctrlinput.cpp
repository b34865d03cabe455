// Selection by cell, row or column, and the keys and mouse that move it,
// size columns at their dividers and start edits.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace halv {

using namespace gridparts;

// --- selection --------------------------------------------------------------

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    return m_selection.InRange(row, col);
}

void CGridCtrl::SetFocusCell(int row, int col)
{
    // A cell outside the grid clears the focus. The selection and the anchor stay as they are.
    CCellID cell = ValidCell(row, col) ? CCellID{row, col} : CCellID{};
    if (cell == m_focus)
        return;
    m_focus = cell;
    Invalidate();
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool forceRedraw)
{
    CCellRange r = range;
    if (r.IsValid()) {
        // Ends past the grid are pulled in: with 10 rows, 8 to 15 becomes 8 to 9, and 12 to 15
        // shrinks to row 9 alone.
        r.minRow = qBound(0, r.minRow, GetRowCount() - 1);
        r.maxRow = qBound(0, r.maxRow, GetRowCount() - 1);
        r.minCol = qBound(0, r.minCol, GetColumnCount() - 1);
        r.maxCol = qBound(0, r.maxCol, GetColumnCount() - 1);
        if (GetRowCount() == 0 || GetColumnCount() == 0)
            r = {};
    } else {
        r = {};
    }
    // Unlike ApplySelection, this sends no GVN_SELCHANGED and leaves focus and anchor alone.
    m_selection = r;
    if (forceRedraw)
        Invalidate();
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRedraw)
{
    SetSelectedRange(CCellRange{minRow, minCol, maxRow, maxCol}, forceRedraw);
}

void CGridCtrl::SetSortColumn(int col)
{
    // A column out of range is stored as -1, no sort column. Only the mark is kept here; the rows
    // are not reordered.
    m_sortColumn = col >= 0 && col < GetColumnCount() ? col : -1;
    Invalidate();
}

void CGridCtrl::SetSortAscending(bool ascending)
{
    m_sortAscending = ascending;
    Invalidate();
}

// The parent is told only when the range differs, and after the new state is in place, so a
// handler reads the new selection. In list mode a move along one row changes the focus but not the
// range, so it sends nothing.
void CGridCtrl::ApplySelection(const CCellRange& range, const CCellID& focus)
{
    const CCellRange before = m_selection;
    m_selection = range;
    m_focus = focus;
    Invalidate();
    if (!(before == m_selection))
        SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
}

// Turns one cell into a selection by where it lies: the locked corner takes all scrolled cells, a
// locked row whole columns, a locked column whole rows, any other cell a block. The anchor is the
// end that stays put while extending; a plain selection outside the corner resets it.
void CGridCtrl::SelectAt(const CCellID& cell, bool extend)
{
    if (!cell.IsValid())
        return;
    const int lastRow = GetRowCount() - 1;
    const int lastCol = GetColumnCount() - 1;
    const bool inFixedRow = cell.row < m_fixedRows;
    const bool inFixedCol = cell.col < m_fixedCols;
    if (inFixedRow && inFixedCol) {
        if (m_fixedRowSelection && m_fixedColSelection && lastRow >= m_fixedRows && lastCol >= m_fixedCols)
            ApplySelection({m_fixedRows, m_fixedCols, lastRow, lastCol}, {m_fixedRows, m_fixedCols});
        return;
    }
    if (inFixedRow) {
        if (!m_fixedRowSelection || lastRow < m_fixedRows)
            return;
        int from = cell.col;
        // With the anchor in column 5, extending to the header of column 2 selects columns 2 to 5.
        // The anchor does not move, so a further extension to column 7 gives 5 to 7.
        if (extend && m_anchor.IsValid())
            from = m_anchor.col;
        else
            m_anchor = {m_fixedRows, cell.col};
        ApplySelection({m_fixedRows, qMin(from, cell.col), lastRow, qMax(from, cell.col)}, {m_fixedRows, cell.col});
        return;
    }
    if (inFixedCol) {
        if (!m_fixedColSelection || lastCol < m_fixedCols)
            return;
        int from = cell.row;
        if (extend && m_anchor.IsValid())
            from = m_anchor.row;
        else
            m_anchor = {cell.row, m_fixedCols};
        ApplySelection({qMin(from, cell.row), m_fixedCols, qMax(from, cell.row), lastCol}, {cell.row, m_fixedCols});
        return;
    }
    if (!extend || !m_anchor.IsValid())
        m_anchor = cell;
    // The anchor may lie on any side of the cell, so the corners are sorted: anchor (5, 3) and
    // cell (2, 6) give rows 2 to 5 and columns 3 to 6.
    CCellRange range{qMin(m_anchor.row, cell.row), qMin(m_anchor.col, cell.col), qMax(m_anchor.row, cell.row),
                     qMax(m_anchor.col, cell.col)};
    // List mode widens the block to whole rows, while the focus keeps the column that was picked.
    if (m_listMode) {
        range.minCol = m_fixedCols;
        range.maxCol = lastCol;
    }
    ApplySelection(range, cell);
}

// With home or end set, dRow only chooses the axis: nonzero moves along rows, zero along columns.
// Otherwise dRow and dCol give the direction, and page repeats the row step.
void CGridCtrl::MoveFocus(int dRow, int dCol, bool extend, bool page, bool home, bool end)
{
    const int rows = GetRowCount();
    const int cols = GetColumnCount();
    if (rows <= m_fixedRows || cols <= m_fixedCols)
        return;
    // Without a focus the move counts from the first scrolled cell, and a focus in the locked part
    // is pushed out of it first.
    CCellID cell = m_focus.IsValid() ? m_focus : CCellID{m_fixedRows, m_fixedCols};
    cell.row = qMax(cell.row, m_fixedRows);
    cell.col = qMax(cell.col, m_fixedCols);
    auto visibleRow = [&](int r) { return m_rowHeights[size_t(r)] > 0; };
    auto visibleCol = [&](int c) { return m_colWidths[size_t(c)] > 0; };
    // Finds the next cell in direction d that is not hidden, or stays at from when there is none
    // before the limit. d must not be 0, or a hidden start would loop for ever.
    auto step = [](int from, int d, int lo, int hi, auto visible) {
        int at = from;
        for (int i = from + d; i >= lo && i <= hi; i += d)
            if (visible(i)) {
                at = i;
                break;
            }
        return at;
    };
    if (home || end) {
        if (dRow) { // Ctrl: rows
            const int target = home ? m_fixedRows : rows - 1;
            // A hidden target is left by stepping inwards: with one locked column and column 1
            // hidden, Home lands on column 2.
            cell.row = visibleRow(target) ? target : step(target, home ? 1 : -1, m_fixedRows, rows - 1, visibleRow);
        } else {
            const int target = home ? m_fixedCols : cols - 1;
            cell.col = visibleCol(target) ? target : step(target, home ? 1 : -1, m_fixedCols, cols - 1, visibleCol);
        }
    } else if (page) {
        // A page is one row less than fits, counted in default row heights: a 220 pixel view with
        // a 20 pixel header and 20 pixel rows gives 200 / 20 - 1 = 9. The inner qMax prevents
        // division by zero, the outer one makes a page move at least one row.
        const int pageRows = qMax(1, (viewport()->height() - GetFixedRowHeight()) / qMax(1, m_defaultRowHeight) - 1);
        for (int i = 0; i < pageRows; ++i)
            cell.row = step(cell.row, dRow, m_fixedRows, rows - 1, visibleRow);
    } else {
        if (dRow)
            cell.row = step(cell.row, dRow, m_fixedRows, rows - 1, visibleRow);
        if (dCol)
            cell.col = step(cell.col, dCol, m_fixedCols, cols - 1, visibleCol);
    }
    SelectAt(cell, extend);
    EnsureVisible(cell.row, cell.col);
}


void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: MoveFocus(-1, 0, shift); return;
    case Qt::Key_Down: MoveFocus(1, 0, shift); return;
    case Qt::Key_Left: MoveFocus(0, -1, shift); return;
    case Qt::Key_Right: MoveFocus(0, 1, shift); return;
    case Qt::Key_PageUp: MoveFocus(-1, 0, shift, true); return;
    case Qt::Key_PageDown: MoveFocus(1, 0, shift, true); return;
    // The 1 is no direction here, it only names the axis: Ctrl goes to the first row in the same
    // column, plain Home to the first column in the same row.
    case Qt::Key_Home: MoveFocus(ctrl ? 1 : 0, ctrl ? 0 : 1, shift, false, true, false); return;
    case Qt::Key_End: MoveFocus(ctrl ? 1 : 0, ctrl ? 0 : 1, shift, false, false, true); return;
    case Qt::Key_F2:
        if (m_focus.IsValid())
            EditCell(m_focus.row, m_focus.col);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // A printable character starts an edit with itself as the new text; control characters such as
    // Backspace fail isPrint. If the cell refuses the edit, the key goes on to the base class.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint() && m_focus.IsValid()) {
        if (EditCell(m_focus.row, m_focus.col, text))
            return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus from an open edit box already commits it through eventFilter; the check
    // below ends one that is still open.
    setFocus();
    if (m_edit)
        EndEditing();
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Dividers are tested before cells, so a press on one starts sizing and leaves the selection
    // alone.
    const int divider = ColumnDividerAt(pos);
    if (divider >= 0) {
        m_mouseMode = MouseMode::SizingColumn;
        m_sizingCol = divider;
        m_sizingStartX = pos.x();
        m_sizingStartWidth = GetColumnWidth(divider);
        return;
    }
    const CCellID cell = GetCellFromPt(pos);
    if (!cell.IsValid())
        return;
    SelectAt(cell, event->modifiers() & Qt::ShiftModifier);
    // Only a press on a scrolled cell starts a drag; one on a header selects once.
    if (!IsCellFixed(cell.row, cell.col))
        m_mouseMode = MouseMode::Selecting;
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_mouseMode) {
    case MouseMode::SizingColumn: {
        const int least = m_allowColHide ? 0 : 1;
        // The width is worked out from the press, not from the last move, so errors cannot add up:
        // 80 wide, pressed at x 200 and dragged to 170, gives 50. The lower limit is 1 pixel
        // unless columns may be hidden.
        SetColumnWidth(m_sizingCol, qMax(least, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    case MouseMode::Selecting: {
        CCellID cell = GetCellFromPt(pos);
        // Moves within the focus cell are skipped, and the locked cells cannot turn a block drag
        // into a row or column selection.
        if (cell.IsValid() && !IsCellFixed(cell.row, cell.col) && !(cell == m_focus)) {
            SelectAt(cell, true);
            EnsureVisible(cell.row, cell.col);
        }
        return;
    }
    default:
        viewport()->setCursor(ColumnDividerAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        break;
    }
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_mouseMode = MouseMode::Nothing;
    m_sizingCol = -1;
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const int divider = ColumnDividerAt(pos);
    if (divider >= 0) {
        AutoSizeColumn(divider);
        m_mouseMode = MouseMode::Nothing;
        return;
    }
    const CCellID cell = GetCellFromPt(pos);
    // Locked cells are reported too. No edit starts here; that is left to whoever receives the
    // message.
    if (cell.IsValid())
        SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

// An ignored context menu event is passed on by Qt to the parent widget.
void CGridCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The owner shows the menu.
    event->ignore();
}

} // namespace halv
