// The chain filter without a window: the comparison of a cell with a
// condition over the four data types, the type of a column, and which rows
// a set of conditions keeps.
#include "controls/optionchains/engine/chainfilter.h"

#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

// One comparison, read as cell, operator, value. The column name decides which data type the two
// texts are compared as, and holds is the expected answer.
struct CompareCase {
    const char* name;
    const char* cell;
    const char* column;
    const char* op;
    const char* value;
    bool holds;
};

// gtest finds this overload by argument lookup and prints the case's name in its messages, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompareCell : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCell, CellAgainstValue)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(CChainFilter::CompareCell(QString::fromLatin1(c.cell), QString::fromLatin1(c.column),
                                        QString::fromLatin1(c.op), QString::fromLatin1(c.value)),
              c.holds);
}

// Some rows turn on how a text is read. "12 1/2" is taken as 12.5. An empty price ranks below real
// prices, so it passes "<" 1 and fails ">" 100. Two-digit years split by century: 99 comes before
// 00. The last row shows the text rule at work: as numbers 10 is above 9, but as text "1" sorts
// before "9", so the condition fails.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareCell,
    ::testing::Values(
        // Numbers are prices: decimals and fractions.
        CompareCase{"VolumeAbove", "101", "Volume", ">", "100", true},
        CompareCase{"VolumeAtLimit", "100", "Volume", ">", "100", false},
        CompareCase{"FractionEqualsDecimal", "12 1/2", "Strike", "=", "12.5", true},
        CompareCase{"FractionBelow", "12 1/4", "Strike", "<", "12.5", true},
        CompareCase{"DecimalNotEqual", "1.25", "Bid", "!=", "1.25", false},
        CompareCase{"BidAtLeast", "1", "Bid", ">=", "1", true},
        CompareCase{"AskAtMost", "0.95", "Ask", "<=", "1", true},
        CompareCase{"EmptyPriceIsTheNoValue", "", "Last", "<", "1", true},
        CompareCase{"EmptyPriceNotAbove", "", "Volume", ">", "100", false},
        // Dates: both forms; order by the date, equality by the text.
        CompareCase{"DateBefore", "12/19/2025", "Exp Date", "<", "01/20/2026", true},
        CompareCase{"ShortYearBefore", "12/19/25", "Exp Date", "<", "01/20/26", true},
        CompareCase{"MixedFormsAfter", "02/20/26", "Trade Date", ">", "01/20/2026", true},
        CompareCase{"NinetiesBeforeTwoThousands", "12/31/99", "Exp Date", "<", "01/01/00", true},
        CompareCase{"DateEqualityIsTextual", "01/20/2026", "Exp Date", "=", "1/20/2026", false},
        CompareCase{"DateSameText", "01/20/2026", "Exp Date", "=", "01/20/2026", true},
        // Times with seconds: the whole time counts, not its first and last two characters.
        CompareCase{"TimeMinutes", "09:31", "T Time", ">", "09:30", true},
        CompareCase{"TimeSecondsLater", "09:30:45.123456", "T Time", ">", "09:30:10.000000", true},
        CompareCase{"TimeSecondsEarlierHour", "09:59:59.000000", "T Time", "<", "10:00", true},
        CompareCase{"TimeEqualityIsTextual", "09:30:00.000000", "T Time", "=", "09:30", false},
        // Text: byte-wise, case-sensitive.
        CompareCase{"PrefixComesFirst", "MA", "Symbol", ">", "M", true},
        CompareCase{"EarlierLetter", "LZ", "Symbol", ">", "M", false},
        CompareCase{"LowerAfterCapitals", "a", "Symbol", ">", "Z", true},
        CompareCase{"CaseSensitive", "ibm", "Symbol", "=", "IBM", false},
        // "Multiple Deliverable" holds Yes or No and compares as text.
        CompareCase{"DeliverableYes", "Yes", "Multiple Deliverable", "=", "Yes", true},
        CompareCase{"DeliverableNoIsNotYes", "No", "Multiple Deliverable", "=", "Yes", false},
        CompareCase{"DeliverableDiffers", "No", "Multiple Deliverable", "!=", "Yes", true},
        // BLANK and NOT BLANK for every type; unknown operators fail.
        CompareCase{"BlankPrice", "", "Last", "BLANK", "BLANK", true},
        CompareCase{"BlankDate", "01/20/2026", "Exp Date", "BLANK", "BLANK", false},
        CompareCase{"NotBlankTime", "09:30", "T Time", "NOT BLANK", "NOT BLANK", true},
        CompareCase{"NotBlankText", "", "Symbol", "NOT BLANK", "NOT BLANK", false},
        CompareCase{"UnknownOperator", "5", "Volume", "=>", "5", false},
        // A name outside the table compares as text.
        CompareCase{"UnknownColumnAsText", "10", "Whatever", ">", "9", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChainFilterType, EveryCatalogueNameHasItsType)
{
    // Starts as false so that the first check proves the call sets it. The pointer is optional,
    // and the calls below leave it out.
    bool known = false;
    EXPECT_EQ(CChainFilter::getDataType(u"Symbol", &known), CChainFilter::Text);
    EXPECT_TRUE(known);
    EXPECT_EQ(CChainFilter::getDataType(u"Multiple Deliverable"), CChainFilter::Text);
    EXPECT_EQ(CChainFilter::getDataType(u"Premium Multiplier"), CChainFilter::Number);
    EXPECT_EQ(CChainFilter::getDataType(u"Diff (FairValue - Last)"), CChainFilter::Number);
    EXPECT_EQ(CChainFilter::getDataType(u"Trade Date"), CChainFilter::Date);
    EXPECT_EQ(CChainFilter::getDataType(u"T Time"), CChainFilter::Time);
    // Names match by exact case. "strike" is not "Strike", so it falls back to Text and resets
    // known to false, which is how a caller tells a true text column from an unknown one.
    EXPECT_EQ(CChainFilter::getDataType(u"strike", &known), CChainFilter::Text);
    EXPECT_FALSE(known);
}

// Three calls: an empty Last with a small bid, a traded one, a quiet one.
class ChainFilterRows : public ::testing::Test {
protected:
    // A condition names its column, and the position of that name in this list is the column index
    // handed to the cell reader.
    const QStringList header{"Symbol", "Last", "Bid", "Volume"};
    const std::vector<QStringList> rows{{}, {"IBM AA", "", "0.5", "0"}, {"IBM AB", "2.10", "2", "150"},
                                        {"IBM AC", "0.40", "0.3", "100"}};
    // Indexes without a range check, so it relies on the filter never asking for a column that the
    // header lacks.
    CChainFilter::CellText cell = [this](int row, int col) { return rows[size_t(row)][col]; };

    // Returns one flag per data row, so the first element belongs to row 1. The same unknown list
    // is passed for each row and gathers names over the whole run.
    std::vector<bool> kept(const CChainFilter::Conditions& conditions, QStringList* unknown = nullptr) const
    {
        std::vector<bool> result;
        for (int row = 1; row < int(rows.size()); ++row)
            result.push_back(CChainFilter::RowPasses(header, row, cell, conditions, unknown));
        return result;
    }
};

TEST_F(ChainFilterRows, AllAndAnyConditions)
{
    // A condition set is three parallel lists (column, operator, value) and a flag: true asks for
    // all conditions, false for any one. Here volumes of 0, 150 and 100 are tested against "above
    // 100", so only the middle row stays.
    EXPECT_EQ(kept({{"Volume"}, {">"}, {"100"}, true}), (std::vector<bool>{false, true, false}));
    // Any one is enough: the first row passes by its empty Last, the second by its bid of 2, and
    // the third fails both with 0.40 and 0.3.
    EXPECT_EQ(kept({{"Last", "Bid"}, {"BLANK", ">="}, {"BLANK", "1"}, false}), (std::vector<bool>{true, true, false}));
    // All must hold: the first row fails on its empty Last, the second on its bid of 2, and the
    // third passes with 0.40 and 0.3.
    EXPECT_EQ(kept({{"Last", "Bid"}, {"NOT BLANK", "<"}, {"NOT BLANK", "1"}, true}),
              (std::vector<bool>{false, false, true}));
}

TEST_F(ChainFilterRows, AColumnTheGridLacksComparesAnEmptyText)
{
    QStringList unknown;
    // "Open Int" is a known name that this grid doesn't show. Its cell counts as empty, so BLANK
    // keeps every row and the name isn't reported.
    EXPECT_EQ(kept({{"Open Int"}, {"BLANK"}, {"BLANK"}, true}, &unknown), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(unknown.isEmpty());
    // This name is in neither the grid nor the type table. It also compares as empty, so NOT BLANK
    // drops every row.
    EXPECT_EQ(kept({{"Gamma Ray"}, {"NOT BLANK"}, {"NOT BLANK"}, true}, &unknown),
              (std::vector<bool>{false, false, false}));
    // Three rows met the unknown name, yet it is listed once, so a message built from the list
    // won't repeat it.
    EXPECT_EQ(unknown, QStringList{"Gamma Ray"});
}

TEST(ChainFilterVolume, ZeroVolumeReadsLikeAtol)
{
    // Text that doesn't start with a number reads as 0, so an empty or unreadable volume counts as
    // zero volume just as "0" does.
    EXPECT_TRUE(CChainFilter::IsZeroVolume(""));
    EXPECT_TRUE(CChainFilter::IsZeroVolume("0"));
    EXPECT_TRUE(CChainFilter::IsZeroVolume("abc"));
    EXPECT_FALSE(CChainFilter::IsZeroVolume("12"));
}

} // namespace
