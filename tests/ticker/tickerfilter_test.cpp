// The ticker's filter: which ticks pass, and what of it is kept per list.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerfilter.h"
#include "controls/ticker/engine/tickersettings.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::ticker;

namespace {

// Pins down how CTickerFilter judges a tick and what of its conditions survives storage. A table
// of cases runs one fixed tick through PassesFilter; the plain tests then send conditions through
// the registry store with Save and Load and prune them against a list's symbols. A condition is
// one index across three parallel lists (columns, operators, values), so cases and stored texts
// have to be read position by position.
struct FilterCase {
    const char* name;
    QStringList columns, operators, values;
    // With 1 all conditions must hold, with 0 one is enough. Without conditions 1 therefore passes
    // and 0 does not.
    int andFlag;
    bool passes;
};

class PassesFilter : public testing::TestWithParam<FilterCase> {};

// The tick: IBM, 1,000 shares at 121 7/8, change -1/2.
TEST_P(PassesFilter, DecidesByColumnOperatorAndScope)
{
    const FilterCase& c = GetParam();
    CTickerFilter filter;
    filter.mode = 1;
    filter.columns = c.columns;
    filter.operators = c.operators;
    filter.values = c.values;
    filter.andFlag = c.andFlag;
    // Symbol, price, size and change go in as display texts, so the fraction and the grouped size
    // have to become numbers before a numeric operator can compare them.
    EXPECT_EQ(filter.PassesFilter("IBM", "121 7/8", "1,000", "-1/2"), c.passes);
}

// AllMustHold and AnyMayHold share their conditions: IBM = IBM is true and 1000 > 5000 is false,
// so the flag alone decides. The blank operators repeat their text as the value, which keeps the
// three lists equally long. An unknown operator counts as a condition that fails; were it skipped,
// flag 1 would let the tick pass.
INSTANTIATE_TEST_SUITE_P(
    Conditions, PassesFilter,
    testing::Values(
        FilterCase{"SizeAboveWithItsComma", {"Size"}, {">"}, {"500"}, 1, true},
        FilterCase{"SizeBelow", {"Size"}, {"<"}, {"500"}, 1, false},
        FilterCase{"FractionPriceAsDecimal", {"Price"}, {">="}, {"121.875"}, 1, true},
        FilterCase{"NegativeFractionChange", {"Change"}, {"="}, {"-0.5"}, 1, true},
        FilterCase{"SymbolIsText", {"Symbol"}, {"="}, {"IBM"}, 1, true},
        FilterCase{"SymbolCaseCounts", {"Symbol"}, {"="}, {"ibm"}, 1, false},
        FilterCase{"SymbolNotEqual", {"Symbol"}, {"!="}, {"MSFT"}, 1, true},
        FilterCase{"AllMustHold", {"Symbol", "Size"}, {"=", ">"}, {"IBM", "5000"}, 1, false},
        FilterCase{"AnyMayHold", {"Symbol", "Size"}, {"=", ">"}, {"IBM", "5000"}, 0, true},
        FilterCase{"AnyWithNoneTrue", {"Symbol", "Size"}, {"=", ">"}, {"MSFT", "5000"}, 0, false},
        FilterCase{"AllWithNoConditions", {}, {}, {}, 1, true},
        FilterCase{"AnyWithNoConditions", {}, {}, {}, 0, false},
        FilterCase{"NotBlank", {"Size"}, {"NOT BLANK"}, {"NOT BLANK"}, 1, true},
        FilterCase{"Blank", {"Price"}, {"BLANK"}, {"BLANK"}, 1, false},
        // A typed "1,000" is no price: it reads as the no-value number.
        FilterCase{"ValueWithACommaIsNoPrice", {"Size"}, {">"}, {"1,000"}, 1, true},
        FilterCase{"UnknownOperator", {"Size"}, {"~"}, {"1"}, 1, false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(TickerFilter, AnUnknownColumnIsSaidAndTestedAsText)
{
    DialogScript script;
    CTickerFilter filter;
    filter.columns = {"Volume"};
    filter.operators = {"="};
    filter.values = {""};
    filter.andFlag = 1;
    EXPECT_TRUE(filter.PassesFilter("IBM", "1", "2", "3")); // the cell of no condition before it: empty
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("getDataType invalid col"));
}

TEST(TickerFilter, ConditionsAreKeptPerListAndSymbolsTheListLacksGo)
{
    CTickerFilter filter;
    filter.mode = 1;
    filter.andFlag = 1;
    // The condition to be pruned stands first, so removing it shifts the others; they stay correct
    // only if the same index leaves all three lists.
    filter.columns = {"Symbol", "Size", "Symbol"};
    filter.operators = {"=", ">", "="};
    filter.values = {"ORCL", "500", "IBM"};
    filter.Save(QStringLiteral("Tech"));
    const QString key = CTickerSettings::ListKey(QStringLiteral("Tech"));
    EXPECT_EQ(key, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ticker\\Tech-QUOTEBOARD"));
    // Each list is stored as one comma-joined text, so position alone ties a value to its column
    // and operator.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, key, "FilterValueArray"), QStringLiteral("ORCL,500,IBM"));

    CTickerFilter loaded;
    loaded.Load(QStringLiteral("Tech"));
    EXPECT_EQ(loaded.columns, filter.columns);
    EXPECT_EQ(loaded.operators, filter.operators);
    EXPECT_EQ(loaded.mode, 1);
    // True means something was removed: ORCL is not among the symbols given. Size stays, since its
    // value is not a symbol.
    EXPECT_TRUE(loaded.PruneSymbolConditions({"IBM", "MSFT"}));
    EXPECT_EQ(loaded.columns, (QStringList{"Size", "Symbol"}));
    EXPECT_EQ(loaded.values, (QStringList{"500", "IBM"}));
    EXPECT_EQ(loaded.mode, 1);
    EXPECT_FALSE(loaded.PruneSymbolConditions({"IBM"}));
    EXPECT_TRUE(loaded.PruneSymbolConditions({"MSFT"}));
    EXPECT_EQ(loaded.columns, (QStringList{"Size"}));
    EXPECT_EQ(loaded.mode, 1); // a condition is left

    CTickerFilter onlySymbol;
    onlySymbol.mode = 1;
    onlySymbol.columns = {"Symbol"};
    onlySymbol.operators = {"="};
    onlySymbol.values = {"ORCL"};
    EXPECT_TRUE(onlySymbol.PruneSymbolConditions({"IBM"}));
    EXPECT_EQ(onlySymbol.mode, 0); // nothing left to filter by
}

TEST(TickerFilter, StoredListsOfUnequalLengthKeepOnlyWholeConditions)
{
    // Three columns, two operators and three values: the shortest list decides, so Change and its
    // 1 are cut and two conditions remain.
    const QString key = CTickerSettings::ListKey(QStringLiteral("Odd"));
    RegistryStore::writeString(RegRoot::CurrentUser, key, "FilterColArray", "Size,Price,Change");
    RegistryStore::writeString(RegRoot::CurrentUser, key, "FilterOpArray", ">,<");
    RegistryStore::writeString(RegRoot::CurrentUser, key, "FilterValueArray", "500,10,1");
    CTickerFilter filter;
    filter.Load(QStringLiteral("Odd"));
    EXPECT_EQ(filter.columns, (QStringList{"Size", "Price"}));
    EXPECT_EQ(filter.values, (QStringList{"500", "10"}));
}

} // namespace
