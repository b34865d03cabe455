// Where the "Cell" page's values go: each target changes exactly its entries.
#include "quoteboard/core/cellsettingstarget.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/rowtextmap.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <set>

using namespace halv;

namespace {
using Places = std::set<std::pair<int, int>>;

// Lists the places that have an entry of their own. Row 0 and column 0 are scanned too, since
// (0,0) is the entry for the whole list and row 0 holds those for whole columns.
Places EntriesOf(const CSettings& table)
{
    Places places;
    for (int r = 0; r <= table.MaxRow(); ++r)
        for (int c = 0; c <= table.MaxColumn(); ++c)
            if (table.GetEntry(r, c))
                places.insert({r, c});
    return places;
}
} // namespace

TEST(CellSettingsTarget, EachTargetChangesExactlyItsEntries)
{
    CSettings::SETTINGS bold = CSettings::SETTINGS::Defaults();
    bold.bold = true;
    const int lastColumn = 4;
    // A target is first row, first column, last row, last column. Each case starts from (0,0),
    // (0,2), (0,4), (1,2), (2,3) and (3,1). Whole columns 2 to 3 write (0,2) and (0,3) and drop
    // the cell entries below them, (1,2) and (2,3); "unchanged" drops entries and writes none.
    // Whole rows stop at column 4 although the target says 9, and comment row 3 takes an entry in
    // column 1 alone.
    const struct {
        const char* name;
        CCellSettingsTarget target;
        bool unchanged;
        Places after;
        bool gridPrecision;
    } cases[] = {
        {"whole list", {0, 0, 0, 0}, false, {{0, 0}}, true},
        {"whole columns", {0, 2, 0, 3}, false, {{0, 0}, {0, 2}, {0, 3}, {3, 1}, {0, 4}}, false},
        {"whole columns unchanged", {0, 2, 0, 3}, true, {{0, 0}, {3, 1}, {0, 4}}, false},
        {"whole rows", {2, 1, 3, 9}, false,
         {{0, 0}, {0, 2}, {0, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {1, 2}}, false},
        {"block over a comment row", {3, 2, 4, 3}, false,
         {{0, 0}, {0, 2}, {0, 4}, {1, 2}, {2, 3}, {3, 1}, {4, 2}, {4, 3}}, false},
        {"block unchanged", {1, 2, 2, 3}, true, {{0, 0}, {0, 2}, {0, 4}, {3, 1}}, false},
    };
    for (const auto& c : cases) {
        CRowTextMap comments;
        comments.SetText(3, QStringLiteral("#Banks"));
        CSettings table(nullptr, &comments);
        table.SetDefaults();
        CSettings::SETTINGS italic = CSettings::SETTINGS::Defaults();
        italic.italic = true;
        // Italic marks the entries that were there before, so a bold one after Apply must come
        // from the target.
        for (const auto& [r, col] : Places{{0, 2}, {0, 4}, {1, 2}, {2, 3}, {3, 1}})
            table.SetEntry(r, col, italic);
        c.target.Apply(table, comments, lastColumn, bold, c.unchanged);
        EXPECT_EQ(EntriesOf(table), c.after) << c.name;
        EXPECT_EQ(table.UseGridPrecision(), c.gridPrecision) << c.name;
        for (const auto& [r, col] : c.after) {
            // Works out which of the expected places the target itself wrote. The places left over
            // existed beforehand and need just be present.
            const bool applied = !c.unchanged && ((c.target.IsWholeList() && r == 0 && col == 0)
                                                  || (c.target.IsWholeColumns() && r == 0 && col >= c.target.firstColumn
                                                      && col <= c.target.lastColumn)
                                                  || (r >= c.target.firstRow && r <= c.target.lastRow && r > 0
                                                      && col >= c.target.firstColumn
                                                      && (col <= c.target.lastColumn || c.target.lastColumn > lastColumn)));
            if (applied) {
                EXPECT_TRUE(table.GetEntry(r, col)->bold) << c.name << " " << r << "," << col;
            }
        }
    }
}

TEST(CellSettingsTarget, RestoreDefaultsKeepsOnlyTheBuiltInEntry)
{
    CSettings table;
    table.SetDefaults();
    CSettings::SETTINGS changed = CSettings::SETTINGS::Defaults();
    changed.pointSize = 14;
    table.SetEntry(0, 0, changed);
    table.SetEntry(0, 2, changed);
    table.SetEntry(5, 3, changed);
    // Set on purpose, because restoring has to clear this flag as well as the column and cell
    // entries and the 14 point size at (0,0).
    table.SetUseGridPrecision(true);
    CCellSettingsTarget::RestoreDefaults(table);
    EXPECT_EQ(EntriesOf(table), Places({{0, 0}}));
    EXPECT_EQ(*table.GetEntry(0, 0), CSettings::SETTINGS::Defaults());
    EXPECT_FALSE(table.UseGridPrecision());
}
