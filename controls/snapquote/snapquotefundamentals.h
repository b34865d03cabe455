#pragma once

// The fundamentals cells: field i of an 'F' line (the letter being field 0),
// its label, row and side, display kind and conversion.

#include "controls/snapquote/snapquotefieldtable.h"

#include <array>
#include <string_view>

namespace halv::snapquote {

enum FundamentalConversion { ConvertNone, ConvertDividendYield, ConvertMonthName };

struct SnapQuoteFundamental {
    int field;
    std::string_view label;
    int row;
    int column; // the value's column; the label sits one to its left
    int kind;
    FundamentalConversion conversion;
};

inline constexpr int kFundamentalCellCount = 36;
inline constexpr int kFundamentalsMinFields = 41;
inline constexpr int kFractionCodeField = 39;
inline constexpr int kDecimalPrecisionField = 40;
inline constexpr int kMarketField = 44;
// The ex-dividend date: month and day ("10/15"), no year.
inline constexpr int kExDivDateField = 13;

extern const std::array<SnapQuoteFundamental, kFundamentalCellCount> SnapQuoteFundamentalCells;

} // namespace halv::snapquote
