/*
 * Builds the request that selects the level-1 fields and checks the numbers of split history
 * lines. HistoryRowValues picks PriceField or CountField for fields 2 to 7; blanks pass, and so do
 * fields missing from a short line.
 */
#include "controls/history/tradeupdatefields.h"

#include "feedwire/feedvalue.h"

#include <climits>
#include <cstdint>

namespace halv {

std::string TradeUpdateSelectionLine()
{
    std::string line = "S,SELECT UPDATE FIELDS";
    for (std::string_view name : TradeUpdateFields) {
        // The comma goes before each name, so none trails the last.
        line += ',';
        line += name;
    }
    line += '\n';
    return line;
}

bool PriceField(std::string_view text)
{
    return TrimCSpace(text).empty() || ReadsAsFeedPrice(text);
}

bool CountField(std::string_view text, int64_t max)
{
    return TrimCSpace(text).empty() || ReadsAsFeedCount(text, max);
}

bool HistoryRowValues(HistoryGroup group, const std::vector<std::string_view>& f)
{
    // Fields 3, 4 and 6 switch between price and count with the group.
    if (group == HistoryGroup::Ticks)
        return PriceField(FieldAt(f, 2)) && CountField(FieldAt(f, 3), kMaxFeedCount)
               && CountField(FieldAt(f, 4), INT64_MAX) && PriceField(FieldAt(f, 5)) && PriceField(FieldAt(f, 6))
               && CountField(FieldAt(f, 7), kMaxFeedCount);
    return PriceField(FieldAt(f, 2)) && PriceField(FieldAt(f, 3)) && PriceField(FieldAt(f, 4))
           && PriceField(FieldAt(f, 5)) && CountField(FieldAt(f, 6), INT64_MAX)
           // a bar's period volume or a day's open interest
           && CountField(FieldAt(f, 7), kMaxFeedCount);
}

} // namespace halv
