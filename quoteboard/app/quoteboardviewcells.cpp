// Cell texts and states as the grid and the document's cache hold them,
// annotation rows, and emptying rows and the grid.

#include "quoteboard/app/quoteboardview.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <algorithm>

namespace halv {

using namespace qbapp;

void CQuoteboardView::SetCellState(int row, int column, int state)
{
    StoreCellState(row, column, state, -1);
}

// Caches the state and recolours the cell only when it changed. Cells outside the cache are
// ignored, and header cells are cached without being coloured.
void CQuoteboardView::StoreCellState(int row, int column, int state, int annotation)
{
    auto& states = m_document.cellStates;
    if (row < 0 || size_t(row) >= states.size() || column < 0 || size_t(column) >= states[size_t(row)].size())
        return;
    int& stored = states[size_t(row)][size_t(column)];
    if (stored == state)
        return;
    stored = state;
    if (row >= 1 && column >= 1 && column < m_document.tables.columns.GetCount())
        ApplyColours(row, column, state, annotation < 0 ? IsAnnotationRow(row) : annotation != 0);
}

// Only marks the cache; the grid is not touched. Setting kStateSame on a cell that already holds
// it returns early, but with this call in between the values differ and the colours are applied.
void CQuoteboardView::ForceCellState(int row, int column)
{
    auto& states = m_document.cellStates;
    if (row >= 0 && size_t(row) < states.size() && column >= 0 && size_t(column) < states[size_t(row)].size())
        states[size_t(row)][size_t(column)] = kStateForce;
}

void CQuoteboardView::SetCellText(int row, int column, const QString& text, int state)
{
    StoreCellText(row, column, text, state, -1);
}

void CQuoteboardView::StoreCellText(int row, int column, const QString& text, int state, int annotation)
{
    const CCellID focus = m_grid->GetFocusCell();
    // Leaves the cache as it was too, so that a later call with the same text still sees a
    // difference and writes it once typing is over.
    if (m_grid->IsTyping() && focus.row == row && focus.col == column)
        return;
    auto& texts = m_document.cellTexts;
    if (row < 0 || size_t(row) >= texts.size() || column < 0 || size_t(column) >= texts[size_t(row)].size())
        return;
    QString& stored = texts[size_t(row)][size_t(column)];
    // An unchanged text can still come with a new state, so the colours are brought up to date
    // without writing the cell.
    if (stored == text) {
        StoreCellState(row, column, state, annotation);
        return;
    }
    stored = text;
    StoreCellState(row, column, state, annotation);
    // The cache holds the full text and the grid a cut one, so comparisons above also notice a
    // change beyond the cut.
    m_grid->SetItemText(row, column, text.left(qb::kMaxShownText));
    m_grid->RedrawCell(row, column);
}

void CQuoteboardView::ShowAnnotationRow(int row, const QString& text)
{
    CQuoteboardDoc& d = m_document;
    // Comes first because SetCellState asks IsAnnotationRow, which looks for this text, when
    // choosing colours. It is also kept when the row is not in the grid yet.
    d.tables.annotations.SetText(row, text);
    const int columns = m_grid->GetColumnCount();
    if (columns < 2 || row < 1 || row >= m_grid->GetRowCount())
        return;
    SetCellText(row, 1, text, kStateSame);
    // The grid draws column 1 across the row: the columns it covers need no
    // cell, colour or text of their own.
    m_grid->SetRowSpanned(row, true);
    // Column 1 may already have held kStateSame as an ordinary cell, in which case SetCellText
    // applied no colours; forcing it gives the cell its annotation look.
    ForceCellState(row, 1);
    SetCellState(row, 1, kStateSame);
    auto& states = d.cellStates;
    if (size_t(row) < states.size()) {
        // The smallest of three limits: with the last shown column at 8, 40 grid columns and 9
        // cached states, min(8, 39, 8) marks columns 2 to 8. An empty cache gives -1 and the loop
        // does not run.
        const int lastShown = std::min({d.tables.columns.GetLastShownPosition(), columns - 1,
                                    int(states[size_t(row)].size()) - 1});
        for (int c = 2; c <= lastShown; ++c)
            states[size_t(row)][size_t(c)] = kStateSame;
    }
    // Nor any text left from the row that stood here before: a copy or an
    // export would take it.
    auto& texts = d.cellTexts;
    const int end = CellColumnEnd(row);
    for (int c = 2; c < end; ++c) {
        // The end may come from the grid's own cells and lie past this cache, so the index is
        // checked while the grid cell is emptied either way.
        if (size_t(row) < texts.size() && size_t(c) < texts[size_t(row)].size())
            texts[size_t(row)][size_t(c)].clear();
        m_grid->SetItemText(row, c, QString());
    }
    m_grid->RedrawRow(row);
}

int CQuoteboardView::CellColumnEnd(int row)
{
    // Past the cached cells and the grid's own, a cell has nothing to clear:
    // a list of thousands of rows with the full catalogue of columns is
    // marked without walking every hidden column of every row.
    const auto& d = m_document;
    size_t end = size_t(m_grid->CellColumnEnd(row));
    if (size_t(row) < d.cellStates.size())
        end = std::max(end, d.cellStates[size_t(row)].size());
    if (size_t(row) < d.cellTexts.size())
        end = std::max(end, d.cellTexts[size_t(row)].size());
    // One past the last column to visit. With 5 grid cells, 9 states and 9 texts the walk ends at
    // 9, or at 7 if the grid has just 7 columns.
    return int(std::min(end, size_t(m_grid->GetColumnCount())));
}

void CQuoteboardView::ClearAnnotationRow(int row)
{
    CQuoteboardDoc& d = m_document;
    d.tables.settings.RemoveRow(row, true);
    // The text must go before the cells are cleared, or IsAnnotationRow would still be true and
    // they would be coloured as an annotation.
    d.tables.annotations.RemoveText(row);
    ClearRowCells(row);
    d.SetModifiedFlag();
}

void CQuoteboardView::ClearRowCells(int row)
{
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    m_grid->SetRowSpanned(row, false);
    const int end = CellColumnEnd(row);
    for (int c = 1; c < end; ++c) {
        // Drops only the read-only bit, which quote cells of a symbol row carry, so that the
        // emptied row takes typing again; other state bits stay.
        m_grid->SetItemState(row, c, m_grid->GetItemState(row, c) & ~GVIS_READONLY);
        // Without this a cell already at kStateSame would keep colours set for the row's former
        // content.
        ForceCellState(row, c);
        SetCellText(row, c, QString(), kStateSame);
    }
    m_grid->RedrawRow(row);
}

// The caches go with the cells, or they would report texts as unchanged that the rebuilt grid does
// not show. Until they are sized again, SetCellText and SetCellState do nothing.
void CQuoteboardView::ClearGrid()
{
    m_grid->SetRowCount(0);
    m_grid->SetColumnCount(0);
    m_rowSymbols.clear();
    m_document.cellStates.clear();
    m_document.cellTexts.clear();
}

void CQuoteboardView::RefreshAllSymbols()
{
    // The keys are copied first, so the loop does not depend on the map staying unchanged while
    // RefreshSymbol runs.
    std::vector<uint32_t> hashes;
    for (const auto& [hash, bucket] : m_document.tables.symbols.BucketMap())
        hashes.push_back(hash);
    for (uint32_t hash : hashes)
        m_document.RefreshSymbol(hash);
}

bool CQuoteboardView::IsEditingCell(int row, int column) const
{
    const CCellID cell = m_grid->EditingCell();
    return m_grid->IsEditing() && cell.row == row && cell.col == column;
}

// Writes without the checks of SetCellText: an equal text is written again, a cell being typed in
// is not spared, and the state stays as it is. The grid is written even where the cache has no
// such cell.
void CQuoteboardView::WriteCell(int row, int column, const QString& text)
{
    auto& texts = m_document.cellTexts;
    if (row >= 0 && size_t(row) < texts.size() && column >= 0 && size_t(column) < texts[size_t(row)].size())
        texts[size_t(row)][size_t(column)] = text;
    m_grid->SetItemText(row, column, text.left(qb::kMaxShownText));
    m_grid->RedrawCell(row, column);
}

} // namespace halv
