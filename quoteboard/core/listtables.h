#pragma once

// The row- and column-keyed tables of one watch list, kept in step through
// every structural change. The document owns one and calls these for its
// insert, delete, move and sort commands; a tool reads a file into one.

#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/invalidsymbols.h"
#include "quoteboard/core/notemap.h"
#include "quoteboard/core/rowtextmap.h"
#include "quoteboard/core/settings.h"
#include "quoteboard/core/symbolmap.h"

#include <vector>

namespace halv {

class CListTables {
public:
    CListTables();
    CListTables(const CListTables&) = delete;
    CListTables& operator=(const CListTables&) = delete;

    // Empty tables: the row numbers shown, the built-in global cell entry.
    void Reset();

    void InsertRows(int row, int count);
    void DeleteRow(int row);
    void MoveRow(int from, int to);
    // order[k] is the old row that becomes row k + 1.
    void ReorderRows(const std::vector<int>& order);

    CSymbolMap symbols;
    CRowTextMap annotations;
    CNoteMap notes;
    CColumnMap columns;
    CSettings settings;
    CInvalidSymbols invalidSymbols;
};

} // namespace halv
