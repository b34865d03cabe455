// The chain window's stored settings without a window: the first store, the
// column list repair, recent symbols, reals as the runtime writes them, and
// untrusted values.
#include "chainregistry.h"

#include "controls/optionchains/engine/optionchainssettings.h"

#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

// Puts value texts into the settings store, runs Load or Save of COptionChainsSettings, and
// compares the members and the texts found in the store afterwards. A text has to be stored before
// Load, which is where it is read, checked and, for a column list of the wrong length, written
// back. The first test counts 41 value names, so it needs a store that starts without values.
// FormatReal and the two column width functions are static and are tried without a settings
// object.
TEST(ChainSettings, FirstStoreCreatesEveryValueInTableOrder)
{
    COptionChainsSettings settings;
    settings.Load();
    EXPECT_EQ(settings.columnList.size(), kCatalogueCount);
    EXPECT_EQ(settings.sortColumns, QStringList({"Exp Date", "Strike", "Symbol"}));
    // The blank entry is dropped on the way to the store: three symbols go in and "IBM,MSFT" comes
    // out.
    settings.Save({"IBM", "", "MSFT"});
    const QStringList names = chaintest::valueNames();
    // An assertion, not an expectation, because the next lines index into the list.
    ASSERT_EQ(names.size(), 41);
    EXPECT_EQ(names.first(), "FontFace");
    EXPECT_EQ(names[13], "GreeksInterestRate");
    EXPECT_EQ(names.last(), "NumVisibleCallsPutsCols");
    EXPECT_EQ(chaintest::text(kGreeksInterestRate), "5.");
    EXPECT_EQ(chaintest::text(kGreeksHistoricalVolatility), "0.");
    EXPECT_EQ(chaintest::text(kUpTickColor), "32768");
    EXPECT_EQ(chaintest::text(kSortOrderArray), "A,A,A");
    EXPECT_EQ(chaintest::text(kFilterColArray), "");
    EXPECT_EQ(chaintest::text(kSymbols), "IBM,MSFT");
    EXPECT_EQ(chaintest::text(kNumVisibleCallsPutsCols), "31");
}

struct RealCase {
    double value;
    const char* text;
};

// Seven significant digits are kept, and a whole number keeps its point. 1234567 just fits and
// gives "1234567."; 12345678 needs eight digits, so it turns to the exponent form, rounded to
// 1.234568 with a three-digit exponent.
TEST(ChainSettings, RealsAsTheRuntimeWritesThem)
{
    const RealCase cases[] = {{5.0, "5."},          {0.25, "0.25"},        {0.0, "0."},
                              {-1.5, "-1.5"},       {1234567.0, "1234567."}, {12345678.0, "1.234568e+007"},
                              {0.1234567891, "0.1234568"}};
    for (const RealCase& c : cases)
        EXPECT_EQ(COptionChainsSettings::FormatReal(c.value), c.text) << c.value;
}

TEST(ChainSettings, ShortColumnListIsRepairedFromTheListInForce)
{
    // Thirty of the 31 names, in reverse: wrong in count and in order, so a repair that kept part
    // of the stored order would show.
    QStringList thirty = COptionChainsSettings::Catalogue().mid(1);
    std::reverse(thirty.begin(), thirty.end());
    chaintest::store(kCallsPutsColumnList, thirty.join(','));
    chaintest::store(kNumVisibleCallsPutsCols, "12");
    chaintest::store(kCallsPutsColumnWidths, "80,60");
    COptionChainsSettings settings;
    settings.Load();
    EXPECT_EQ(settings.columnList, COptionChainsSettings::Catalogue());
    EXPECT_EQ(settings.numVisibleColumns, kCatalogueCount);
    // No Save has run: Load itself writes the repaired list and the count back, and empties the
    // stored widths.
    EXPECT_EQ(chaintest::text(kCallsPutsColumnList), COptionChainsSettings::Catalogue().join(','));
    EXPECT_EQ(chaintest::text(kNumVisibleCallsPutsCols), "31");
    EXPECT_EQ(chaintest::text(kCallsPutsColumnWidths), "");
}

// The count alone decides. With 31 entries the swapped ends and even an unknown name stay, and the
// visible count of 20 is kept.
TEST(ChainSettings, ColumnListOfTheRightCountIsTakenAsStored)
{
    QStringList list = COptionChainsSettings::Catalogue();
    list.swapItemsAt(0, 30);
    list[5] = "Not A Column";
    chaintest::store(kCallsPutsColumnList, list.join(','));
    chaintest::store(kNumVisibleCallsPutsCols, "20");
    COptionChainsSettings settings;
    settings.Load();
    EXPECT_EQ(settings.columnList, list);
    EXPECT_EQ(settings.numVisibleColumns, 20);
}

TEST(ChainSettings, TwelveStoredSymbolsLoadAsTenAndAStoreKeepsTen)
{
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QStringLiteral("S%1").arg(i));
    chaintest::store(kSymbols, twelve.join(','));
    COptionChainsSettings settings;
    settings.Load();
    // The front of the list survives: S0 to S9 stay, S10 and S11 go. Save cuts its argument in the
    // same way.
    EXPECT_EQ(settings.symbols, twelve.mid(0, 10));
    settings.Save(twelve);
    EXPECT_EQ(chaintest::text(kSymbols), twelve.mid(0, 10).join(','));
}

TEST(ChainSettings, StoredValuesReadBackAndDerivedMembersFollow)
{
    chaintest::store(kGreeksUseAmericanStyle, "0");
    chaintest::store(kGridForeColor, "255");
    chaintest::store(kFilterColArray, "Volume");
    chaintest::store(kSortColArray, "");
    // The empty middle entry must survive the split, so that each order keeps its place in the
    // list.
    chaintest::store(kSortOrderArray, "D,,A");
    COptionChainsSettings settings;
    settings.Load();
    EXPECT_FALSE(settings.greeksUseAmericanStyle);
    EXPECT_EQ(settings.unchangedColor, 255u);
    EXPECT_TRUE(settings.filterApplied);
    EXPECT_EQ(settings.sortColumns, QStringList({"Exp Date", "Strike", "Symbol"})) << "an empty list keeps the default";
    EXPECT_EQ(settings.sortOrders, QStringList({"D", "", "A"}));
}

TEST(ChainSettings, UntrustedTextsConvertAsTheRuntimeDoes)
{
    chaintest::store(kFontSize, "huge");
    chaintest::store(kGridBackColor, "-5x");
    chaintest::store(kNumberOfFrozenCols, "99999999999");
    chaintest::store(kGreeksInterestRate, "4.5%");
    COptionChainsSettings settings;
    settings.Load();
    EXPECT_EQ(settings.fontSize, 0);
    EXPECT_DOUBLE_EQ(settings.greeksInterestRate, 4.5);
    // Reading stops at the "x", and -5 taken as an unsigned 32-bit value is 4294967291.
    EXPECT_EQ(settings.gridBackColor, std::uint32_t(-5));
}

TEST(ChainSettings, ColumnWidthsOfAnyLengthArePadded)
{
    EXPECT_EQ(COptionChainsSettings::LoadColumnWidths(34).size(), 34);
    chaintest::store(kCallsPutsColumnWidths, "80,60");
    const QStringList widths = COptionChainsSettings::LoadColumnWidths(34);
    ASSERT_EQ(widths.size(), 34);
    EXPECT_EQ(widths[0], "80");
    EXPECT_EQ(widths[1], "60");
    EXPECT_EQ(widths[33], "50");
    // Forty commas make 41 entries. The count passed in is a minimum: shorter lists are filled up
    // with "50", longer ones are not cut.
    chaintest::store(kCallsPutsColumnWidths, QString(40, ',') + "7");
    EXPECT_EQ(COptionChainsSettings::LoadColumnWidths(34).size(), 41);
    COptionChainsSettings::SaveColumnWidths({50, 0, 75});
    EXPECT_EQ(chaintest::text(kCallsPutsColumnWidths), "50,0,75");
}

} // namespace
