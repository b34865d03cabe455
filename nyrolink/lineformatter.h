#pragma once

#include "fieldlayout.h"

#include <string>

namespace nyro {

class MarketEngine;

// Builds the level-1 lines of an instrument. Every field is followed by ",",
// lines end with LF only, and no field ever holds a "," or a line end.
class LineFormatter {
public:
    // 'P' (summary) or 'Q' (update) in the given layout.
    static void appendQuote(std::string& out, char kind, MarketEngine& engine, int index, const FieldLayout& layout);
    // 'F': the 57 fundamental positions counted from the symbol.
    static void appendFundamentals(std::string& out, MarketEngine& engine, int index);
    // 'R': one regional quote of a base symbol, from its regional listing.
    static void appendRegional(std::string& out, MarketEngine& engine, int regionalIndex);

    static void appendPrice(std::string& out, double value, int decimals);
    static void appendInt(std::string& out, int64_t value);
};

} // namespace nyro
