// The option model: known values, parity, the tree against the closed form,
// the greeks against finite differences, the searches' round trips and codes.
#include "controls/optionchains/pricing/optionpricing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace halv::optionchains;

namespace {

constexpr int kCall = 0;
constexpr int kPut = 1;

struct Greeks {
    double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0, price = 0;
};

Greeks European(int type, double S, double K, double r, double sigma, double T)
{
    Greeks g;
    EuropeanPriceAndGreeks(S, K, r, sigma, T, type, g.delta, g.gamma, g.theta, g.vega, g.rho, g.price);
    return g;
}

Greeks American(int type, double S, double K, double r, double sigma, double T)
{
    Greeks g;
    AmericanGreeks(type, g.delta, g.gamma, g.theta, g.vega, g.rho, S, K, r, sigma, T);
    g.price = AmericanPrice(type, S, K, r, sigma, T);
    return g;
}

} // namespace

TEST(OptionPricing, CumulativeNormal)
{
    EXPECT_NEAR(CumulativeNormal(0), 0.5, 5e-8);
    // Beyond 6 on either side the function answers exactly 1 or 0 without the formula.
    EXPECT_EQ(CumulativeNormal(6.5), 1.0);
    EXPECT_EQ(CumulativeNormal(-6.5), 0.0);
    // 6 itself goes through the formula.
    EXPECT_LT(CumulativeNormal(6), 1.0);
    EXPECT_GT(CumulativeNormal(-6), 0.0);
    for (double x : {0.1, 0.5, 1.0, 1.96, 3.0, 5.9}) {
        // The two halves mirror each other to rounding, while the distance from the true value,
        // 0.5 * erfc(-x / sqrt(2)), may be as large as 7.5e-8. That error limits how tight the
        // tolerances on prices and slopes can be.
        EXPECT_NEAR(CumulativeNormal(-x), 1 - CumulativeNormal(x), 1e-15) << x;
        EXPECT_NEAR(CumulativeNormal(x), 0.5 * std::erfc(-x / std::sqrt(2.0)), 7.5e-8) << x;
    }
}

struct KnownValue {
    const char* name;
    bool american;
    int type;
    double S, expected;
};

class OptionPriceKnown : public testing::TestWithParam<KnownValue> {};

TEST_P(OptionPriceKnown, MatchesToFourDecimals)
{
    const KnownValue& c = GetParam();
    const double price = c.american ? AmericanPrice(c.type, c.S, 100, 0.05, 0.2, 1)
                                    : EuropeanPrice(c.type, c.S, 100, 0.05, 0.2, 1);
    // Half a unit of the fourth decimal, since the expected values are rounded there. Strike,
    // rate, volatility and time are fixed here, so a row gives only the stock price.
    EXPECT_NEAR(price, c.expected, 0.00005);
    const double withGreeks = c.american ? American(c.type, c.S, 100, 0.05, 0.2, 1).price
                                         : European(c.type, c.S, 100, 0.05, 0.2, 1).price;
    EXPECT_EQ(withGreeks, price);
}

// The two European rows agree with parity: 10.4506 - 100 + 95.1229 = 5.5735. In the last row
// waiting is worth less than having the strike at once, so the American put is worth exactly its
// exercise, 100 - 80 = 20.
INSTANTIATE_TEST_SUITE_P(StrikeHundredOneYearTwentyPercent, OptionPriceKnown,
                         testing::Values(KnownValue{"EuropeanCall", false, kCall, 100, 10.4506},
                                         KnownValue{"EuropeanPut", false, kPut, 100, 5.5735},
                                         KnownValue{"AmericanCall", true, kCall, 100, 10.5210},
                                         KnownValue{"AmericanPut", true, kPut, 100, 6.1462},
                                         KnownValue{"AmericanPutDeepInTheMoney", true, kPut, 80, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionPricing, EuropeanGreeksKnownValues)
{
    const Greeks call = European(kCall, 100, 100, 0.05, 0.2, 1);
    EXPECT_NEAR(call.delta, 0.636831, 1e-6);
    EXPECT_NEAR(call.gamma, 0.018762, 1e-6);
    EXPECT_NEAR(call.vega, 37.524035, 1e-5);
    EXPECT_NEAR(call.theta, -6.414028, 1e-5);
    EXPECT_NEAR(call.rho, 53.232482, 1e-5);
    // The put follows from the call: its delta is the call's less 1, 0.636831 - 1 = -0.363169, and
    // the two rhos differ by K * T * e^-rT = 95.1229. Gamma and vega do not depend on the type,
    // hence the exact comparison.
    const Greeks put = European(kPut, 100, 100, 0.05, 0.2, 1);
    EXPECT_NEAR(put.delta, -0.363169, 1e-6);
    EXPECT_EQ(put.gamma, call.gamma);
    EXPECT_EQ(put.vega, call.vega);
    EXPECT_NEAR(put.theta, -1.657880, 1e-5);
    EXPECT_NEAR(put.rho, -41.890461, 1e-5);
}

struct Market {
    double S, K, r, sigma, T;
    const char* name;
};

class EuropeanModel : public testing::TestWithParam<Market> {};

TEST_P(EuropeanModel, PutCallParityAndGreeksAsSlopes)
{
    const auto [S, K, r, sigma, T, name] = GetParam();
    const double call = EuropeanPrice(kCall, S, K, r, sigma, T);
    const double put = EuropeanPrice(kPut, S, K, r, sigma, T);
    // In the first market both sides are 100 - 95.1229 = 4.8771. The normal approximation's error
    // does not spoil this: N(x) and N(-x) add up to 1, so it drops out of the difference.
    EXPECT_NEAR(call - put, S - K * std::exp(-r * T), 1e-9);

    for (int type : {kCall, kPut}) {
        const Greeks g = European(type, S, K, r, sigma, T);
        const auto price = [&](double s, double rr, double v, double t) { return EuropeanPrice(type, s, K, rr, v, t); };
        const double h = 1e-3;
        // The normal approximation's error bounds how close a slope can be.
        EXPECT_NEAR(g.delta, (price(S + h, r, sigma, T) - price(S - h, r, sigma, T)) / (2 * h), 1e-4) << type;
        EXPECT_NEAR(g.vega, (price(S, r, sigma + h, T) - price(S, r, sigma - h, T)) / (2 * h), 1e-3) << type;
        EXPECT_NEAR(g.rho, (price(S, r + h, sigma, T) - price(S, r - h, sigma, T)) / (2 * h), 1e-3) << type;
        // Theta is the change as the calendar moves on, which makes T shorter; hence the minus
        // sign.
        EXPECT_NEAR(g.theta, -(price(S, r, sigma, T + h) - price(S, r, sigma, T - h)) / (2 * h), 1e-3) << type;
        // A second difference is divided by the square of its step. With h the small errors in the
        // prices would be divided by 0.000001 and swamp the gamma; with 0.5 they are divided by
        // 0.25.
        const double gammaStep = 0.5;
        const double gamma =
            (price(S + gammaStep, r, sigma, T) - 2 * g.price + price(S - gammaStep, r, sigma, T)) / (gammaStep * gammaStep);
        EXPECT_NEAR(g.gamma, gamma, 2e-4) << type;
    }
}

TEST_P(EuropeanModel, TreeFollowsTheClosedForm)
{
    const auto [S, K, r, sigma, T, name] = GetParam();
    // Without dividends an American call is worth the European one; the
    // 25-step tree comes within its resolution.
    const double european = EuropeanPrice(kCall, S, K, r, sigma, T);
    // In the first market the bound is 0.02 * 100 * 0.2 = 0.4, and the two prices differ by
    // 10.5210 - 10.4506 = 0.0704.
    EXPECT_NEAR(AmericanPrice(kCall, S, K, r, sigma, T), european, 0.02 * S * sigma * std::sqrt(T));
    // An American put is worth at least its exercise and the European put.
    const double put = AmericanPrice(kPut, S, K, r, sigma, T);
    EXPECT_GE(put, K - S - 1e-12);
    // The tree's error can put it slightly under the closed form, so this bound gets the same
    // slack as the call, while the exercise value above is held to within rounding.
    EXPECT_GE(put, EuropeanPrice(kPut, S, K, r, sigma, T) - 0.02 * S * sigma * std::sqrt(T));
    // The tree's greeks are slopes of the same prices.
    const Greeks call = American(kCall, S, K, r, sigma, T);
    const Greeks closed = European(kCall, S, K, r, sigma, T);
    EXPECT_NEAR(call.delta, closed.delta, 0.03);
    // The tree's vega and rho are forward differences, not centred ones, with steps of 0.02 and
    // 0.05. The tolerance of 1e-9 pins those steps: another step in AmericanGreeks fails here.
    EXPECT_NEAR(call.vega, (AmericanPrice(kCall, S, K, r, sigma + 0.02, T) - call.price) / 0.02, 1e-9);
    EXPECT_NEAR(call.rho, (AmericanPrice(kCall, S, K, r + 0.05, sigma, T) - call.price) / 0.05, 1e-9);
}

TEST_P(EuropeanModel, ImpliedVolatilityRoundTrips)
{
    const auto [S, K, r, sigma, T, name] = GetParam();
    for (int type : {kCall, kPut}) {
        const double european = EuropeanPrice(type, S, K, r, sigma, T);
        // Newton from its start guess may run away on options far out of the
        // money; that is what the bisection after it is for.
        const double newton = EuropeanImpliedVolNewton(type, S, K, r, T, european);
        if (newton != kNewtonFailed) {
            // Prices are compared, not volatilities: where vega is small, quite different
            // volatilities give nearly the same price.
            EXPECT_NEAR(EuropeanPrice(type, S, K, r, newton, T), european, 1e-4) << type << " " << newton;
        }
        const double bisection = EuropeanImpliedVolBisection(type, S, K, r, T, european);
        EXPECT_NEAR(EuropeanPrice(type, S, K, r, bisection, T), european, 1e-5) << type << " " << bisection;
        const double found = ImpliedVolatility(false, type, S, K, r, T, european);
        EXPECT_NEAR(EuropeanPrice(type, S, K, r, found, T), european, 1e-4) << type << " " << found;

        const double american = AmericanPrice(type, S, K, r, sigma, T);
        // A price at its floor gives the code 0.0 instead of a volatility, so there is nothing to
        // price back. The floor is S - K e^-rT for a call and K - S for a put, which may be
        // exercised at once.
        if (american <= std::max(type == kCall ? S - K * std::exp(-r * T) : K - S, 0.0) + 0.01)
            continue; // no time value: nothing to search
        for (double found : {AmericanImpliedVolNewton(type, S, K, r, T, american),
                             AmericanImpliedVolBisection(type, S, K, r, T, american),
                             ImpliedVolatility(true, type, S, K, r, T, american)}) {
            EXPECT_FALSE(IsImpliedVolatilityCode(found)) << type;
            EXPECT_NEAR(AmericanPrice(type, S, K, r, found, T), american, 0.0005) << type << " " << found;
        }
    }
}

// With r = 0 in the fourth row the slope for rho also prices at a rate of -0.001, so the closed
// form has to work slightly below zero.
INSTANTIATE_TEST_SUITE_P(Markets, EuropeanModel,
                         testing::Values(Market{100, 100, 0.05, 0.2, 1, "AtTheMoneyYear"},
                                         Market{100, 80, 0.05, 0.25, 0.5, "LowStrikeHalfYear"},
                                         Market{100, 130, 0.03, 0.4, 2, "HighStrikeTwoYears"},
                                         Market{50, 52.5, 0.0, 0.15, 30.0 / 365, "NoRateOneMonth"},
                                         Market{100, 95, 0.08, 0.6, 0.1, "HighVolatilityFiveWeeks"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionPricing, DegenerateInputs)
{
    EXPECT_EQ(AmericanPrice(kCall, 100, 100, 0.05, 0.0, 1), kDegenerateTree);
    EXPECT_EQ(AmericanPrice(kPut, 100, 100, 0.05, 0.2, 0.0), kDegenerateTree);
    // NaN fails every ordered comparison, so a check such as "sigma <= 0" would let it through; it
    // has to end in the same code as a zero.
    EXPECT_EQ(AmericanPrice(kPut, 100, 100, 0.05, std::numeric_limits<double>::quiet_NaN(), 1), kDegenerateTree);
    const Greeks g = American(kCall, 100, 100, 0.05, 0.0, 1);
    // AmericanPrice reports bad input by a code but the greeks by NaN, so a caller has to test for
    // both.
    EXPECT_TRUE(std::isnan(g.delta));
    EXPECT_TRUE(std::isnan(g.gamma));
    // T = 0: the closed form divides by zero.
    const Greeks e = European(kCall, 100, 100, 0.05, 0.2, 0.0);
    EXPECT_FALSE(std::isfinite(e.gamma));
}

struct CodeCase {
    const char* name;
    // The four searches share this signature, taking type, S, K, r, T and the market price in that
    // order, so one test can call each of them.
    double (*search)(int, double, double, double, double, double);
    int type;
    double market;
    double expected;
};

class ImpliedVolatilityCode : public testing::TestWithParam<CodeCase> {};

TEST_P(ImpliedVolatilityCode, IsExact)
{
    const CodeCase& c = GetParam();
    // A code is no measurement: it has to come out exactly, or it could be taken for a volatility.
    EXPECT_EQ(c.search(c.type, 100, 100, 0.05, 1, c.market), c.expected);
}

// At a volatility of 0.0001 the call is worth about 4.877 (S - K e^-rT);
// far above every price the tree reaches, the American searches give up at 100.
INSTANTIATE_TEST_SUITE_P(
    Codes, ImpliedVolatilityCode,
    testing::Values(CodeCase{"EuropeanBisectionBelowFloor", EuropeanImpliedVolBisection, kCall, 4.0, 0.0},
                    CodeCase{"EuropeanNewtonBelowFloor", EuropeanImpliedVolNewton, kCall, 4.0, 0.0},
                    CodeCase{"EuropeanBisectionUnreachable", EuropeanImpliedVolBisection, kCall, 101.0, -1e40},
                    CodeCase{"EuropeanNewtonUnreachable", EuropeanImpliedVolNewton, kCall, 101.0, -990000000000.0},
                    CodeCase{"AmericanBisectionAtLowerBound", AmericanImpliedVolBisection, kCall, 4.877, 0.0},
                    CodeCase{"AmericanNewtonAtLowerBound", AmericanImpliedVolNewton, kCall, 4.877, 0.0},
                    CodeCase{"AmericanPutAtExercise", AmericanImpliedVolNewton, kPut, 0.0, 0.0},
                    CodeCase{"AmericanBisectionAbove64", AmericanImpliedVolBisection, kCall, 150.0, 100.0},
                    CodeCase{"AmericanNewtonAbove64", AmericanImpliedVolNewton, kPut, 150.0, 100.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionPricing, TwoStageSearchFallsBackToBisection)
{
    // Newton fails on an unreachable price; the bisection's own code stands.
    EXPECT_EQ(ImpliedVolatility(false, kCall, 100, 100, 0.05, 1, 101.0), kSearchFailed);
    EXPECT_EQ(ImpliedVolatility(true, kCall, 100, 100, 0.05, 1, 150.0), kVolatilityBracketTooWide);
    // NaN counts as a code too, so this one test is enough before a found volatility is used.
    EXPECT_TRUE(IsImpliedVolatilityCode(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsImpliedVolatilityCode(0.2));
}
