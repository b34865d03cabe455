#pragma once

// Menu 230, the chain grids' context menu, as data: its items in order and
// which of them are greyed for the window's state.

#include <vector>

namespace halv::optionchains {

class CChainMenu {
public:
    struct Item {
        int id;           // 0: a separator
        const char* text; // as shown, with its mnemonic
    };

    struct State {
        bool callsGridHasRows = false; // the calls grid has any row, its header included
        bool filterApplied = false;
        bool alertsAvailable = false;  // the alert list is built
    };

    static const std::vector<Item>& Items();
    static bool IsEnabled(int id, const State& state);
};

} // namespace halv::optionchains
