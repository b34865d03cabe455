// One row's greeks without a grid: skip rules, units, texts and "NA".
#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/engine/greeksstatus.h"
#include "controls/optionchains/engine/rowgreeks.h"
#include "controls/optionchains/pricing/optionpricing.h"

#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

// The rate 5 and the volatility 20 are percentages: the expected prices below are computed from
// 0.05 and 0.2. The price text picks which quote serves as the market price.
COptionChainsSettings Settings(bool american = true, bool days365 = true, const char* price = "Last")
{
    COptionChainsSettings s;
    s.greeksInterestRate = 5;
    s.greeksHistoricalVolatility = 20;
    s.greeksUseAmericanStyle = american;
    s.greeks365DaysInYear = days365;
    s.useBidAskMeanPrice = QString::fromLatin1(price);
    return s;
}

// Strike and underlying are both 100 and 365 days make T = 1 in a 365-day year, so the closed
// form's results are easy to check by hand. Last, 11, is also the mean of bid and ask. Type 0 is a
// call and 1 a put.
OptionRowInputs Row(int type = 0)
{
    OptionRowInputs row;
    row.strike = QStringLiteral("100");
    row.last = QStringLiteral("11");
    row.bid = QStringLiteral("10.5");
    row.ask = QStringLiteral("11.5");
    row.days = 365;
    row.inRowMap = true;
    row.underlying = 100;
    row.optionType = type;
    return row;
}

} // namespace

TEST(RowGreeks, EuropeanCallRow)
{
    const auto texts = CRowGreeks::Calculate(Row(), Settings(false));
    ASSERT_TRUE(texts);
    const auto& t = *texts;
    EXPECT_EQ(t[CRowGreeks::FairValue], "10.4506");
    // Delta and vega are unscaled: vega is the change per 1.00 of volatility, so one percentage
    // point is worth about 0.3752.
    EXPECT_EQ(t[CRowGreeks::Delta], "0.6368");
    // Theta per week in the chain.
    EXPECT_EQ(t[CRowGreeks::Theta], QString::asprintf("%.4f", -6.414028 / 52));
    EXPECT_EQ(t[CRowGreeks::Vega], "37.5240");
    // Diff carries six decimals where the other columns carry four: 10.450584 - 11 reads
    // "-0.549416".
    EXPECT_EQ(t[CRowGreeks::Diff], QString::asprintf("%.6f", EuropeanPrice(0, 100, 100, 0.05, 0.2, 1) - 11));
    // The text is a percentage rounded to four decimals, so it is checked by pricing with it
    // again. Rounding shifts the volatility by at most 5e-7, worth about 0.00002 at this vega,
    // well inside the tolerance of 1e-4.
    const double implied = t[CRowGreeks::ImpliedVolatility].toDouble();
    EXPECT_NEAR(EuropeanPrice(0, 100, 100, 0.05, implied / 100, 1), 11, 1e-4);
    EXPECT_EQ(CRowGreeks::ColumnName(CRowGreeks::Diff), std::string("Diff (FairValue - Last)"));
}

TEST(RowGreeks, PutAndAmericanStyle)
{
    // Put-call parity ties this to the call: 10.4506 - 5.5735 = 4.8771, which is 100 - 100 x
    // exp(-0.05).
    EXPECT_EQ((*CRowGreeks::Calculate(Row(1), Settings(false)))[CRowGreeks::FairValue], "5.5735");
    // The right to exercise early makes the American put dearer than the European one, 6.1462
    // against 5.5735.
    EXPECT_EQ((*CRowGreeks::Calculate(Row(1), Settings(true)))[CRowGreeks::FairValue], "6.1462");
    EXPECT_EQ((*CRowGreeks::Calculate(Row(0), Settings(true)))[CRowGreeks::FairValue], "10.5210");
}

TEST(RowGreeks, TradingYearForBothFairValueAndImpliedVolatility)
{
    for (bool american : {false, true}) {
        OptionRowInputs row = Row();
        row.days = 30;
        row.last = QStringLiteral("3");
        const auto texts = CRowGreeks::Calculate(row, Settings(american, false));
        ASSERT_TRUE(texts);
        // The divisor is written 253.0 because 30 / 253 in integers would be 0. T is about 0.1186
        // here; a column still counting 365 days would use 0.0822 and miss its expected text.
        const double T = 30 / 253.0;
        const double fair = american ? AmericanPrice(0, 100, 100, 0.05, 0.2, T) : EuropeanPrice(0, 100, 100, 0.05, 0.2, T);
        EXPECT_EQ((*texts)[CRowGreeks::FairValue], QString::asprintf("%.4f", fair));
        const double implied = ImpliedVolatility(american, 0, 100, 100, 0.05, T, 3);
        EXPECT_EQ((*texts)[CRowGreeks::ImpliedVolatility], QString::asprintf("%.4f", implied * 100));
    }
}

// The name becomes the test's suffix and must be a valid identifier part. The change is a plain
// function pointer, so the lambdas given for it cannot capture anything.
struct SkipCase {
    const char* name;
    const char* price;
    void (*change)(OptionRowInputs&, COptionChainsSettings&);
};

class RowGreeksSkip : public testing::TestWithParam<SkipCase> {};

TEST_P(RowGreeksSkip, LeavesTheRow)
{
    OptionRowInputs row = Row();
    COptionChainsSettings settings = Settings(true, true, GetParam().price);
    // The change runs last so that it can overwrite the row or the settings. Both start out valid,
    // which leaves the changed value as the reason for the skip.
    GetParam().change(row, settings);
    EXPECT_FALSE(CRowGreeks::Calculate(row, settings));
}

// Day -1 is skipped, while day 0 still gives a row, as a later test shows. "MeanWithoutBid" uses
// text that is not a number, so unreadable counts as missing just like empty. The last case
// changes nothing because its price choice is itself the reason.
INSTANTIATE_TEST_SUITE_P(
    Rules, RowGreeksSkip,
    testing::Values(SkipCase{"NoStrike", "Last", [](auto& r, auto&) { r.strike.clear(); }},
                    SkipCase{"Expired", "Last", [](auto& r, auto&) { r.days = -1; }},
                    SkipCase{"NegativeRate", "Last", [](auto&, auto& s) { s.greeksInterestRate = -1; }},
                    SkipCase{"NegativeVolatility", "Last", [](auto&, auto& s) { s.greeksHistoricalVolatility = -1; }},
                    SkipCase{"NotInRowMap", "Last", [](auto& r, auto&) { r.inRowMap = false; }},
                    SkipCase{"NoUnderlying", "Last", [](auto& r, auto&) { r.underlying = -2147483648.0; }},
                    SkipCase{"EmptyLast", "Last", [](auto& r, auto&) { r.last.clear(); }},
                    SkipCase{"EmptyAsk", "Ask", [](auto& r, auto&) { r.ask.clear(); }},
                    SkipCase{"EmptyBid", "Bid", [](auto& r, auto&) { r.bid.clear(); }},
                    SkipCase{"MeanWithoutAsk", "Mean", [](auto& r, auto&) { r.ask.clear(); }},
                    SkipCase{"MeanWithoutBid", "Mean", [](auto& r, auto&) { r.bid = QStringLiteral("x"); }},
                    SkipCase{"UnknownPriceChoice", "Median", [](auto&, auto&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowGreeks, PriceChoices)
{
    const OptionRowInputs row = Row();
    EXPECT_EQ(CRowGreeks::MarketPrice(row, QStringLiteral("Bid")), 10.5);
    EXPECT_EQ(CRowGreeks::MarketPrice(row, QStringLiteral("Ask")), 11.5);
    EXPECT_EQ(CRowGreeks::MarketPrice(row, QStringLiteral("Mean")), 11.0);
    OptionRowInputs fraction = row;
    // A whole number, a space and a fraction are added: 10 + 1/2 = 10.5.
    fraction.last = QStringLiteral("10 1/2");
    EXPECT_EQ(CRowGreeks::MarketPrice(fraction, QStringLiteral("Last")), 10.5);
}

TEST(RowGreeks, ResultsThatAreNotNumbersShowNA)
{
    // Expired yesterday: T = 0, the tree is degenerate and the closed form
    // divides by zero.
    OptionRowInputs row = Row();
    row.days = 0;
    const auto european = CRowGreeks::Calculate(row, Settings(false));
    ASSERT_TRUE(european);
    // The row is still returned, with "NA" column by column. The printed number tells which column
    // failed.
    for (int c : {CRowGreeks::Delta, CRowGreeks::Gamma, CRowGreeks::Vega, CRowGreeks::FairValue, CRowGreeks::Diff})
        EXPECT_EQ((*european)[size_t(c)], "NA") << c;
    // A price below the model at the smallest volatility: no implied volatility.
    row = Row();
    // As volatility goes to zero the call's price falls to 100 - 100 x exp(-0.05) = 4.8771, so no
    // volatility can explain a price of 1. The fair value does not depend on Last and stays.
    row.last = QStringLiteral("1");
    const auto below = CRowGreeks::Calculate(row, Settings(false));
    EXPECT_EQ((*below)[CRowGreeks::ImpliedVolatility], "NA");
    EXPECT_EQ((*below)[CRowGreeks::FairValue], "10.4506");
    // Diff needs a Last: with "Bid" pricing and no Last it reads "NA".
    row = Row();
    // The bid of 10.5 now feeds the implied volatility, so an empty Last does not skip the row.
    row.last.clear();
    const auto noLast = CRowGreeks::Calculate(row, Settings(false, true, "Bid"));
    ASSERT_TRUE(noLast);
    EXPECT_EQ((*noLast)[CRowGreeks::Diff], "NA");
    EXPECT_NE((*noLast)[CRowGreeks::ImpliedVolatility], "NA");
}

TEST(GreeksStatus, Texts)
{
    COptionChainsSettings s = Settings(false);
    s.greeksCalcOnRequest = false;
    s.greeksCalcTimer = true;
    s.greeksTimerMinutes = QStringLiteral("5");
    EXPECT_EQ(CGreeksStatus::GreeksText(s),
              "Greeks every 5 minute(s) Volatility: 20.0000 Interest Rate: 5.0000 Euro. Style");
    // The flags are switched one at a time, so each text comes from the one mode that is on.
    s.greeksCalcTimer = false;
    s.greeksCalcAlways = true;
    s.greeksUseAmericanStyle = true;
    EXPECT_EQ(CGreeksStatus::GreeksText(s), "Greeks always Volatility: 20.0000 Interest Rate: 5.0000 Amer. Style");
    s.greeksCalcAlways = false;
    // With none of the three modes on the text is empty.
    EXPECT_EQ(CGreeksStatus::ModeText(s), "");
    s.greeksCalcOnRequest = true;
    EXPECT_EQ(CGreeksStatus::ModeText(s), "on request");
    EXPECT_EQ(CGreeksStatus::CountsText(12, 10, QStringLiteral("Calculating Greeks..."), 2),
              "12 Calls 10 Puts Calculating Greeks... 2 Enabled Alerts");
}
