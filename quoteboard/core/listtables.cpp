/*
 * Gives every structural change to symbols, annotations, notes and settings alike, since a table
 * left out would keep its entries beside the wrong rows. The columns and invalidSymbols take no
 * part in row changes and are only emptied or set up again by Reset.
 */
#include "quoteboard/core/listtables.h"

namespace halv {

// settings and invalidSymbols are built on other members, so the header must declare those before
// them.
CListTables::CListTables()
    : settings(&columns, &annotations), invalidSymbols(symbols, annotations)
{
}

void CListTables::Reset()
{
    columns.Initialise();
    notes.RemoveAll();
    annotations.RemoveAll();
    symbols.RemoveAll();
    settings.RemoveAll();
    settings.SetUseGridPrecision(false);
    settings.SetDefaults();
    invalidSymbols.RemoveAll();
}

void CListTables::InsertRows(int row, int count)
{
    symbols.ShiftRows(row, true, count);
    notes.ShiftRows(row, true, count);
    annotations.ShiftRows(row, true, count);
    settings.ShiftRows(row, true, count);
}

void CListTables::DeleteRow(int row)
{
    settings.ShiftRows(row, false, 1);
    annotations.ShiftRows(row, false, 1);
    notes.ShiftRows(row, false, 1);
    symbols.ShiftRows(row, false, 1);
}

void CListTables::MoveRow(int from, int to)
{
    symbols.MoveRow(from, to);
    notes.MoveRow(from, to);
    annotations.MoveRow(from, to);
    settings.MoveRow(from, to);
}

void CListTables::ReorderRows(const std::vector<int>& order)
{
    symbols.RenumberRows(order);
    notes.ReorderRows(order);
    annotations.ReorderRows(order);
    settings.ReorderRows(order);
}

} // namespace halv
