#include "controls/history/tradeupdatefields.h"

#include "feedwire/feedvalue.h"

#include <climits>
#include <cstdint>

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

namespace {

std::string_view FieldAt(const std::vector<std::string_view>& f, size_t n)
{
    return n < f.size() ? f[n] : std::string_view();
}

} // namespace

bool PriceField(std::string_view text)
{
    return TrimCSpace(text).empty() || ReadsAsFeedPrice(text);
}

bool CountField(std::string_view text, int64_t max)
{
    return TrimCSpace(text).empty() || ReadsAsFeedCount(text, max);
}

bool LiveLineValues(const std::vector<std::string_view>& f)
{
    namespace TUF = TradeUpdateField;
    for (const int n : {TUF::TradePrice, TUF::Bid, TUF::Ask, TUF::High, TUF::Low, TUF::Open, TUF::Close})
        if (!PriceField(FieldAt(f, size_t(n))))
            return false;
    for (const int n : {TUF::TradeSize, TUF::BidSize, TUF::AskSize})
        if (!CountField(FieldAt(f, size_t(n)), kMaxFeedCount))
            return false;
    if (!CountField(FieldAt(f, TUF::OpenInterest), INT32_MAX))
        return false;
    return CountField(FieldAt(f, TUF::TickId), UINT32_MAX) && CountField(FieldAt(f, TUF::TotalVolume), INT64_MAX);
}

bool HistoryRowValues(HistoryGroup group, const std::vector<std::string_view>& f)
{
    if (group == HistoryGroup::Ticks)
        return PriceField(FieldAt(f, 2)) && CountField(FieldAt(f, 3), kMaxFeedCount)
               && CountField(FieldAt(f, 4), INT64_MAX) && PriceField(FieldAt(f, 5)) && PriceField(FieldAt(f, 6))
               && CountField(FieldAt(f, 7), UINT32_MAX);
    return PriceField(FieldAt(f, 2)) && PriceField(FieldAt(f, 3)) && PriceField(FieldAt(f, 4))
           && PriceField(FieldAt(f, 5)) && CountField(FieldAt(f, 6), INT64_MAX)
           // a bar's period volume is 64-bit as every volume; open interest is an int
           && CountField(FieldAt(f, 7), group == HistoryGroup::Intervals ? INT64_MAX : INT32_MAX);
}

} // namespace halv
