#pragma once

// Where the "Cell" page's values go: the whole list, whole columns, whole
// rows or a block of cells, and what "Restore Defaults" resets. Pure table
// work on CSettings.

#include "quoteboard/core/settings.h"

namespace halv {

class CRowTextMap;

class CCellSettingsTarget {
public:
    // First row 0: whole columns; first row and column 0: the whole list.
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool IsWholeList() const { return firstRow == 0 && firstColumn == 0; }
    bool IsWholeColumns() const { return firstRow == 0 && firstColumn > 0; }
    bool IsWholeRows(int gridLastColumn) const
    {
        return firstRow > 0 && firstColumn == 1 && lastColumn >= gridLastColumn;
    }

    // Stores entry over the target. unchanged: the page kept its opening
    // values, so column and cell entries are dropped instead.
    void Apply(CSettings& table, const CRowTextMap& comments, int gridLastColumn,
               const CSettings::SETTINGS& entry, bool unchanged) const;
    // The built-in global entry, no entries in columns 1 and up, the column
    // set's precisions.
    static void RestoreDefaults(CSettings& table);
};

} // namespace halv
