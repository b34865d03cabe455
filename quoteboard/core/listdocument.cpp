/*
 * Passes each row change to the tables first and then to the formulas, so that both go on
 * numbering rows alike; changing the tables directly leaves the formulas behind. The alerts work
 * on the columns held in tables, and the formulas are given the document itself.
 */
#include "quoteboard/core/listdocument.h"

#include <algorithm>

namespace halv {

CListDocument::CListDocument() : formulas(this), alerts(&tables.columns) {}

void CListDocument::Reset()
{
    tables.Reset();
    formulas.ClearFormulas();
    alerts.ClearAlerts(CAlertsMap::kLive);
    alerts.ClearAlerts(CAlertsMap::kEdit);
    alwaysOnTop = 0;
    useDefaultAlignment = true;
    // Lines left from the previous list would otherwise be saved into the next one.
    keptLines.clear();
}

void CListDocument::InsertRows(int row, int count)
{
    tables.InsertRows(row, count);
    formulas.ShiftFormulaRows(row, true, count);
}

void CListDocument::DeleteRow(int row)
{
    tables.DeleteRow(row);
    formulas.ShiftFormulaRows(row, false, 1);
}

void CListDocument::MoveRow(int from, int to)
{
    tables.MoveRow(from, to);
    formulas.MoveFormulaRow(from, to);
}

void CListDocument::ReorderRows(const std::vector<int>& order)
{
    tables.ReorderRows(order);
    formulas.ReorderFormulaRows(order);
}

int CListDocument::LastUsedRow() const
{
    return std::max({tables.symbols.LastSymbolRow(), tables.annotations.LastRow(), formulas.GetLastFormulaRow(), 0});
}

double CListDocument::GetQuoteValue(const QString&, int) const
{
    return 0.0;
}

double CListDocument::GetFundamentalValue(const QString&, int) const
{
    return 0.0;
}

} // namespace halv
