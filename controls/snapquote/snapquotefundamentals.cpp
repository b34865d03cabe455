/*
 * Lays out the company fundamentals on the snap quote grid as a table. Each entry ties one field
 * of an 'F' line to a label, a grid row, a value column, a display kind and a conversion, so
 * moving or adding a cell is a change of data, not of code. Entries stand in ascending field
 * order, and no two share a row and column.
 */
#include "controls/snapquote/snapquotefundamentals.h"

namespace halv::snapquote {

namespace {
// The label goes one column left of its value, so L leaves column 0 for it and R column 2. The two
// pairs fill columns 0 to 3 without overlap.
constexpr int L = 1; // left value column
constexpr int R = 3; // right value column
} // namespace

// The entry count must match kFundamentalCellCount: one too many does not compile, but one too few
// leaves a zeroed entry that points at field 0, the line's letter. Example: field 5 puts "52wk
// High:" at row 21, column 0, and its price at column 1. A line of kFundamentalsMinFields (41)
// fields ends at index 40, so the entries from "SIC:" on lie past its end.
const std::array<SnapQuoteFundamental, kFundamentalCellCount> SnapQuoteFundamentalCells = {{
    {3, "P/E:", 27, L, FieldKindText, ConvertNone},
    {4, "Avg Vol:", 37, R, FieldKindCount, ConvertNone},
    {5, "52wk High:", 21, L, FieldKindPrice, ConvertNone},
    {6, "52wk Low:", 21, R, FieldKindPrice, ConvertNone},
    {7, "Years High:", 23, L, FieldKindPrice, ConvertNone},
    {8, "Years Low:", 23, R, FieldKindPrice, ConvertNone},
    {9, "Div Yield:", 30, L, FieldKindText, ConvertDividendYield},
    {10, "Div Amt:", 29, L, FieldKindText, ConvertNone},
    {11, "Div Rate:", 29, R, FieldKindText, ConvertNone},
    {12, "Pay Date:", 31, L, FieldKindText, ConvertNone},
    {13, "Ex Div Date:", 30, R, FieldKindText, ConvertNone},
    {17, "Short Interest:", 35, R, FieldKindCount, ConvertNone},
    {19, "EPS:", 28, L, FieldKindText, ConvertNone},
    {21, "Growth %:", 34, L, FieldKindText, ConvertNone},
    {22, "Fisc Yr End:", 34, R, FieldKindText, ConvertMonthName},
    {24, "Name:", 0, L, FieldKindText, ConvertNone},
    {25, "Options:", 40, L, FieldKindText, ConvertNone},
    {26, "% Held:", 37, L, FieldKindText, ConvertNone},
    {27, "Beta:", 27, R, FieldKindText, ConvertNone},
    {29, "Assets:", 32, L, FieldKindText, ConvertNone},
    {30, "Liabilities:", 32, R, FieldKindText, ConvertNone},
    {31, "Balance Date:", 33, R, FieldKindText, ConvertNone},
    {32, "Debt:", 33, L, FieldKindCount, ConvertNone},
    {33, "Cmn Shr Out:", 31, R, FieldKindCount, ConvertNone},
    {35, "Split #1:", 36, L, FieldKindText, ConvertNone},
    {36, "Split #2:", 36, R, FieldKindText, ConvertNone},
    {41, "SIC:", 25, L, FieldKindText, ConvertNone},
    {42, "Hist Volatility:", 26, R, FieldKindPrice, ConvertNone},
    {45, "52wk High Date:", 22, L, FieldKindText, ConvertNone},
    {46, "52wk Low Date:", 22, R, FieldKindText, ConvertNone},
    {47, "Years High Date:", 24, L, FieldKindText, ConvertNone},
    {48, "Years Low Date:", 24, R, FieldKindText, ConvertNone},
    {52, "Exp Date:", 15, L, FieldKindText, ConvertNone},
    {53, "Strike:", 35, L, FieldKindText, ConvertNone},
    {54, "NAICS:", 25, R, FieldKindText, ConvertNone},
    {55, "Exchange Root:", 28, R, FieldKindText, ConvertNone},
}};

} // namespace halv::snapquote
