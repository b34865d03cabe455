#pragma once

// The level-1 fields that the time-and-sales and chart request threads select.
// An update or summary line carries them after its kind, so field n of a split
// line (field 0 being the kind) holds entry n of this list, counted from 1.

#include "controls/history/historyprotocol.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

namespace TradeUpdateField {
enum : int {
    Symbol = 1, TotalVolume, TradeSize, High, Low, Bid, Ask, BidSize, AskSize, TradeTime, OpenInterest,
    Open, Close, TradeDate, TradePrice, FractionDisplayCode, TickId, TradeMarketCenter, BidMarketCenter,
    AskMarketCenter, MessageContents, TradeConditions,
    Count = TradeConditions
};
}

inline constexpr std::array<std::string_view, TradeUpdateField::Count> TradeUpdateFields = {
    "Symbol", "Total Volume", "Most Recent Trade Size", "High", "Low", "Bid", "Ask", "Bid Size", "Ask Size",
    "Most Recent Trade Time", "Open Interest", "Open", "Close", "Most Recent Trade Date", "Most Recent Trade",
    "Fraction Display Code", "TickID", "Most Recent Trade Market Center", "Bid Market Center",
    "Ask Market Center", "Message Contents", "Most Recent Trade Conditions"};

// Field n of a split line, empty past its end: a short line reads as blanks.
inline std::string_view FieldAt(const std::vector<std::string_view>& f, size_t n)
{
    return n < f.size() ? f[n] : std::string_view();
}

// "S,SELECT UPDATE FIELDS,<name>,...,<name>\n".
std::string TradeUpdateSelectionLine();

// A price field a market can give: empty (reads as 0), or wholly a number
// within the feed's price bound, so "12abc" is never read as 12.
bool PriceField(std::string_view text);
// A size, volume or tick id: empty, or wholly a count from 0 to max, so one
// below zero, NaN, "1e308" or "5\"" is seen, not read as its digits.
bool CountField(std::string_view text, int64_t max = kMaxFeedCount);

// Whether the prices and counts of a split history data line (fields 2 to
// 7) of a group are ones a market gives, by the checks of feedwire/feedvalue.h:
// empty, or wholly a number in its range. Counts are whole 64-bit numbers, as
// the live trades' are.
bool HistoryRowValues(HistoryGroup group, const std::vector<std::string_view>& f);

} // namespace halv
