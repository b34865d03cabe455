/*
 * Supplies a context menu as plain data and answers which entries can be chosen. Items gives the
 * fixed list, while IsEnabled works from an id and the caller's State alone, so only the command
 * ids join the two. A command added to the list is enabled until IsEnabled gets a rule for it.
 */
#include "controls/optionchains/engine/chainmenu.h"

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include <algorithm>
#include <array>

namespace halv::optionchains {

const std::vector<CChainMenu::Item>& CChainMenu::Items()
{
    // Built on the first call and kept, so the returned reference stays valid. A single "&" marks
    // the mnemonic, and "&&" shows as one ampersand.
    static const std::vector<Item> items{
        {ID_GREEKS_CALCULATOR, "Display Greeks Calculator..."},
        {ID_SYMBOL_SEARCH, "&Company Search..."},
        {ID_DISPLAY_CRITERIA, "Display Criteria..."},
        {ID_GET_DATA, "&Get Data"},
        {ID_SETTINGS, "&Settings..."},
        {ID_AUTOSIZE, "AutoSize"},
        {0, ""},
        {ID_FILTER_LISTS, "&Filter Lists..."},
        {ID_UNDO_FILTERING, "&Undo Filtering"},
        {0, ""},
        {ID_SORT_LISTS, "Sort &Lists..."},
        {0, ""},
        {ID_ALERTS, "Alerts..."},
        {0, ""},
        {ID_HIDE_SELECTED_ROWS, "&Hide Selected Rows"},
        {0, ""},
        {ID_PRINT, "&Print..."},
        {ID_FILE, "Save to &File..."},
        {0, ""},
        {ID_SNAPQUOTE, "Snap &Quote..."},
        {ID_CHART, "C&hart..."},
        {ID_MENU_NEWS, "&News..."},
        {ID_TIME_AND_SALES, "&Time && Sales..."},
    };
    return items;
}

bool CChainMenu::IsEnabled(int id, const State& state)
{
    // Commands that need rows in the grids.
    static constexpr std::array<int, 9> kNeedRows{ID_PRINT,       ID_FILE,      ID_SNAPQUOTE,
                                                  ID_CHART,       ID_TIME_AND_SALES, ID_FILTER_LISTS,
                                                  ID_SORT_LISTS,  ID_HIDE_SELECTED_ROWS, ID_ALERTS};
    // This test comes first, so alerts need rows as well as a built alert list.
    if (!state.callsGridHasRows && std::find(kNeedRows.begin(), kNeedRows.end(), id) != kNeedRows.end())
        return false;
    // Undo is not among the commands above: it stays enabled without rows while a filter is
    // applied.
    if (id == ID_UNDO_FILTERING)
        return state.filterApplied;
    // The alert list comes with the option alerts.
    if (id == ID_ALERTS)
        return state.alertsAvailable;
    return true;
}

} // namespace halv::optionchains
