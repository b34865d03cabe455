// Typing into the list: symbols, annotations and formulas committed into a
// row, rows and cells cleared, and rows and columns moved, removed or added.

#include "quoteboard/app/quoteboardview.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/symbolcheck.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

using namespace qbapp;
using qb::Text;

// Stores the source in the document and writes the evaluated result, at the cell's precision, into
// the grid. PasteText bypasses this and leaves the result to RebuildGrid.
void CQuoteboardView::SetFormula(int row, int column, const QString& text)
{
    CQuoteboardDoc& d = m_document;
    d.formulas.SetFormula(row, column, text);
    WriteCell(row, column, d.formulas.GetFormulaCellText(row, column, d.tables.settings.GetPrecision(row, column)));
}

void CQuoteboardView::ClearRow(int row)
{
    CQuoteboardDoc& d = m_document;
    // Kept as a copy, because the name is still needed after the row has left the symbol table.
    const QString symbol = d.tables.symbols.GetSymbolAt(row);
    if (!symbol.isEmpty()) {
        d.tables.notes.SetNote(row, QString());
        d.formulas.RemoveRowFormulas(row);
        d.tables.symbols.RemoveSymbolRow(symbol, row);
        // A symbol may stand in several rows. With one in rows 3 and 8, clearing row 3 leaves a
        // count of 1, so the watch and the live alerts stay until row 8 goes too.
        if (d.tables.symbols.GetRowCount(symbol) == 0) {
            d.UnwatchSymbol(symbol);
            d.alerts.RemoveSymbolAlerts(symbol, CAlertsMap::kLive);
        }
    } else if (IsAnnotationRow(row)) {
        d.tables.annotations.RemoveText(row);
    }
    ClearRowCells(row);
}

// Empties one cell, with the first matching case deciding what goes from the document: the symbol
// cell takes its whole row along, and so does any cell of an annotation row. The cell's own
// settings are dropped in each case.
void CQuoteboardView::ClearCell(int row, int column)
{
    CQuoteboardDoc& d = m_document;
    if (d.tables.symbols.IsSymbolRow(row) && column == SymbolPosition()) {
        ClearRow(row);
    } else if (IsAnnotationRow(row)) {
        ClearAnnotationRow(row);
    } else if (d.formulas.HasFormulaAt(row, column)) {
        d.formulas.RemoveFormula(row, column);
    } else if (d.notesId >= 0 && d.tables.columns.GetIdAt(column) == d.notesId) {
        // Only the "Notes" cell holds the note: emptying another cell keeps it.
        d.tables.notes.SetNote(row, QString());
    }
    d.tables.settings.RemoveEntry(row, column, true);
    ForceCellState(row, column);
    WriteCell(row, column, QString());
}

// Finishes typing in a cell: removes what the new text replaces, then lets CommitCellText decide
// what the text is.
void CQuoteboardView::EndCellEdit(int row, int column, const QString& typed)
{
    CQuoteboardDoc& d = m_document;
    const QString newText = CSymbolCheck::TypedText(typed);
    QString oldText = m_grid->GetItemText(row, column);
    if (m_grid->IsRowSpanned(row)) {
        ClearRow(row);
        // The row is already cleared, so retyping the same annotation must not look unchanged:
        // CommitCellText would return early and the annotation would be lost.
        oldText.clear();
    } else if (d.tables.symbols.IsSymbolRow(row) && newText != oldText) {
        // In the symbol column this frees the whole row, so CommitCellText can accept another
        // symbol there.
        ClearCell(row, column);
    }
    m_grid->StoreEditedText(row, column, newText);
    // While typing is on, RebuildGrid spares the focus cell, so it is switched off before the
    // commit can trigger a rebuild.
    m_grid->SetTyping(false);
    // CommitCellText gets no position and works on the grid's focus cell, so that must be the
    // edited one.
    m_grid->SetRememberedFocus(row, column);
    CommitCellText(oldText, newText);
}

// Decides by the row first and the text second: a symbol row takes formulas only in columns beyond
// the built-in ones, a row with formulas takes only formulas, and a free row takes a symbol,
// formula or annotation.
void CQuoteboardView::CommitCellText(const QString& oldText, const QString& typed)
{
    CQuoteboardDoc& d = m_document;
    const CCellID at = m_grid->GetFocusCell();
    const int r = at.row;
    const int c = at.col;
    if (oldText == typed || r < 1 || c < 1) {
        EnsureRows();
        return;
    }
    QString text = typed.contains(QLatin1Char(',')) ? Text(qb::kCommaSymbol) : typed;
    const bool isFormula = text.startsWith(QLatin1Char('='));
    const int id = d.tables.columns.GetIdAt(c);
    if (text.isEmpty()) {
        ClearCell(r, c);
    } else if (d.tables.symbols.IsSymbolRow(r)) {
        if (id > d.tables.columns.GetLastBuiltInId() && isFormula) {
            SetFormula(r, c, text);
        } else {
            WriteCell(r, c, QString());
            Message(Text(isFormula ? kReservedForSymbolData : kNoAnnotationsInSymbolRows));
        }
    } else if (d.formulas.HasFormulaInRow(r)) {
        if (isFormula) {
            SetFormula(r, c, text);
        } else {
            WriteCell(r, c, QString());
            Message(Text(kReservedForFormulaData));
        }
    } else if (c == SymbolPosition()) {
        if (text.startsWith(QLatin1Char('#'))) {
            ShowAnnotationRow(r, text);
        } else if (isFormula) {
            SetFormula(r, c, text);
        } else if (CSymbolCheck::Check(text)) {
            d.tables.symbols.AddSymbol(text, r, true);
            // A count of 1 means this is the symbol's first row, the counterpart of the zero test
            // in ClearRow.
            if (d.tables.symbols.GetRowCount(text) == 1) {
                d.WatchSymbol(text);
                d.LookupStoryCounts({text});
            }
            RebuildGrid();
            d.RefreshSymbol(CSymbolMap::Hash(text));
        } else {
            // Text that is no symbol is committed again as an annotation: "see news" becomes "#see
            // news". The leading "#" sends the second pass to the annotation case, so it goes no
            // deeper, and that pass does the finishing steps.
            CommitCellText(oldText, QLatin1Char('#') + text);
            return;
        }
    } else if (isFormula) {
        SetFormula(r, c, text);
    } else {
        ShowAnnotationRow(r, text.startsWith(QLatin1Char('#')) ? text : QLatin1Char('#') + text);
    }
    d.SetModifiedFlag();
    EnsureRows();
}

void CQuoteboardView::MoveRowOrColumn(int from, int to, bool isColumn)
{
    CQuoteboardDoc& d = m_document;
    const int count = isColumn ? m_grid->GetColumnCount() : m_grid->GetRowCount();
    // Index 0 is the header or the row numbers and can neither move nor be a target.
    if (from == to || from < 1 || to < 1 || from >= count || to >= count)
        return;
    if (isColumn) {
        // Symbols keep their rows when a column moves, so RebuildGrid would otherwise take the
        // cell texts as still in place.
        ForgetRowTexts();
        d.tables.columns.Move(from, to);
        d.formulas.MoveFormulaColumn(from, to);
        d.tables.settings.MoveColumn(from, to);
        // The sort column stays on its column.
        int& sort = d.sortColumn;
        // With the sort on column 3, moving column 1 to 5 shifts it to 2, and moving column 5 to 2
        // shifts it to 4.
        if (sort == from)
            sort = to;
        else if (from < sort && sort <= to)
            --sort;
        else if (to <= sort && sort < from)
            ++sort;
    } else {
        d.MoveRow(from, to);
    }
    d.SetModifiedFlag();
    RebuildGrid();
    RefreshAllSymbols();
}

void CQuoteboardView::ForgetRowTexts()
{
    // An empty owner never matches a symbol row's: the next rebuild takes
    // every row as moved.
    std::fill(m_rowSymbols.begin(), m_rowSymbols.end(), QString());
}

// Removes a column from the document and then from the grid. The symbol column is refused, as are
// the row numbers.
void CQuoteboardView::DeleteColumn(int position)
{
    CQuoteboardDoc& d = m_document;
    if (position < 1 || position >= m_grid->GetColumnCount() || position == SymbolPosition())
        return;
    ForgetRowTexts();
    d.EditStructure(position, 0, CQuoteboardDoc::kDeleteColumn);
    m_grid->SetColumnCount(d.tables.columns.GetCount());
    RebuildGrid();
}

void CQuoteboardView::InsertColumnNamed(int position, const QString& name, bool replace)
{
    CQuoteboardDoc& d = m_document;
    if (name.isEmpty() || position < 1)
        return;
    // The grid's cells stay where they are while the columns move under
    // them: each row is written afresh, the new column's cells empty.
    ForgetRowTexts();
    d.tables.columns.Show(name, position);
    d.EditStructure(position, 0, CQuoteboardDoc::kInsertColumn);
    // The new column has pushed the old one right: replacing column 4 deletes column 5.
    // DeleteColumn rebuilds the grid itself.
    if (replace)
        DeleteColumn(position + 1);
    else
        RebuildGrid();
}

} // namespace halv
