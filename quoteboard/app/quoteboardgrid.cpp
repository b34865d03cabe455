/*
 * Turns key presses and mouse gestures into operations on the list, which the view and its
 * document carry out. A key press first notes the focus cell, then follows the shape of the
 * selection: whole rows or columns move with the arrows, while a single cell is edited or left to
 * the base grid. Mouse press, move and release share the drag state and the widths noted at the
 * press, so that the release can tell a header drag from a resize. Selecting a whole row or column
 * moves the focus but not m_remembered, to which the selection can shrink back.
 */
#include "quoteboard/app/quoteboardgrid.h"

#include "platform/windowmessages.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace halv {

using namespace qbapp;

CQuoteboardGrid::CQuoteboardGrid(CQuoteboardView* view, QWidget* parent) : CGridCtrl(parent), m_view(view)
{
    setObjectName(QStringLiteral("quoteboardGrid"));
}

void CQuoteboardGrid::SetRememberedFocus(int row, int col)
{
    m_remembered = CCellID{row, col};
    SetFocusCell(row, col);
}

void CQuoteboardGrid::PrepareRow(int row)
{
    m_view->PrepareRow(row);
}

// The typing flag drops only after the view has taken the text. Until then SetCellText still skips
// the focus cell, unless the view ends the state itself through SetTyping.
void CQuoteboardGrid::OnEndEditCell(int row, int col, const QString& text)
{
    m_view->EndCellEdit(row, col, text);
    m_typing = false;
}

// True for one or several rows, as only the columns are tested. With 1 fixed column and 12 in all,
// a range over columns 1 to 11 or 0 to 11 counts, and 1 to 10 does not.
bool CQuoteboardGrid::IsWholeRowsSelected() const
{
    const CCellRange s = GetSelectedCellRange();
    return s.IsValid() && s.minCol <= GetFixedColumnCount() && s.maxCol >= GetColumnCount() - 1;
}

// The range must reach the very last grid row, the hidden entry row included: with 30 rows, 1 to
// 29 counts and 1 to 28 does not. Code that selects a column must therefore go to GetRowCount() -
// 1.
bool CQuoteboardGrid::IsWholeColumnsSelected() const
{
    const CCellRange s = GetSelectedCellRange();
    return s.IsValid() && s.minRow <= 1 && s.maxRow >= GetRowCount() - 1;
}

void CQuoteboardGrid::SelectWholeRow(int row)
{
    // The focus stays in the remembered column, and at least in column 1, so that a later shrink
    // does not land on the row numbers.
    SetFocusCell(row, qMax(1, m_remembered.col));
    SetSelectedRange(row, GetFixedColumnCount(), row, GetColumnCount() - 1);
}

void CQuoteboardGrid::SelectWholeColumn(int col)
{
    SetFocusCell(qMax(1, m_remembered.row), col);
    SetSelectedRange(1, col, GetRowCount() - 1, col);
}

// Goes back from a whole row or column to the single cell noted last; without a valid one the
// selection stays as it is.
void CQuoteboardGrid::ShrinkToRemembered()
{
    if (!m_remembered.IsValid())
        return;
    SetFocusCell(m_remembered.row, m_remembered.col);
    SetSelectedRange(m_remembered.row, m_remembered.col, m_remembered.row, m_remembered.col);
}

bool CQuoteboardGrid::ArrowOnWholeRows(int key)
{
    CQuoteboardDoc& d = m_view->Document();
    // Only the first row of the selection moves: with rows 3 to 5 selected, row 3 moves and is the
    // only one selected afterwards.
    const int row = GetSelectedCellRange().minRow;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (key == Qt::Key_Up && row <= 1) {
            SetFocusCell(1, qMax(1, m_remembered.col));
            return true;
        }
        if (key == Qt::Key_Down && row >= GetRowCount() - 1)
            return true;
        // EditStructure returns where the row now stands, and the selection follows that value
        // instead of assuming row - 1 or row + 1.
        const int to = d.EditStructure(row, row, key == Qt::Key_Up ? CQuoteboardDoc::kMoveRowUp
                                                                   : CQuoteboardDoc::kMoveRowDown);
        SelectWholeRow(to);
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        ShrinkToRemembered();
    return true;
}

bool CQuoteboardGrid::ArrowOnWholeColumns(int key)
{
    CQuoteboardDoc& d = m_view->Document();
    const int col = GetSelectedCellRange().minCol;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const bool left = key == Qt::Key_Left;
        // The right limit is the last shown column, not the grid's column count, since hidden
        // columns follow it. With the last shown at 8, column 7 still moves right, while column 8
        // only has its focus set again.
        if ((left && col > 1) || (!left && col < d.tables.columns.GetLastShownPosition())) {
            const int to = d.EditStructure(col, col, left ? CQuoteboardDoc::kMoveColumnLeft
                                                          : CQuoteboardDoc::kMoveColumnRight);
            SelectWholeColumn(to);
        } else {
            SetFocusCell(qMax(1, m_remembered.row), col);
        }
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        ShrinkToRemembered();
    return true;
}

void CQuoteboardGrid::MoveDownOnReturn()
{
    const CCellID at = GetFocusCell();
    if (!at.IsValid())
        return;
    // Stops above the entry row: with 30 rows, 27 goes to 28, and 28 stays because qMin(29, 28) is
    // 28. The inner qMax keeps the result off the header in a grid of one or two rows.
    const int below = qMin(at.row + 1, qMax(1, GetRowCount() - 2));
    SetRememberedFocus(below, at.col);
    SetSelectedRange(below, at.col, below, at.col);
}

bool CQuoteboardGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InPlaceEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_view->Document().movementOnReturnKey) {
            // The edit must end before the focus moves, because the view commits typed text into
            // the focus cell's row; the other way round it would go to the row below.
            EndEditing();
            MoveDownOnReturn();
            return true;
        }
    }
    return CGridCtrl::eventFilter(watched, event);
}

void CQuoteboardGrid::keyPressEvent(QKeyEvent* event)
{
    CQuoteboardDoc& d = m_view->Document();
    // Taken afresh at each key, so it follows a moved row: once SelectWholeRow has put the focus
    // at (5, 3), a Left key shrinks the selection to (5, 3), not to where the row came from.
    m_remembered = GetFocusCell();
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (key == Qt::Key_Insert) {
        d.OnInsert();
        return;
    }
    if (key == Qt::Key_Delete) {
        d.OnDelete();
        return;
    }
    const bool rows = IsWholeRowsSelected();
    const bool columns = IsWholeColumnsSelected();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A whole row or column first becomes one cell, so that the step down starts from the
        // remembered cell and not from the range.
        if (rows || columns)
            ShrinkToRemembered();
        if (d.movementOnReturnKey)
            MoveDownOnReturn();
        else
            CGridCtrl::keyPressEvent(event);
        return;
    }
    // With the whole grid selected there is no single row or column to move: arrows shrink the
    // selection and other keys are swallowed, so typing starts no edit.
    if (rows && columns) {
        if (arrow)
            ShrinkToRemembered();
        return;
    }
    if (rows) {
        ArrowOnWholeRows(key);
        return;
    }
    if (columns) {
        ArrowOnWholeColumns(key);
        return;
    }
    const CCellID at = m_remembered;
    const bool hasFormula = at.IsValid() && d.formulas.HasFormulaAt(at.row, at.col);
    const bool moving = arrow || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
                        key == Qt::Key_End;
    if (at.IsValid() && (key == Qt::Key_F2 || event->text() == QLatin1String("#"))) {
        // The edit shows a formula's text, not its value.
        const QString start = event->text() == QLatin1String("#") ? QStringLiteral("#")
                              : hasFormula                         ? d.formulas.GetFormulaText(at.row, at.col)
                                                                   : QString();
        // The flag is set only when an edit really opened; otherwise refreshes would keep skipping
        // a cell nobody is typing in.
        if (EditCell(at.row, at.col, start))
            m_typing = true;
        return;
    }
    // A typed character replaces a formula rather than its value.
    if (hasFormula && !moving && !event->text().isEmpty() && at.IsValid())
        SetItemText(at.row, at.col, QString());
    CGridCtrl::keyPressEvent(event);
    // The base class decides whether the key opens an edit, so the typing state is read from the
    // result, and only for the cell the key was pressed in.
    if (IsEditing() && EditingCell() == at)
        m_typing = true;
    // The cursor never rests in the last grid row, which only takes typing.
    const CCellRange s = GetSelectedCellRange();
    // With 30 rows, a cursor that reached row 29 goes back to 28, in the column it had before the
    // key. With two rows or fewer the step back would land on the header, hence the last
    // condition.
    if (!IsEditing() && s.IsValid() && s.maxRow >= GetRowCount() - 1 && GetRowCount() > 2) {
        const int row = GetRowCount() - 2;
        const int col = qMax(1, m_remembered.col);
        SetFocusCell(row, col);
        SetSelectedRange(row, col, row, col);
    }
}

void CQuoteboardGrid::mousePressEvent(QMouseEvent* event)
{
    // The release compares against these widths to find which columns the mouse resized.
    m_widthsAtPress.clear();
    for (int c = 0; c < GetColumnCount(); ++c)
        m_widthsAtPress.push_back(GetColumnWidth(c));
    m_rowDrag = m_columnDrag = m_dragging = false;
    const QPoint at = event->position().toPoint();
    const CCellID cell = GetCellFromPt(at);
    // A right click outside the selection selects what it hit first, so
    // that the menu's commands (Insert among them) act where it was.
    if (event->button() == Qt::RightButton && cell.IsValid() && !(cell.row == 0 && cell.col == 0)
        && !GetSelectedCellRange().InRange(cell.row, cell.col)) {
        // The column selection runs through the entry row, as IsWholeColumnsSelected requires.
        const int lastRow = GetRowCount() - 1;
        SetRememberedFocus(qMax(1, cell.row), qMax(1, cell.col));
        if (cell.row == 0)
            SetSelectedRange(1, cell.col, lastRow, cell.col);
        else if (cell.col == 0)
            SetSelectedRange(cell.row, GetFixedColumnCount(), cell.row, GetColumnCount() - 1);
        else
            SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
    }
    // A press on a divider belongs to resizing, so it starts no drag. Here the drag is only
    // possible; m_dragging turns true with the first move over a valid target.
    if (event->button() == Qt::LeftButton && cell.IsValid() && !(cell.row == 0 && cell.col == 0)
        && ColumnDividerAt(at) < 0) {
        m_dragSource = cell;
        m_columnDrag = cell.row == 0;
        m_rowDrag = cell.col == 0;
    }
    CGridCtrl::mousePressEvent(event);
}

void CQuoteboardGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || (!m_rowDrag && !m_columnDrag) || IsSizing()) {
        CGridCtrl::mouseMoveEvent(event);
        return;
    }
    const CCellID cell = GetCellFromPt(event->position().toPoint());
    const int lastShown = m_view->Document().tables.columns.GetLastShownPosition();
    // Outside the grid, on the entry row or past the last shown column the previous target stands,
    // and a release there drops onto it.
    if (!cell.IsValid() || cell.row > GetRowCount() - 2 || cell.col > lastShown)
        return;
    m_dragging = true;
    // The target row or column shows as selected while the button is down.
    if (m_columnDrag) {
        // Over the row numbers, column 0, the target becomes column 1.
        m_dragTarget = qMax(1, cell.col);
        SetFocusCell(qMax(1, cell.row), m_dragTarget);
        SetSelectedRange(1, m_dragTarget, GetRowCount() - 1, m_dragTarget);
    } else {
        m_dragTarget = qMax(1, cell.row);
        SetFocusCell(m_dragTarget, qMax(1, cell.col));
        SetSelectedRange(m_dragTarget, GetFixedColumnCount(), m_dragTarget, GetColumnCount() - 1);
    }
}

void CQuoteboardGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const bool column = m_columnDrag;
        const int from = column ? m_dragSource.col : m_dragSource.row;
        const int to = m_dragTarget;
        // Direction, source and target are copied before the flags are cleared, and the base class
        // finishes its own release before the list is rearranged.
        m_rowDrag = m_columnDrag = m_dragging = false;
        CGridCtrl::mouseReleaseEvent(event);
        m_view->MoveRowOrColumn(from, to, column);
        if (column)
            SelectWholeColumn(to);
        else
            SelectWholeRow(to);
        return;
    }
    m_rowDrag = m_columnDrag = false;
    CGridCtrl::mouseReleaseEvent(event);
    // A column resized by the mouse keeps a width of at least 10 pixels.
    for (int c = 0; c < GetColumnCount() && size_t(c) < m_widthsAtPress.size(); ++c) {
        if (GetColumnWidth(c) == m_widthsAtPress[size_t(c)])
            continue;
        const int width = qMax(kMinColumnWidth, GetColumnWidth(c));
        SetColumnWidth(c, width);
        // Posted, not sent: the view's WindowProc stores the width and repaints the grid after
        // this mouse event is done.
        postMessage(m_view->GetSafeHwnd(), kColumnWidthMessage, WParam(c), LParam(width));
    }
    m_widthsAtPress.clear();
}

void CQuoteboardGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    CQuoteboardDoc& d = m_view->Document();
    // The selection decides here, not the cell under the pointer; a fully selected grid is not
    // sorted.
    if (IsWholeColumnsSelected() && !IsWholeRowsSelected()) {
        d.OnSortSelection(true);
        return;
    }
    const CCellID cell = GetCellFromPt(event->position().toPoint());
    if (!cell.IsValid() || cell.row < 1 || cell.col < 1 || !d.tables.symbols.IsSymbolRow(cell.row)) {
        // A double click on a divider sizes its column to fit: the list keeps
        // that width, as it keeps one dragged by the mouse.
        std::vector<int> before;
        for (int c = 0; c < GetColumnCount(); ++c)
            before.push_back(GetColumnWidth(c));
        CGridCtrl::mouseDoubleClickEvent(event);
        for (int c = 0; c < GetColumnCount() && size_t(c) < before.size(); ++c) {
            if (GetColumnWidth(c) == before[size_t(c)])
                continue;
            const int width = qMax(kMinColumnWidth, GetColumnWidth(c));
            SetColumnWidth(c, width);
            postMessage(m_view->GetSafeHwnd(), kColumnWidthMessage, WParam(c), LParam(width));
        }
        return;
    }
    // The column's id, not its position, picks the action, so it still fits after columns have
    // been moved.
    const int id = d.tables.columns.GetIdAt(cell.col);
    SetRememberedFocus(cell.row, cell.col);
    if (id == d.newsId || id == d.headlineId)
        d.OnLaunch(kNewsCommand);
    else if (id == d.alertsId)
        d.OnAlerts();
    else if (id == d.notesId)
        d.OnEditNote(cell.row);
    else
        d.OnLaunch(kSnapQuoteCommand);
}

} // namespace halv
