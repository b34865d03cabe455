#include "controls/history/tradeupdatefields.h"

namespace halv {

std::string TradeUpdateSelectionLine()
{
    std::string line = "S,SELECT UPDATE FIELDS";
    for (std::string_view name : TradeUpdateFields) {
        line += ',';
        line += name;
    }
    line += '\n';
    return line;
}

} // namespace halv
