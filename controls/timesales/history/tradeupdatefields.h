#pragma once

// The level-1 fields that the time-and-sales and chart request threads select.
// An update or summary line carries them after its kind, so field n of a split
// line (field 0 being the kind) holds entry n of this list, counted from 1.

#include <array>
#include <string>
#include <string_view>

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

// "S,SELECT UPDATE FIELDS,<name>,...,<name>\n".
std::string TradeUpdateSelectionLine();

} // namespace halv
