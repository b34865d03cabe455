#pragma once

// Live update lines as the feed sends them to the selection of fields that
// time and sales and the chart make (field n is entry n of
// TradeUpdateFields): one good trade, and a value no market gives for each
// position.

#include <array>
#include <string>

namespace halvtest {

// Fields 1-22 of a good trade of IBM on 01/05/2024 at 10:04:59.000250.
inline std::array<std::string, 23> GoodTradeFields()
{
    return {"Q",     "IBM",   "5000",  "100",   "101.00", "99.00", "100.40", "100.60",
            "300",   "400",   "10:04:59.000250", "77", "99.50", "99.00", "01/05/2024", "100.50",
            "14",    "9001",  "7",     "8",     "9",      "C",     "1A"};
}

inline std::string TradeLineOf(const std::array<std::string, 23>& fields)
{
    std::string line;
    for (size_t n = 0; n < fields.size(); ++n) {
        if (n)
            line += ',';
        line += fields[n];
    }
    return line + ',';
}

// A value no market gives at each position a reader checks.
struct RefusedFieldCase {
    const char* name;
    int field;
    const char* text;
    bool keepsTick; // whether the trade is still a tick: only a refused price or time takes it away
};

inline constexpr RefusedFieldCase kRefusedFieldCases[] = {
    {"TotalVolume", 2, "12abc", true},        {"TradeSize", 3, "-1", true},
    {"High", 4, "nan", true},                 {"Low", 5, "1e308", true},
    {"Bid", 6, "12abc", true},                {"Ask", 7, "inf", true},
    {"BidSize", 8, "-1", true},               {"AskSize", 9, "5\"", true},
    {"TradeTime", 10, "15:30:60", false},     {"OpenInterest", 11, "9223372036854775808", true},
    {"Open", 12, "\"1", true},                {"Close", 13, "12/30/1899", true},
    {"TradePrice", 15, "12abc", false},       {"FractionDisplayCode", 16, "x14", true},
    {"TickId", 17, "-5000000000", true},      {"TradeMarketCenter", 18, "7x", true},
    {"BidMarketCenter", 19, "-8", true},      {"AskMarketCenter", 20, "9.5.1", true},
    {"TradeConditions", 22, "1G", true},
};

} // namespace halvtest

namespace halvtest {

// Trades a window must show though one value of each is out of the common:
// a time without seconds, a size below zero where a window may not draw it,
// a price no market gives (a time-and-sales row with an empty price, but no
// chart tick), a tick id and a size past 32 bits. Each has its own price and
// time.
struct MustShowTrade {
    const char* name;
    int field;
    const char* text;
    const char* price;
    const char* time;
    bool tick = true; // a chart tick too
};

inline constexpr MustShowTrade kMustShowTrades[] = {
    {"NoSeconds", 10, "15:30", "101.25", "15:30"},
    {"BidSizeBelowZero", 8, "-1", "101.50", "15:31:00.000000"},
    {"PriceRefused", 15, "12abc", "12abc", "15:31:30.000000", false},
    {"TickIdPast32Bits", 17, "5000000000", "101.75", "15:32:00.000000"},
    {"SizePast32Bits", 3, "5000000000", "102.00", "15:33:00.000000"},
};

// Trade times that do not read. The trade is still one: a time-and-sales
// row with an empty time, a count in the chart's current bar; never a tick
// at a made-up time.
inline constexpr const char* kUnreadTradeTimes[] = {"", "25:00", "24:00:00", "12abc"};

// The trade's line, ended, on date (month/day/year).
inline std::string MustShowLine(const MustShowTrade& t, const std::string& date)
{
    auto fields = GoodTradeFields();
    fields[14] = date;
    fields[15] = t.price;
    fields[10] = t.time;
    fields[size_t(t.field)] = t.text;
    return TradeLineOf(fields) + "\n";
}

} // namespace halvtest
