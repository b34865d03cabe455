/*
 * Writes one cell format over a target in the settings table, or resets the table. Row 0 holds
 * column entries and cell (0, 0) the global one, so Apply removes the narrower entries when it
 * stores a wider one. Row heights are recomputed once, after all entries have changed.
 */
#include "quoteboard/core/cellsettingstarget.h"

#include "quoteboard/core/rowtextmap.h"

namespace halv {

void CCellSettingsTarget::Apply(CSettings& table, const CRowTextMap& comments, int gridLastColumn,
                                const CSettings::SETTINGS& entry, bool unchanged) const
{
    const int maxRow = table.MaxRow();
    if (IsWholeList()) {
        for (int r = 0; r <= maxRow; ++r) {
            for (int c = 0; c <= gridLastColumn; ++c) {
                // Cell (0, 0) is skipped because the global entry is replaced just below.
                if (r != 0 || c != 0)
                    table.RemoveEntry(r, c, false);
            }
        }
        table.SetEntry(0, 0, entry);
        table.SetUseGridPrecision(true);
    } else if (IsWholeColumns()) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            for (int r = 1; r <= maxRow; ++r)
                table.RemoveEntry(r, c, false);
            if (unchanged)
                table.RemoveEntry(0, c, false);
            else
                table.SetEntry(0, c, entry);
        }
    } else {
        // A whole-row target may end beyond the grid's last column; the loop stops at the grid's.
        const int last = IsWholeRows(gridLastColumn) ? gridLastColumn : lastColumn;
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= last; ++c) {
                if (unchanged) {
                    table.RemoveEntry(r, c, false);
                } else if (comments.HasText(r)) {
                    // A comment row keeps its formatting in column 1.
                    table.SetEntry(r, 1, entry);
                    // One entry serves the whole row, so the other columns are not visited.
                    break;
                } else {
                    table.SetEntry(r, c, entry);
                }
            }
        }
    }
    table.RecomputeRowHeights();
}

void CCellSettingsTarget::RestoreDefaults(CSettings& table)
{
    table.SetDefaults();
    for (int r = 0; r <= table.MaxRow(); ++r) {
        for (int c = table.MaxColumn(); c >= 1; --c)
            table.RemoveEntry(r, c, false);
    }
    table.SetUseGridPrecision(false);
    table.RecomputeRowHeights();
}

} // namespace halv
