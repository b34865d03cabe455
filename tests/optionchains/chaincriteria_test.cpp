// The request criteria without a window: year digits, month letters, what a
// fresh profile and stored values give, and the sixteen stored values.
#include "chainregistry.h"

#include "controls/optionchains/engine/chaincriteria.h"
#include "controls/optionchains/engine/criteriavalues.h"

#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

// One row of the year table. The span runs from start to end with both ends included, digits is
// the whole expected string, and name becomes the suffix of the generated test.
struct YearCase {
    const char* name;
    int start;
    int end;
    const char* digits;
};

class YearDigits : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearDigits, LastDigitOfEachYear)
{
    // One digit is given per year, in year order, so 2009 to 2012 gives 9, 0, 1 and 2.
    EXPECT_EQ(CChainCriteria::BuildYearDigits(GetParam().start, GetParam().end), GetParam().digits);
}

// The last rows fix the edges. A start after the end still gives the start year's digit, so 2027
// to 2025 is "7" and not empty. The huge span stops once all ten digits have appeared instead of
// walking two billion years. Negative years lose their sign, so -3 to -1 reads "321".
INSTANTIATE_TEST_SUITE_P(Table, YearDigits,
                         ::testing::Values(YearCase{"AcrossADecade", 2019, 2021, "901"},
                                           YearCase{"FourYears", 2009, 2012, "9012"},
                                           YearCase{"SameYear", 2026, 2026, "6"},
                                           YearCase{"StartAfterEnd", 2027, 2025, "7"},
                                           // Stored years are untrusted: ten digits at most.
                                           YearCase{"HugeSpan", 2020, 2000000000, "0123456789"},
                                           YearCase{"NegativeYear", -3, -1, "321"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChainCriteria, AllMonthsGivePutLettersThenCallLetters)
{
    // The second argument stands for calls and the third for puts, yet with both set the put
    // letters M to X come first. Calls alone give A to L.
    EXPECT_EQ(CChainCriteria::AllMonthCodes("o", true, true), "MNOPQRSTUVWXABCDEFGHIJKL");
    EXPECT_EQ(CChainCriteria::AllMonthCodes("o", true, false), "ABCDEFGHIJKL");
    EXPECT_EQ(CChainCriteria::AllMonthCodes("o", false, true), "MNOPQRSTUVWX");
    // For "f" and "fo" there is a single set of twelve letters. The two flags have no effect on
    // it, as the last call with both off shows.
    EXPECT_EQ(CChainCriteria::AllMonthCodes("f", true, true), "FGHJKMNQUVXZ");
    EXPECT_EQ(CChainCriteria::AllMonthCodes("fo", false, false), "FGHJKMNQUVXZ");
    // The arguments are again calls, then puts, while the code puts "p" ahead of "c".
    EXPECT_EQ(CChainCriteria::BuildCallsPutsCode(true, true), "pc");
    EXPECT_EQ(CChainCriteria::BuildCallsPutsCode(true, false), "c");
}

TEST(ChainCriteria, FreshProfileLoadsNothingAndDefaultsToOneNearMonthOfBoth)
{
    CChainCriteria criteria;
    // With nothing stored, Load reports false and the caller has to ask for defaults itself. The
    // year passed to SetDefaults supplies the single digit, here 2026 and "6".
    EXPECT_FALSE(criteria.Load());
    criteria.SetDefaults(2026);
    EXPECT_EQ(criteria.securityType, "o");
    EXPECT_TRUE(criteria.showCalls);
    EXPECT_TRUE(criteria.showPuts);
    EXPECT_EQ(criteria.callsPutsCode, "pc");
    EXPECT_EQ(criteria.yearDigits, "6");
    EXPECT_TRUE(criteria.nearMonths);
    EXPECT_EQ(criteria.nearMonthCount, 1);
    // The default selects by a count of near months, so no month letters are filled in.
    EXPECT_TRUE(criteria.monthCodes.isEmpty());
    EXPECT_TRUE(chaintest::valueNames().isEmpty()) << "defaults are not stored";

    // The dialog's values read the same store. As SetDefaults wrote nothing there, this load fails
    // too.
    CCriteriaValues dialog;
    EXPECT_FALSE(dialog.Load(2026));
}

// The dialog's values as a confirmed dialog leaves them.
CCriteriaValues confirmed()
{
    // Month selection rests on the typed string: near months and all months are both off, so "CF"
    // applies. Filter type 1 selects the strike pair 95.5 and 110, while 3 and 4 belong to type 2.
    // The tests change single fields of this copy, so a new value here shifts several
    // expectations.
    CCriteriaValues v;
    v.securityType = "o";
    v.calls = true;
    v.puts = false;
    v.nearMonths = false;
    v.nearMonthCount = 2;
    v.allMonths = false;
    v.useMonthString = true;
    v.monthCodes = "CF";
    v.startYear = 2026;
    v.endYear = 2027;
    v.filterType = 1;
    v.strikeFrom = 95.5;
    v.strikeTo = 110;
    v.inTheMoney = 3;
    v.outOfTheMoney = 4;
    return v;
}

TEST(CriteriaValues, SavesSixteenValuesInOrderAndReadsThemBack)
{
    confirmed().Save();
    // Comparing lists makes the order count as well as the names.
    EXPECT_EQ(chaintest::valueNames(),
              QStringList({"SecurityType", "CallsGridChecked", "PutsGridChecked", "NearMonths", "NumNearMonths",
                           "BinaryOptions", "AllMonths", "UseMonthString", "MonthString", "StartExpirationYear",
                           "EndExpirationYear", "Filter", "StartRange", "EndRange", "InTheMoney", "OutOfTheMoney"}));
    // Values are kept as text: a strike gets six decimals, and a flag becomes "1" or "0".
    EXPECT_EQ(chaintest::text(kStartRange), "95.500000");
    EXPECT_EQ(chaintest::text(kCallsGridChecked), "1");
    EXPECT_EQ(chaintest::text(kPutsGridChecked), "0");
    EXPECT_EQ(chaintest::text(kMonthString), "CF");

    CCriteriaValues back;
    // The argument is the lowest year the dialog accepts. Both 2026 and 2027 reach it, so the end
    // year comes back unchanged.
    ASSERT_TRUE(back.Load(2026));
    EXPECT_EQ(back.monthCodes, "CF");
    EXPECT_DOUBLE_EQ(back.strikeFrom, 95.5);
    EXPECT_EQ(back.endYear, 2027);

    // The window reads the same values but turns them into request codes: calls without puts
    // become "c", the years 2026 and 2027 become "67", and filter type 1 moves the strike range
    // into the two filter values.
    CChainCriteria window;
    ASSERT_TRUE(window.Load());
    EXPECT_EQ(window.callsPutsCode, "c");
    EXPECT_EQ(window.yearDigits, "67");
    EXPECT_EQ(window.monthCodes, "CF");
    EXPECT_EQ(window.filterType, 1);
    EXPECT_DOUBLE_EQ(window.filterValue1, 95.5);
    EXPECT_DOUBLE_EQ(window.filterValue2, 110.0);
}

TEST(CriteriaValues, EarlierYearsRaisedInTheDialogButNotInTheWindow)
{
    CCriteriaValues v = confirmed();
    // Both years lie before 2026, so the dialog lifts each of them to 2026. The window takes the
    // stored years as they are, and 2019 to 2021 gives "901".
    v.startYear = 2019;
    v.endYear = 2021;
    v.Save();
    CCriteriaValues dialog;
    ASSERT_TRUE(dialog.Load(2026));
    EXPECT_EQ(dialog.startYear, 2026);
    EXPECT_EQ(dialog.endYear, 2026);
    CChainCriteria window;
    ASSERT_TRUE(window.Load());
    EXPECT_EQ(window.yearDigits, "901");
}

TEST(ChainCriteria, MissingOrEmptyValueEndsTheLoadKeepingWhatWasRead)
{
    confirmed().Save();
    // An empty value ends the load just as a missing one does.
    chaintest::store(kSecurityType, QString());
    CChainCriteria window;
    // A marker that no load would produce here, so the check below can tell an untouched field
    // from an overwritten one.
    window.securityType = "x";
    EXPECT_FALSE(window.Load());
    // The years are read ahead of the security type, although Save lists the type first. After a
    // false result the object is therefore partly filled, and a caller can't assume that it still
    // holds its former state.
    EXPECT_EQ(window.yearDigits, "67") << "read before the empty value";
    EXPECT_EQ(window.securityType, "x");
}

TEST(ChainCriteria, AllMonthsAppliedFromADialogAndFromTheStore)
{
    // With all months on and the month string off, the typed "CF" is passed over and the letters
    // follow from the security type and the calls and puts flags.
    CCriteriaValues v = confirmed();
    v.puts = true;
    v.allMonths = true;
    v.useMonthString = false;
    CChainCriteria window;
    window.Apply(v);
    EXPECT_EQ(window.monthCodes, "MNOPQRSTUVWXABCDEFGHIJKL");
    EXPECT_EQ(window.callsPutsCode, "pc");

    // The same window is used again, so Apply has to replace the earlier letters and not add to
    // them.
    v.securityType = "f";
    window.Apply(v);
    EXPECT_EQ(window.monthCodes, "FGHJKMNQUVXZ");

    // Type 2 takes its pair from the in and out of the money counts, 3 and 4, in place of the
    // strikes.
    v.filterType = 2;
    window.Apply(v);
    EXPECT_DOUBLE_EQ(window.filterValue1, 3.0);
    EXPECT_DOUBLE_EQ(window.filterValue2, 4.0);

    // The values still carry "CF" in monthCodes, so Load has to derive the letters from the all
    // months flag, as Apply does.
    v.Save();
    CChainCriteria stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.monthCodes, "FGHJKMNQUVXZ");
}

} // namespace
