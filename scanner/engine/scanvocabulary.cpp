/*
 * Holds the scanner's fixed tables and looks up entries by label or field code. The tables refer
 * to each other by number: a criteria field gives the code sent to the server and the column of
 * the result row that shows it. Labels differ between tables ("%Chg" here, "% Chg" as a heading),
 * so go from one to the other by column and not by text. Lookups return an index into the table,
 * never a code or a column. Array sizes are written out: a row too many does not compile, but one
 * too few leaves a zeroed entry at the end.
 */
#include "scanner/engine/scanvocabulary.h"

namespace halv::scan {

namespace {

// name, column, width, format, number, scaled, percent
const std::array<ScanFieldInfo, 84> kFields = {{
    {"Symbol", 0, 50, 0, false, false, false},
    {"Exchange", 1, 75, 0, false, false, false},
    {"P/E", 2, 75, 2, true, false, false},
    {"Avg Vol", 3, 75, 2, false, false, false},
    {"52wk High", 4, 75, 2, true, false, false},
    {"52wk Low", 5, 75, 2, true, false, false},
    {"Cal High", 6, 75, 2, true, false, false},
    {"Cal Low", 7, 75, 2, true, false, false},
    {"Div Yield", 8, 75, 2, true, false, false},
    {"Div Amt", 9, 75, 2, true, false, false},
    {"Div Rate", 10, 75, 2, true, false, false},
    {"Div Pay Date", 11, 75, 0, false, false, false},
    {"Ex Div Date", 12, 75, 0, false, false, false},
    {"Last 12 Month Earnings Per Share", 13, 75, 2, false, false, false},
    {"Current Year Earnings Per Share", 14, 75, 2, false, false, false},
    {"Next Year Earnings Per Share", 15, 75, 2, false, false, false},
    {"5yr Growth %", 16, 75, 2, false, false, false},
    {"Fisc Yr End", 17, 75, 2, false, false, false},
    {"Name", 18, 150, 0, false, false, false},
    {"Option Symbols", 19, 75, 0, false, false, false},
    {"% Held", 20, 75, 2, false, false, false},
    {"Beta", 21, 75, 2, true, false, false},
    {"Leap Symbols", 22, 75, 0, false, false, false},
    {"Assets", 23, 75, 2, true, false, false},
    {"Liabilities", 24, 75, 2, true, false, false},
    {"Bal Date", 25, 75, 0, false, false, false},
    {"LT Debt", 26, 75, 2, true, false, false},
    {"Shares Out", 27, 75, 2, false, false, false},
    {"Split Factor1", 28, 75, 0, false, false, false},
    {"Split Factor2", 29, 75, 0, false, false, false},
    {"Mkt Center", 30, 75, 2, false, false, false},
    {"Format Code", 31, 75, 2, false, false, false},
    {"Percision", 32, 75, 2, false, false, false},
    {"SIC", 33, 75, 2, false, false, false},
    {"His Vol", 34, 75, 2, true, false, false},
    {"Type", 35, 75, 2, false, false, false},
    {"Listed Market", 36, 75, 2, false, false, false},
    {"52wk High Date", 37, 75, 0, false, false, false},
    {"52wk Low Date", 38, 75, 0, false, false, false},
    {"Cal High Date", 39, 75, 0, false, false, false},
    {"Cal Low Date", 40, 75, 0, false, false, false},
    {"Last", 41, 75, 2, true, false, false},
    {"Change", 42, 75, 2, true, false, false},
    {"% Chg", 43, 75, 2, true, true, true},
    {"Volume", 44, 75, 2, false, false, false},
    {"Tick Vol", 45, 75, 2, false, false, false},
    {"High", 46, 75, 2, true, false, false},
    {"Low", 47, 75, 2, true, false, false},
    {"Bid", 48, 75, 2, true, false, false},
    {"Ask", 49, 75, 2, true, false, false},
    {"B Size", 50, 75, 2, false, false, false},
    {"A Size", 51, 75, 2, false, false, false},
    {"Tick Trend", 52, 75, 2, false, false, false},
    {"Bid Tick", 53, 75, 2, false, false, false},
    {"Range", 54, 75, 2, true, false, false},
    {"Time", 55, 75, 0, false, false, false},
    {"Open Int", 56, 75, 0, false, false, false},
    {"Open", 57, 75, 2, true, false, false},
    {"Close", 58, 75, 2, true, false, false},
    {"Spread", 59, 75, 2, true, false, false},
    {"Strike", 60, 75, 0, false, false, false},
    {"Settle", 61, 75, 0, false, false, false},
    {"Delay", 62, 75, 0, false, false, false},
    {"Restricted", 63, 75, 0, false, false, false},
    {"Assets", 64, 75, 0, false, false, false},
    {"Avg Mat", 65, 75, 0, false, false, false},
    {"7day Yield", 66, 75, 0, false, false, false},
    {"Trade Date", 67, 75, 0, false, false, false},
    {"ET Last", 68, 75, 2, true, false, false},
    {"Expiration Date", 69, 75, 0, false, false, false},
    {"Regional Vol", 70, 75, 0, false, false, false},
    {"ET Change", 71, 75, 2, true, false, false},
    {"ET Diff", 72, 75, 0, false, false, false},
    {"Price Earnings Ratio", 73, 75, 2, true, false, false},
    {"% OffAvgVol", 74, 75, 2, true, false, false},
    {"Bid Chg", 75, 75, 2, true, false, false},
    {"Ask Chg", 76, 75, 2, true, false, false},
    {"ChgFrmOpn", 77, 75, 2, true, false, false},
    {"Market Open", 78, 75, 2, false, false, false},
    {"Volatility", 79, 75, 0, false, false, false},
    {"Mkt Cap", 80, 75, 2, true, false, false},
    {"Fraction Display Code", 81, 75, 2, false, false, false},
    {"Decimal Precision", 82, 75, 2, false, false, false},
    {"Days To Exp", 83, 75, 2, false, false, false},
}};

// The masks are bits that add up: NYSE with NASDAQ is 1 + 4 = 5, and ALL is 1 + 2 + 4 = 7. The
// preferreds bit, 8, lies outside all of them, so it can be added to any choice of exchanges.
const std::array<ExchangeInfo, 4> kExchanges = {{{"NYSE", 1}, {"NYSEALT", 2}, {"NASDAQ", 4}, {"ALL", 7}}};

// label, field code, column
const std::array<CriteriaFieldInfo, 33> kCriteriaFields = {{
    {"none", -1, -1},
    {"%Chg", 0, 43},
    {"%Held", 1, 20},
    {"52High", 3, 4},
    {"52Low", 4, 5},
    {"Ask", 5, 49},
    {"AvgVol", 7, 3},
    {"Beta", 8, 21},
    {"Bid", 9, 48},
    {"Cal High", 11, 6},
    {"Cal Low", 12, 7},
    {"Change", 13, 42},
    {"Close", 14, 58},
    {"Cmn Shr Out", 15, 27},
    {"Cur Earn/Shr", 16, 14},
    {"CurAssets", 17, 23},
    {"CurLiab", 18, 24},
    {"DivAmnt", 19, 9},
    {"DivRate", 20, 10},
    {"DivYield", 21, 8},
    {"EVolatility", 38, 79},
    {"Growth%", 22, 16},
    {"High", 23, 46},
    {"Last", 25, 41},
    {"Debt", 26, 26},
    {"Low", 27, 47},
    {"Lvol", 28, 45},
    {"Next Earn/Shr", 29, 15},
    {"Open", 30, 57},
    {"P/E", 31, 2},
    {"Range", 34, 54},
    {"Spread", 36, 59},
    {"Volume", 37, 44},
}};

// label, value count, code
const std::array<ConditionInfo, 9> kConditions = {{
    {"none", 0, 0},
    {"<= (less than or equal)", 1, 1},
    {"< (less than)", 1, 2},
    {"= (equal to)", 1, 3},
    {"> (greater than)", 1, 4},
    {">= (greater than or equal)", 1, 5},
    {"between", 2, 6},
    {"largest", 0, 7},
    {"smallest", 0, 8},
}};

// Works for any table whose entries have a label member, which means the criteria fields and the
// conditions; the other two tables call theirs name and would not compile here.
template <class Table>
int FindLabel(const Table& table, const QString& label)
{
    // The search stops at the first match, so if two entries shared a label the later one could
    // not be reached.
    for (size_t i = 0; i < table.size(); ++i)
        if (label == QLatin1String(table[i].label))
            return int(i);
    // Index 0 is also the true answer for "none", so a caller cannot tell an unknown label from
    // that choice.
    return 0;
}

} // namespace

// Each entry sits at the index equal to its column, so Fields()[44] is "Volume". A new row must
// keep this. The names are not unique: "Assets" heads both column 23 and column 64, so a column
// has to be identified by number.
const std::array<ScanFieldInfo, 84>& ScanVocabulary::Fields() { return kFields; }
// Three single exchanges come first and their union last.
const std::array<ExchangeInfo, 4>& ScanVocabulary::Exchanges() { return kExchanges; }
// Entry 0, "none", has -1 for both code and column, so test for it before using its column as an
// index.
const std::array<CriteriaFieldInfo, 33>& ScanVocabulary::CriteriaFields() { return kCriteriaFields; }
// Here the index and the code are the same number, 0 to 8, unlike in the criteria fields. In the
// Scout Board criteria "37,4,0,0" the 4 is the "> (greater than)" entry, which needs one value.
const std::array<ConditionInfo, 9>& ScanVocabulary::Conditions() { return kConditions; }

// "Volume" gives index 32, whose entry holds field code 37 and column 44. Since labels are stored
// in the registry, renaming one makes a setting saved under the old label read as "none".
int ScanVocabulary::FindCriteriaField(const QString& label) { return FindLabel(kCriteriaFields, label); }
// The text must match in full: "between" gives 6, but "<=" without its explanation gives 0.
int ScanVocabulary::FindCondition(const QString& label) { return FindLabel(kConditions, label); }

// The way back from a code to its label: 37 gives index 32, "Volume".
int ScanVocabulary::FindCriteriaFieldCode(int fieldCode)
{
    // Codes have gaps and are not in order, as 38 stands between 21 and 22, so the table is
    // searched from the start and not indexed or halved.
    for (size_t i = 0; i < kCriteriaFields.size(); ++i)
        if (kCriteriaFields[i].fieldCode == fieldCode)
            return int(i);
    // This 0 is an index. Code 0 is a real field, "%Chg", and is found at index 1, whereas an
    // unused code such as 24 ends up here.
    return 0;
}

} // namespace halv::scan
