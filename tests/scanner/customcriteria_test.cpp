// The criteria text of a custom query, from the three rows of the Custom page.
#include "scanner/engine/customcriteria.h"

#include <gtest/gtest.h>

using namespace halv::scan;

namespace {

// Runs three-row inputs through CustomCriteria::Build and compares the query text, field code,
// direction and columns with a table, then checks the stored values and FirstMissingValue
// separately. Each row used adds four numbers to the text: field, condition and two values with
// six decimals. A "largest" or "smallest" row moves to the front of the text, while the columns
// keep the order of the rows.
struct QueryCase {
    const char* name;
    std::array<CriterionInput, 3> rows;
    const char* text;
    // Code of the criterion that leads the text, so a ranking row decides it even from third
    // place. It is -1 when the first row is unused, but a gap after a valid first row still leaves
    // that row's code, 37 for Volume.
    int fieldCode;
    // 1 for "smallest"; 0 for "largest" and also when no row ranks.
    int direction;
    std::vector<int> columns;
};

const CriterionInput kNone{QStringLiteral("none"), QStringLiteral("none"), {}, {}};
const CriterionInput kVolumeOver1000{QStringLiteral("Volume"), QStringLiteral("> (greater than)"),
                                     QStringLiteral("1000"), {}};

// In RankingThirdGoesFirst the %Chg row comes last but its "0,8" group opens the text, giving
// field code 0 and direction 1, while the columns stay 44, 41, 43. A gap or an unused first row
// refuses the whole query as "0,0,0,0".
const QueryCase kQueryCases[] = {
    {"VolumeAlone", {kVolumeOver1000, kNone, kNone}, "37,4,1000.000000,0.000000", 37, 0, {44}},
    {"BetweenValuesGoInOrder",
     {CriterionInput{QStringLiteral("Last"), QStringLiteral("between"), QStringLiteral("10"), QStringLiteral("5")},
      kNone, kNone},
     "25,6,5.000000,10.000000", 25, 0, {41}},
    {"RankingThirdGoesFirst",
     {kVolumeOver1000,
      CriterionInput{QStringLiteral("Last"), QStringLiteral("between"), QStringLiteral("5"), QStringLiteral("10")},
      CriterionInput{QStringLiteral("%Chg"), QStringLiteral("smallest"), {}, {}}},
     "0,8,0.000000,0.000000,37,4,1000.000000,0.000000,25,6,5.000000,10.000000", 0, 1, {44, 41, 43}},
    {"LargestRanksUpward",
     {CriterionInput{QStringLiteral("Close"), QStringLiteral(">= (greater than or equal)"), QStringLiteral("2"), {}},
      CriterionInput{QStringLiteral("Change"), QStringLiteral("largest"), {}, {}}, kNone},
     "13,7,0.000000,0.000000,14,5,2.000000,0.000000", 13, 0, {58, 42}},
    {"JunkValueReadsItsLeadingNumber",
     {CriterionInput{QStringLiteral("Bid"), QStringLiteral("< (less than)"), QStringLiteral("12.5abc"), {}}, kNone,
      kNone},
     "9,2,12.500000,0.000000", 9, 0, {48}},
    {"NothingChosen", {kNone, kNone, kNone}, "0,0,0,0", -1, 0, {}},
    {"GapAfterTheFirst", {kVolumeOver1000, kNone, CriterionInput{QStringLiteral("Last"), QStringLiteral("largest"), {}, {}}},
     "0,0,0,0", 37, 0, {44}},
    {"NoFirst", {kNone, kVolumeOver1000, kNone}, "0,0,0,0", -1, 0, {}},
};

class CustomQueries : public testing::TestWithParam<QueryCase> {};

TEST_P(CustomQueries, Build)
{
    const QueryCase& c = GetParam();
    const CustomQuery q = CustomCriteria::Build(c.rows);
    EXPECT_EQ(q.text.toStdString(), c.text);
    EXPECT_EQ(q.fieldCode, c.fieldCode);
    EXPECT_EQ(q.direction, c.direction);
    EXPECT_EQ(q.columns, c.columns);
}

// The name field becomes the test's suffix, as in Cases/CustomQueries.Build/VolumeAlone, so each
// must be unique and made of characters gtest accepts. The Cases prefix also keeps this suite
// apart from the plain TESTs named CustomQueries below.
INSTANTIATE_TEST_SUITE_P(Cases, CustomQueries, testing::ValuesIn(kQueryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CustomQueries, ValuesAreReturnedInTheOrderSent)
{
    const CustomQuery q = CustomCriteria::Build(
        {CriterionInput{QStringLiteral("Last"), QStringLiteral("between"), QStringLiteral("10"), QStringLiteral("5")},
         kNone, kNone});
    // The swap reaches the stored strings too, not just the text: 10 and 5 come back as 5 and 10,
    // without the six decimals.
    EXPECT_EQ(q.value1[0], QStringLiteral("5"));
    EXPECT_EQ(q.value2[0], QStringLiteral("10"));
}

// A condition that wants a value finds it in its box, or Run Query says so.
TEST(CustomQueries, FirstMissingValueNamesTheCriterion)
{
    const CriterionInput empty{QStringLiteral("Volume"), QStringLiteral("> (greater than)"), {}, {}};
    const CriterionInput blank{QStringLiteral("Volume"), QStringLiteral("> (greater than)"), QStringLiteral("  "), {}};
    // "between" needs both boxes, so one filled value still counts as missing.
    const CriterionInput betweenHalf{QStringLiteral("Last"), QStringLiteral("between"), QStringLiteral("5"), {}};
    // Build takes 12.5 from "12.5abc", but "abc" has no leading number and counts as missing.
    const CriterionInput word{QStringLiteral("Bid"), QStringLiteral("< (less than)"), QStringLiteral("abc"), {}};
    const CriterionInput ranking{QStringLiteral("%Chg"), QStringLiteral("smallest"), {}, {}};
    EXPECT_EQ(CustomCriteria::FirstMissingValue({kVolumeOver1000, kNone, kNone}), -1);
    EXPECT_EQ(CustomCriteria::FirstMissingValue({kVolumeOver1000, ranking, kNone}), -1); // ranks: no value
    EXPECT_EQ(CustomCriteria::FirstMissingValue({empty, kNone, kNone}), 0);
    EXPECT_EQ(CustomCriteria::FirstMissingValue({blank, kNone, kNone}), 0);
    EXPECT_EQ(CustomCriteria::FirstMissingValue({kVolumeOver1000, betweenHalf, kNone}), 1);
    // The result is a zero-based row index: row 0 has its value, the ranking in row 1 needs none,
    // so the search goes on to row 2.
    EXPECT_EQ(CustomCriteria::FirstMissingValue({kVolumeOver1000, ranking, word}), 2);
    EXPECT_EQ(CustomCriteria::FirstMissingValue({kNone, empty, kNone}), -1); // a gap: the query is refused anyway
}

} // namespace
