/*
 * Carries out the user's editing, sorting, clipboard and print commands on the open list, and
 * chooses what the status bar says about it. Most structural commands save the selection, change
 * the row- and column-keyed tables through EditStructure or the view, let the view rebuild the
 * grid and refresh the symbols, then restore the selection and set the modified flag. SetWindows
 * has to come first, because without a view a command does nothing or only flips its setting. The
 * manual sort, the auto-sort dialog and the timer tick share sortColumn, sortAscending and
 * autoSort. While autoSort is set, a manual sort is refused and a deletion asks to turn it off
 * first.
 */
#include "quoteboard/app/quoteboarddoc.h"

#include "common/feedlinkstate.h"
#include "common/symbolsearch.h"
#include "datalayer/l1datastore.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/insertcolumns.h"
#include "quoteboard/app/insertdeletechoicedlg.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/notedlg.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/symbolcheck.h"
#include "outside/grid/gridprintdialog.h"
#include "quoteboard/core/valuetext.h"

#include <QPrinter>

#include <utility>

namespace halv {

using namespace qbapp;
using qb::Text;

CQuoteboardDoc::CQuoteboardDoc(bool withRegistry) : m_files(withRegistry)
{
    m_sort.SetDocument(this);
    m_files.ApplyToDocument(*this);
    m_title = Text(kUntitled);
}

CQuoteboardDoc::~CQuoteboardDoc()
{
    // This body runs before the members and the base class are destroyed, so the flag is already
    // down while they go.
    feedActive = false;
}

void CQuoteboardDoc::SetWindows(CMainFrame* frame, CQuoteboardView* view)
{
    m_frame = frame;
    m_view = view;
    // FrameHwnd reads m_frame, so the frame has to be stored before this call. A null frame hands
    // the alerts kNoWindow.
    alerts.SetFrameWindow(FrameHwnd());
}

Hwnd CQuoteboardDoc::FrameHwnd() const
{
    return m_frame ? m_frame->GetSafeHwnd() : kNoWindow;
}

// Pane 0 text is remembered even when there is no frame or a link's text is shown in its place, so
// that the link functions can put it back later. The tests run in order of weight: unwatched
// symbols and stale headlines replace only "Ready", while an unanswered quote link replaces any
// message. With stale headlines a backup message still shows; with unanswered quotes it does not.
void CQuoteboardDoc::SetStatus(const QString& text, int pane)
{
    if (pane == 0)
        m_message = text;
    if (!m_frame)
        return;
    // Ready is no word for a list whose symbols are not watched, nor for one
    // whose headlines stopped.
    if (pane == 0 && m_noFeed && text == Text(kReady))
        m_frame->SetStatusText(FeedLinkState::AbsentText() + Text(kNotWatchedTail), pane);
    else if (pane == 0 && QuotesStale()) // the quotes' own link says more than any message
        m_frame->SetStatusText(m_quoteLink->StatusText(), pane);
    else if (pane == 0 && HeadlinesStale() && text == Text(kReady))
        m_frame->SetStatusText(m_headlineLink->StatusText(), pane);
    else
        m_frame->SetStatusText(text, pane);
}

bool CQuoteboardDoc::HeadlinesStale() const
{
    return m_headlineLink && m_headlineLink->IsStale();
}

bool CQuoteboardDoc::QuotesStale() const
{
    // A lost link closes the list, and one never made leaves its symbols
    // unwatched: each is said its own way.
    return m_quoteLink && m_quoteLink->state() == FeedLinkState::State::Unanswered;
}

// Sends the remembered message through SetStatus again, which decides anew whether the link's text
// covers it. The same call therefore serves both when the feed stops answering and when it comes
// back, and the grid is marked or unmarked by the same test.
void CQuoteboardDoc::ShowQuoteLink()
{
    SetStatus(m_message.isEmpty() ? Text(kReady) : m_message, 0);
    if (m_view)
        FeedLinkState::MarkStale(&m_view->Grid(), QuotesStale());
}

void CQuoteboardDoc::ShowHeadlineLink()
{
    SetStatus(m_message.isEmpty() ? Text(kReady) : m_message, 0);
    if (m_view)
        m_view->ShowHeadlineColumns();
}

// While a pass holds the count, a change is only noted in m_countDue, and ReleaseSymbolCount shows
// it later.
void CQuoteboardDoc::ShowSymbolCount()
{
    if (m_countHolds > 0) {
        m_countDue = true;
        return;
    }
    SetStatus(Text(kSymbolCount).arg(tables.symbols.GetSymbolCount()), 1);
}

void CQuoteboardDoc::HoldSymbolCount()
{
    ++m_countHolds;
}

// Holds nest, and each needs exactly one release. With two holds and three changes, the first
// release takes the counter from 2 to 1 and shows nothing; the second reaches 0 and shows the
// count once. The due flag is exchanged only at 0, so an inner release cannot lose it.
void CQuoteboardDoc::ReleaseSymbolCount()
{
    if (--m_countHolds == 0 && std::exchange(m_countDue, false))
        ShowSymbolCount();
}

// Data rows start at index 1, so the last one is RowCount() - 1. Zero means there is no view.
int CQuoteboardDoc::RowCount() const
{
    return m_view ? m_view->Grid().GetRowCount() : 0;
}

int CQuoteboardDoc::ColumnCount() const
{
    return m_view ? m_view->Grid().GetColumnCount() : 0;
}

CCellRange CQuoteboardDoc::Selection() const
{
    return m_view ? m_view->Grid().GetSelectedCellRange() : CCellRange{};
}

// There is one slot for the range and one for the focus cell, so a second save before the restore
// overwrites the first.
void CQuoteboardDoc::SaveSelection()
{
    m_savedSelection = Selection();
    m_savedFocus = m_view ? m_view->Grid().GetFocusCell() : CCellID{};
}

void CQuoteboardDoc::RestoreSelection()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    CCellRange s = m_savedSelection;
    // The command in between may have shrunk the grid. A saved range reaching row 10 no longer
    // fits a grid of 10 rows, whose last index is 9, and the top left data cell is selected
    // instead.
    if (!s.IsValid() || s.maxRow >= grid.GetRowCount() || s.maxCol >= grid.GetColumnCount())
        s = {1, 1, 1, 1};
    // The focus is checked apart from the range: either can still fit when the other does not.
    if (m_savedFocus.IsValid() && m_savedFocus.row < grid.GetRowCount() && m_savedFocus.col < grid.GetColumnCount())
        grid.SetRememberedFocus(m_savedFocus.row, m_savedFocus.col);
    grid.SetSelectedRange(s);
}

int CQuoteboardDoc::EditStructure(int first, int second, int action)
{
    if (!m_view)
        return first;
    CColumnMap& columns = tables.columns;
    const int columnCount = ColumnCount();
    const int rowCount = RowCount();
    switch (action) {
    case kMoveColumnLeft:
        for (int p = second - 1; p >= 1; --p) {
            if (columns.GetWidthAt(p - 1) > 0) {
                m_view->MoveRowOrColumn(first, p, true);
                return p;
            }
        }
        return first;
    case kMoveColumnRight:
        if (first >= columnCount)
            return first;
        // Columns of width 0 are hidden and are stepped over. From position 3, with 4 hidden and 5
        // shown, the column goes to 5; with nothing shown further right it stays where it is.
        for (int p = second + 1; p < columnCount; ++p) {
            if (columns.GetWidthAt(p) > 0) {
                m_view->MoveRowOrColumn(first, p, true);
                return p;
            }
        }
        return first;
    case kMoveRowUp: {
        // Row 1 is the highest target, so a row already there is given its own place again.
        const int to = second - 1 > 0 ? second - 1 : second;
        m_view->MoveRowOrColumn(first, to, false);
        return to;
    }
    case kMoveRowDown: {
        const int to = second + 1 < rowCount - 1 ? second + 1 : second;
        m_view->MoveRowOrColumn(first, to, false);
        return to;
    }
    case kInsertColumn:
        // sortColumn is a grid position, not an id, so a column put in at or before it pushes it
        // right: sorted by 4, an insert at 4 makes it 5. The cell settings and formulas are keyed
        // by position too and shift with it. The column map itself is not changed in this case.
        if (sortColumn >= 0 && first <= sortColumn)
            ++sortColumn;
        tables.settings.ShiftColumns(first, true);
        formulas.ShiftFormulaColumns(first, true);
        break;
    case kDeleteColumn: {
        // Without its column the auto-sort has nothing to sort by, so the flag and the view's
        // timer go together.
        if (first == sortColumn) {
            sortColumn = -1;
            autoSort = false;
            m_view->KillAutoSortTimer();
        } else if (first < sortColumn) {
            --sortColumn;
        }
        const int id = columns.GetIdAt(first);
        // Deleting the notes or the alerts column discards the notes or live alerts of the whole
        // list, not just their display.
        if (id == notesId)
            tables.notes.RemoveAll();
        if (id == alertsId)
            alerts.ClearAlerts(CAlertsMap::kLive);
        if (id > columns.GetLastBuiltInId()) {
            // A user column goes: the columns after it close up.
            formulas.ShiftFormulaColumns(first, false);
            tables.settings.ShiftColumns(first, false);
        } else {
            // A built-in column only hides in its place.
            for (int r = 1; r <= formulas.GetLastFormulaRow(); ++r)
                formulas.RemoveFormula(r, first);
        }
        columns.HideAt(first);
        break;
    }
    case kInsertRow:
        InsertRows(first, 1);
        break;
    case kDeleteRow: {
        const QString symbol = tables.symbols.GetSymbolAt(first);
        // Alerts belong to a symbol, not to a row. With IBM in rows 3 and 8, deleting row 3 keeps
        // its alerts, and deleting the last IBM row drops them. The count has to be taken before
        // DeleteRow, while the row still holds its symbol.
        if (!symbol.isEmpty() && tables.symbols.GetRowCount(symbol) == 1)
            alerts.RemoveSymbolAlerts(symbol, CAlertsMap::kLive);
        DeleteRow(first);
        break;
    }
    default:
        return first;
    }
    SetModifiedFlag();
    return first;
}

void CQuoteboardDoc::OnInsert()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    SaveSelection();
    const CCellRange s = Selection();
    const bool rows = grid.IsWholeRowsSelected();
    const bool columns = grid.IsWholeColumnsSelected();
    // With the whole grid selected there is no telling whether rows or columns are meant, so
    // nothing is inserted.
    if (rows && columns)
        return;
    bool insertRows = rows;
    if (!rows && !columns) {
        const int choice = CInsertDeleteChoiceDlg::Ask(m_view);
        if (choice == CInsertDeleteChoiceDlg::kCancel)
            return;
        insertRows = choice == CInsertDeleteChoiceDlg::kRows;
    }
    if (insertRows) {
        const int at = s.IsValid() ? s.minRow : 1;
        const int count = s.IsValid() ? s.maxRow - s.minRow + 1 : 1;
        // Each new row goes in at the same place and pushes the earlier ones down: rows 3 to 5
        // selected give three inserts at 3. AppendRow follows each insert so that the grid grows
        // with the tables.
        for (int i = 0; i < count; ++i) {
            EditStructure(at, 0, kInsertRow);
            m_view->AppendRow(false);
        }
        m_view->RebuildGrid();
        m_view->RefreshAllSymbols();
    } else {
        const int at = s.IsValid() ? s.minCol : ColumnCount();
        // Without a symbol column the position is -1, which no insert position equals.
        const int symbolPosition = symbolId >= 0 ? tables.columns.GetPosition(symbolId) : -1;
        CInsertColumns dialog(tables.columns, at != symbolPosition, m_view);
        if (Dialogs::execModal(dialog) != QDialog::Accepted)
            return;
        m_view->InsertColumnNamed(at, dialog.ChosenName(), dialog.ReplaceSelected());
        m_view->RefreshAllSymbols();
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnDelete()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    if (autoSort) {
        // Only Yes goes on; No or a closed box leaves both the list and its auto-sort as they
        // were.
        if (Dialogs::messageBox(m_view, Text(kDeleteWithAutoSort), Text(kTurnOffAutoSort), MB_YESNO | MB_ICONSTOP)
            != IDYES)
            return;
        autoSort = false;
        m_view->KillAutoSortTimer();
        grid.SetSortColumn(-1);
    }
    SaveSelection();
    const CCellRange s = Selection();
    if (!s.IsValid())
        return;
    if (grid.IsWholeRowsSelected()) {
        // Deleting runs from the bottom up, because each deletion moves the rows below it: rows 3
        // to 5 go as 5, 4, 3. The table edit is left out for rows past the last used one, and the
        // grid does not shrink below kMinRows.
        for (int r = s.maxRow; r >= s.minRow; --r) {
            m_view->ClearRow(r);
            if (r <= LastUsedRow())
                EditStructure(r, 0, kDeleteRow);
            if (grid.GetRowCount() > kMinRows)
                grid.SetRowCount(grid.GetRowCount() - 1);
        }
        m_view->RebuildGrid();
        m_view->RefreshAllSymbols();
    } else if (grid.IsWholeColumnsSelected()) {
        // Right to left, so that deleting a column cannot shift one still to be deleted.
        for (int c = s.maxCol; c >= s.minCol; --c)
            m_view->DeleteColumn(c);
        m_view->RefreshAllSymbols();
    } else {
        for (int r = s.minRow; r <= s.maxRow; ++r) {
            // Read once before the row's cells are cleared, since clearing the symbol cell may
            // change the answer halfway along the row.
            const bool symbolRow = tables.symbols.IsSymbolRow(r);
            for (int c = s.minCol; c <= s.maxCol; ++c) {
                const int id = tables.columns.GetIdAt(c);
                // Quote cells are refilled by the next quote.
                if (symbolRow && id > symbolId && id <= tables.columns.GetLastBuiltInId())
                    continue;
                m_view->ClearCell(r, c);
            }
        }
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnInsertRegionals()
{
    if (!m_view)
        return;
    SaveSelection();
    const CCellRange s = Selection();
    if (!s.IsValid())
        return;
    CL1DataStore& store = CL1DataStore::Instance();
    std::vector<QString> added;
    // Bottom up, so that rows put in below one symbol do not move the symbols still to be visited.
    for (int row = s.maxRow; row >= s.minRow; --row) {
        const QString symbol = tables.symbols.GetSymbolAt(row);
        if (symbol.isEmpty())
            continue;
        std::vector<std::string> regionals;
        if (!store.GetRegionalSymbols(symbol.toStdString(), regionals) || regionals.empty())
            continue;
        const int n = int(regionals.size());
        // The regionals go directly below their symbol: three of them for row 4 fill rows 5, 6 and
        // 7.
        InsertRows(row + 1, n);
        for (int i = 0; i < n; ++i) {
            const QString regional = QString::fromStdString(regionals[size_t(i)]);
            tables.symbols.AddSymbol(regional, row + 1 + i, true);
            // A count of 1 means this is the regional's first row in the list. One that was
            // already there, or was added earlier in this loop, is not queued for watching again.
            if (tables.symbols.GetRowCount(regional) == 1)
                added.push_back(regional);
        }
        for (int i = 0; i < n; ++i)
            m_view->AppendRow(false);
    }
    for (const QString& regional : added)
        WatchSymbol(regional);
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    RestoreSelection();
    if (!added.empty())
        SetModifiedFlag();
}

void CQuoteboardDoc::OnSymbolLookup()
{
    if (!m_view)
        return;
    // The list's own question: modal to its window, and ended with it.
    CSymbolSearch search(m_view);
    if (search.DoModal() != IDOK)
        return;
    QString symbol = search.ChosenSymbol().trimmed();
    if (symbol.isEmpty() || !CSymbolCheck::Check(symbol))
        return;
    const CCellRange s = Selection();
    // Without a valid selection row 1 is used, and a selection that begins at row 0 is raised to
    // 1.
    const int row = s.IsValid() ? qMax(1, s.minRow) : 1;
    if (tables.symbols.IsSymbolRow(row) || tables.annotations.HasText(row) || formulas.HasFormulaInRow(row)) {
        if (Dialogs::messageBox(m_view, Text(kReplaceRowText).arg(symbol), Text(kReplaceRowCaption),
                                MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
        m_view->ClearRow(row);
    }
    // Has to be asked before AddSymbol, after which the symbol would be known in any case and
    // never be watched.
    const bool known = tables.symbols.HasSymbol(symbol);
    tables.symbols.AddSymbol(symbol, row, true);
    if (!known)
        WatchSymbol(symbol);
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    m_view->Grid().SelectWholeRow(row);
    SetModifiedFlag();
}

// A sort needs at least two rows, and a list that sorts itself takes no manual sort.
bool CQuoteboardDoc::CanSortSelection() const
{
    const CCellRange s = Selection();
    return !autoSort && s.IsValid() && s.maxRow > s.minRow;
}

void CQuoteboardDoc::OnSortSelection(bool fromDoubleClick)
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    const CColumnMap& columns = tables.columns;
    // The sort column comes from the focus cell; the selection only decides which rows take part.
    const int column = grid.GetFocusCell().col;
    if (autoSort) {
        const QString sortName = columns.GetNameAt(sortColumn);
        const QString text = fromDoubleClick ? Text(kAutoSortSetClicked).arg(columns.GetNameAt(column), sortName)
                                             : Text(kAutoSortSet).arg(sortName);
        Dialogs::messageBox(m_view, text, QString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (column < 1)
        return;
    if (Dialogs::messageBox(m_view, Text(kManualSortQuestion).arg(columns.GetNameAt(column)), QString(),
                            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    SaveSelection();
    const int oldColumn = sortColumn;
    const bool oldAscending = sortAscending;
    // Sorting by the same column again flips the order, and a new column starts ascending. The old
    // pair is kept above for an order question that ends unanswered.
    if (column == sortColumn) {
        sortAscending = !sortAscending;
    } else {
        sortColumn = column;
        sortAscending = true;
    }
    const CCellRange s = Selection();
    // A selection covering all data rows sorts the whole list, passed as -1, -1, without asking
    // for the order. In a grid of 50 rows that is rows 1 to 49.
    if (s.minRow <= 1 && s.maxRow >= grid.GetRowCount() - 1) {
        m_sort.Sort(-1, -1);
    } else {
        const QString now = Text(sortAscending ? kAscending : kDescending);
        const QString other = Text(sortAscending ? kDescending : kAscending);
        const int order = Dialogs::messageBox(m_view, Text(kManualSortOrder).arg(now, other), QString(),
                                              MB_YESNO | MB_ICONQUESTION);
        // Ended unanswered: neither order was chosen, and the list stays as it was.
        if (Dialogs::ended(order)) {
            sortColumn = oldColumn;
            sortAscending = oldAscending;
            RestoreSelection();
            return;
        }
        // Yes takes the order already set, No the other one. If the flip above made it descending,
        // No sorts ascending again.
        if (order == IDNO)
            sortAscending = !sortAscending;
        m_sort.Sort(qMax(1, s.minRow), s.maxRow);
    }
    RestoreSelection();
    SetModifiedFlag();
}

void CQuoteboardDoc::StartAutoSortTimer()
{
    // The interval is in milliseconds and is raised to kMinSortSeconds when it is shorter.
    if (m_view)
        m_view->SetAutoSortTimer(unsigned(qMax(kMinSortSeconds * 1000, autoSortIntervalMs)));
}

void CQuoteboardDoc::OnAutoSort()
{
    if (!m_view || !m_sort.DoModal(m_view))
        return;
    // autoSort is read only after the dialog ended with OK. When it is set, the list is sorted at
    // once instead of waiting for the first tick.
    if (autoSort) {
        SaveSelection();
        m_sort.Sort(-1, -1);
        RestoreSelection();
        m_view->Grid().SetSortColumn(sortColumn);
        m_view->Grid().SetSortAscending(sortAscending);
        StartAutoSortTimer();
    } else {
        m_view->Grid().SetSortColumn(-1);
        m_view->KillAutoSortTimer();
    }
    SetModifiedFlag();
}

void CQuoteboardDoc::OnAutoSortTick()
{
    if (!m_view)
        return;
    // The timer is stopped first and started again after the sort, so no tick falls into a sort
    // and the interval counts from its end.
    m_view->KillAutoSortTimer();
    if (autoSort && sortColumn >= 1 && sortColumn <= tables.columns.GetLastShownPosition()) {
        SaveSelection();
        m_sort.Sort(-1, -1);
        RestoreSelection();
        StartAutoSortTimer();
        return;
    }
    // Reached when auto-sort is off or its column is no longer among the shown positions: the
    // timer stays stopped and the interval returns to its default.
    autoSort = false;
    autoSortIntervalMs = kDefaultSortMs;
}

void CQuoteboardDoc::OnAutoSizeColumns()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    const CCellRange s = Selection();
    if (grid.IsWholeColumnsSelected() && !grid.IsWholeRowsSelected()) {
        for (int c = s.minCol; c <= s.maxCol; ++c) {
            grid.AutoSizeColumn(c);
            // The width is also stored in the column map, where EditStructure takes 0 for hidden,
            // so it is kept at kMinColumnWidth or more.
            tables.columns.SetWidthAt(c, qMax(kMinColumnWidth, grid.GetColumnWidth(c)));
        }
    } else {
        m_view->AutoSizeColumns();
    }
    grid.Invalidate();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnMovementOnReturn()
{
    movementOnReturnKey = movementOnReturnKey ? 0 : 1;
    SetModifiedFlag();
}

void CQuoteboardDoc::OnShowEllipsis()
{
    showEllipsis = !showEllipsis;
    if (m_view)
        m_view->RebuildGrid();
    SetModifiedFlag();
}

void CQuoteboardDoc::OnShowGridLines()
{
    showGridLines = !showGridLines;
    if (m_view)
        m_view->Grid().SetGridLines(showGridLines ? GVL_BOTH : GVL_NONE);
    SetModifiedFlag();
}

void CQuoteboardDoc::OnEditCopy()
{
    if (m_view)
        Clipboard::setText(m_view->GetSelectionText());
}

void CQuoteboardDoc::OnCopyQuote()
{
    if (m_view)
        Clipboard::setText(m_view->GetRowQuoteText());
}

void CQuoteboardDoc::OnEditPaste()
{
    const QString text = Clipboard::text();
    if (!m_view || text.isEmpty())
        return;
    m_view->PasteText(text);
    SetModifiedFlag();
}

void CQuoteboardDoc::OnPrint()
{
    if (!m_view)
        return;
    CQuoteboardGrid& grid = m_view->Grid();
    QPrinter printer(QPrinter::HighResolution);
    CGridPrintDialog dialog(m_view);
    if (dialog.DoModal(printer) != IDOK)
        return;
    // Made after the dialog, so it takes the printer as the user set it up. Scaling, colours and
    // title all have to be set before Print draws the pages.
    PrintFile file(printer);
    dialog.ApplyScaling(grid);
    grid.SetPrintColours(m_view->ShowShading());
    grid.SetPrintTitle(m_title);
    file.Finish(m_view, grid.Print(&printer));
}

void CQuoteboardDoc::OnEditNote(int row)
{
    if (!m_view || row < 1)
        return;
    CNoteDlg dialog(tables.notes.GetNote(row), m_view);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    tables.notes.SetNote(row, dialog.Note());
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    SetModifiedFlag();
}

} // namespace halv
