#pragma once

// What the chain keeps of an option row: its row as decimal text and the
// feed's price display code, for update lines that leave the code empty.

#include <QString>

namespace halv::optionchains {

struct SymbolInfo {
    QString row;
    int displayCode = 0;
};

} // namespace halv::optionchains
