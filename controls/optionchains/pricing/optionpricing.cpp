/*
 * Prices European options with the Black-Scholes formula and American ones on a binomial tree,
 * works out their greeks, and searches for the volatility that reproduces a market price.
 * PriceAndGreeks and ImpliedVolatility choose the model from the american flag; option type 0 is a
 * call and any other value a put. ImpliedVolatility tries Newton steps first and turns to
 * bisection when they end in a code. Failures travel as special double values, so callers test
 * results with IsImpliedVolatilityCode or IsPlausiblePrice before using them. Rates and
 * volatilities are fractions, and T is in years.
 */
#include "controls/optionchains/pricing/optionpricing.h"

#include <cmath>

namespace halv::optionchains {
namespace {

// 1/sqrt(2 pi) as the normal approximation writes it, and 2 pi whose square
// root the density divides by.
constexpr double kNormalScale = 0.3989423;
constexpr double kTwoPi = 6.283185307179586;

// Lower end of the bisection bracket. If the model price is already above the market here, no
// volatility is searched for.
constexpr double kEuropeanBisectionFloor = 0.0001;
constexpr double kEuropeanNewtonFloor = 0.00001;
constexpr double kEuropeanBisectionStart = 0.3;
constexpr double kEuropeanBracketLimit = 1e10;
// This and the other tolerances are differences in price, not in volatility.
constexpr double kEuropeanBisectionTolerance = 0.00001;
constexpr double kEuropeanNewtonTolerance = 0.0001;
// Factor of the at-the-money approximation price = 0.398 * S * sigma * sqrt(T), solved for sigma
// to give Newton its first guess.
constexpr double kBrennerSubrahmanyam = 0.398;
constexpr int kEuropeanIterations = 100;

constexpr double kAmericanStart = 1.0;
constexpr double kAmericanBracketLimit = 100.0;
constexpr double kAmericanTolerance = 0.0005;
// How near the lower end may come to the smallest workable volatility before the halving gives up.
constexpr double kAmericanFloorGap = 0.0001;
// Volatility step for the slope in the tree's Newton search, which has no closed formula for it.
constexpr double kAmericanSlopeStep = 0.05;
constexpr int kAmericanBisectionIterations = 100;
constexpr int kAmericanNewtonIterations = 20;

double Density(double x)
{
    return std::exp(-x * x / 2) / std::sqrt(kTwoPi);
}

// d raised to the 25th power the way the tree always did it: by repeated
// squaring, so the rounding is the same.
double PowerBySquaring(double base, unsigned n)
{
    // Gathers the squares whose bit is set in n. For 25, binary 11001, it multiplies base, base^8
    // and base^16.
    double result = 1.0;
    while (n) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

struct BlackScholesTerms {
    double d1, N1, N2, discountedStrike, sqrtT;
};

// N(x) from exp(-x^2/2) already worked out for the density: the same
// numbers as CumulativeNormal, one exponential fewer.
double CumulativeNormalOf(double x, double gauss)
{
    // The tails beyond six are cut to exactly 1 and 0, which also settles an infinite x.
    if (x > 6)
        return 1.0;
    if (x < -6)
        return 0.0;
    // The polynomial gives the tail beyond |x|, so upper is N(|x|), and a negative x is mirrored
    // by N(-x) = 1 - N(x). At x = 0, k is 1 and the result about 0.5.
    const double k = 1 / (1 + 0.2316419 * std::fabs(x));
    const double n = kNormalScale * gauss;
    const double P = k * (0.31938153 + k * (-0.356563782 + k * (1.781477937 + k * (-1.821255978 + k * 1.330274429))));
    const double upper = 1 - n * P;
    return x < 0 ? 1 - upper : upper;
}

// What a search's prices share whatever the volatility: worked out once.
struct FixedTerms {
    double drift; // log(S/K) + r T
    double sqrtT;
    double discountedStrike;
};

FixedTerms Fixed(double S, double K, double r, double T)
{
    return {std::log(S / K) + r * T, std::sqrt(T), K * std::exp(-r * T)};
}

// Sigma and T must be positive, since d1 divides by sigma * sqrt(T); a zero makes it infinite or
// NaN. With S = K = 100, r = 0, sigma = 0.2 and T = 1, d1 is 0.1 and d2 is -0.1.
BlackScholesTerms Terms(double S, double K, double r, double sigma, double T)
{
    BlackScholesTerms t;
    t.sqrtT = std::sqrt(T);
    t.d1 = (std::log(S / K) + r * T) / (sigma * t.sqrtT) + 0.5 * sigma * t.sqrtT;
    const double d2 = t.d1 - sigma * t.sqrtT;
    t.N1 = CumulativeNormal(t.d1);
    t.N2 = CumulativeNormal(d2);
    t.discountedStrike = K * std::exp(-r * T);
    return t;
}

// Chooses the side at compile time, so the tree's inner loop carries no test for it. The result
// may be negative: callers compare it or cut it at zero.
template <bool Put>
inline double Payoff(double price, double K)
{
    if constexpr (Put)
        return K - price;
    else
        return price - K;
}

// The tree of one option: node prices and values of the level reached.
struct Tree {
    // Years per step, growth at the interest rate over a step, up and down factors, and the
    // probability of an up move.
    double dt, R, u, d, p;
    // The index counts up moves. Once level n is reached, entries 0 to n hold that level and the
    // rest are leftovers.
    double price[kTreeSteps + 1];
    double value[kTreeSteps + 1];
};

template <bool Put>
void BuildTree(Tree& t, double S, double K)
{
    // One more up move in place of a down move multiplies the price by u / d, which is u * u
    // because d is 1 / u.
    const double u2 = t.u * t.u;
    t.price[0] = S * PowerBySquaring(t.d, kTreeSteps);
    for (int j = 1; j <= kTreeSteps; ++j)
        t.price[j] = t.price[j - 1] * u2;
    for (int j = 0; j <= kTreeSteps; ++j) {
        const double v = Payoff<Put>(t.price[j], K);
        t.value[j] = v < 0 ? 0.0 : v;
    }
}

// Levels from down to last, each node held or exercised. The discount is a
// product with 1/R, which differs from the division only in rounding; the
// nodes of a level go through the vector unit side by side.
template <bool Put>
inline void RollBackBody(double* __restrict price, double* __restrict value, int from, int last, double p, double R,
                         double d, double K)
{
    const double q = 1 - p;
    const double discount = 1 / R;
    // Works in place, and j has to rise: entry j is overwritten after its last use, while entry j
    // + 1 still belongs to the later level.
    for (int level = from; level >= last; --level) {
        for (int j = 0; j <= level; ++j) {
            const double held = (p * value[j + 1] + q * value[j]) * discount;
            // The node's price is that of its up neighbour one level later, taken one down step
            // back.
            const double node = price[j + 1] * d;
            const double exercise = Payoff<Put>(node, K);
            price[j] = node;
            value[j] = held > exercise ? held : exercise;
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC on x86-64 builds each marked function with and without AVX2 and selects one at run time by
// the processor. Elsewhere the macro is empty and there is a single build.
#define HALV_TREE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define HALV_TREE_CLONES
#endif

HALV_TREE_CLONES void RollBackCall(double* price, double* value, int from, int last, double p, double R, double d,
                                   double K)
{
    RollBackBody<false>(price, value, from, last, p, R, d, K);
}

HALV_TREE_CLONES void RollBackPut(double* price, double* value, int from, int last, double p, double R, double d,
                                  double K)
{
    RollBackBody<true>(price, value, from, last, p, R, d, K);
}

// The tree must hold level from + 1 on entry and holds level last on return, so calls can be
// chained to stop at chosen levels.
template <bool Put>
inline void RollBack(Tree& t, int from, int last, double K)
{
    if constexpr (Put)
        RollBackPut(t.price, t.value, from, last, t.p, t.R, t.d, K);
    else
        RollBackCall(t.price, t.value, from, last, t.p, t.R, t.d, K);
}

void SetSteps(Tree& t, double r, double sigma, double T)
{
    t.dt = T / kTreeSteps;
    t.R = std::exp(r * t.dt);
    t.u = std::exp(sigma * std::sqrt(t.dt));
    // Making d the inverse of u lets an up and a down move cancel, so the middle node two steps on
    // is back at S.
    t.d = 1 / t.u;
    t.p = (t.R - t.d) / (t.u - t.d);
}

template <bool Put>
double TreePrice(double S, double K, double r, double sigma, double T)
{
    Tree t;
    SetSteps(t, r, sigma, T);
    // Without volatility or time both factors are 1 and p divides by zero. The negated test also
    // catches NaN and a negative volatility.
    if (!(t.d < t.u))
        return kDegenerateTree;
    BuildTree<Put>(t, S, K);
    RollBack<Put>(t, kTreeSteps - 1, 0, K);
    return t.value[0];
}

template <bool Put>
void TreeGreeks(double& delta, double& gamma, double& theta, double& vega, double& rho, double S, double K, double r,
                double sigma, double T)
{
    Tree t;
    SetSteps(t, r, sigma, T);
    BuildTree<Put>(t, S, K);
    // Stopping at levels 2 and 1 yields the node values for delta, gamma and theta from a single
    // tree.
    RollBack<Put>(t, kTreeSteps - 1, 2, K);
    const double fdd = t.value[0], fud = t.value[1], fuu = t.value[2];
    RollBack<Put>(t, 1, 1, K);
    const double fd = t.value[0], fu = t.value[1];
    // The root: exercised at S itself, not at the node price rolled back.
    const double held = (t.p * t.value[1] + (1 - t.p) * t.value[0]) * (1 / t.R);
    const double exercise = Payoff<Put>(S, K);
    const double f0 = held > exercise ? held : exercise;

    const double u = t.u, d = t.d;
    delta = (fu - fd) / (S * u - S * d);
    // Difference between the slopes above and below the middle node, over half the price span of
    // level 2. The middle price is S, hence the distances S * (u * u - 1) and S * (1 - d * d).
    gamma = ((fuu - fud) / (S * (u * u - 1)) - (fud - fdd) / (S * (1 - d * d))) / (0.5 * S * (u * u - d * d));
    // The middle node has the root's price two steps later, so the difference is due to time
    // alone. It is per year.
    theta = (fud - f0) / (2 * t.dt);
    // Vega and rho each price one more tree with a raised input; dividing by the bump makes them
    // per 1.00 of volatility or rate.
    vega = (TreePrice<Put>(S, K, r, sigma + kVegaBump, T) - f0) / kVegaBump;
    rho = (TreePrice<Put>(S, K, r + kRhoBump, sigma, T) - f0) / kRhoBump;
}

// Halves [lo, hi] until the price at the middle is within the tolerance.
template <class Price>
double Bisect(const Price& priceAt, double lo, double hi, double market, double tolerance, int iterations)
{
    for (int i = 0; i < iterations; ++i) {
        const double mid = (hi + lo) / 2;
        const double diff = priceAt(mid) - market;
        if (std::fabs(diff) < tolerance)
            return mid;
        // Relies on a price that rises with volatility. If 0.75 prices too low between 0.5 and
        // 1.0, the bracket becomes 0.75 to 1.0.
        if (diff < 0)
            lo = mid;
        else
            hi = mid;
    }
    return kSearchFailed;
}

double AmericanLowerBound(int optionType, double S, double K, double r, double T)
{
    // A call is worth at least S less the discounted strike, a put at least its immediate
    // exercise: S = 90 and K = 100 give 10. A market price at or below the bound has no volatility
    // to find.
    const double bound = optionType == 0 ? S - K * std::exp(-r * T) : K - S;
    return bound < 0 ? 0.0 : bound;
}

template <bool Put>
double TreeImpliedVolBisection(double S, double K, double r, double T, double market)
{
    if (AmericanLowerBound(Put ? 1 : 0, S, K, r, T) >= market)
        return kNoImpliedVolatility;
    // Below r * sqrt(dt) the growth R exceeds u and p rises above one, so the halving stops just
    // above it.
    const double minSigma = r * std::sqrt(T / kTreeSteps);
    double lo = 0, hi = kAmericanStart;
    if (TreePrice<Put>(S, K, r, kAmericanStart, T) > market) {
        double sigma = kAmericanStart;
        for (;;) {
            hi = sigma;
            // Halves until the lower end no longer prices above the market. For a volatility of
            // 0.3 the bracket goes from 0.5 to 1.0, then 0.25 to 0.5.
            lo = hi / 2;
            if (lo - minSigma < kAmericanFloorGap)
                return kNoImpliedVolatility;
            if (!(TreePrice<Put>(S, K, r, lo, T) > market))
                break;
            sigma = lo;
        }
    } else {
        for (;;) {
            // Doubles in the same way upwards: a volatility of 3 ends between 2 and 4. The last
            // upper end tried is 64, as 128 passes the limit.
            lo = hi;
            hi *= 2;
            if (hi > kAmericanBracketLimit)
                return kVolatilityBracketTooWide;
            if (!(market > TreePrice<Put>(S, K, r, hi, T)))
                break;
        }
    }
    return Bisect([&](double sigma) { return TreePrice<Put>(S, K, r, sigma, T); }, lo, hi, market, kAmericanTolerance,
                  kAmericanBisectionIterations);
}

template <bool Put>
double TreeImpliedVolNewton(double S, double K, double r, double T, double market)
{
    if (AmericanLowerBound(Put ? 1 : 0, S, K, r, T) >= market)
        return kNoImpliedVolatility;
    double sigma = kAmericanStart;
    double price = TreePrice<Put>(S, K, r, sigma, T);
    // Raises the start until its price reaches the market, so the first Newton step comes from the
    // high side.
    while (market > price) {
        sigma *= 2;
        if (sigma > kAmericanBracketLimit)
            return kVolatilityBracketTooWide;
        price = TreePrice<Put>(S, K, r, sigma, T);
    }
    // Runs one round more than there are steps; the last round only checks the price that the
    // final step led to.
    for (int i = 0; i <= kAmericanNewtonIterations; ++i) {
        // Once lost, the volatility stays lost: no step can converge.
        if (std::isnan(sigma))
            return kSearchFailed;
        // The first round reuses the price from the doubling above and saves a tree.
        if (i > 0)
            price = TreePrice<Put>(S, K, r, sigma, T);
        const double diff = market - price;
        if (std::fabs(diff) < kAmericanTolerance)
            return sigma;
        // The last step's slope could never be used: it is not priced.
        if (i == kAmericanNewtonIterations)
            break;
        const double slope = (TreePrice<Put>(S, K, r, sigma + kAmericanSlopeStep, T) - price) / kAmericanSlopeStep;
        sigma = sigma + diff / slope;
    }
    return kSearchFailed;
}

} // namespace

double CumulativeNormal(double x)
{
    return CumulativeNormalOf(x, std::exp(-x * x / 2));
}

double EuropeanPrice(int optionType, double S, double K, double r, double sigma, double T)
{
    const BlackScholesTerms t = Terms(S, K, r, sigma, T);
    if (optionType == 0)
        return S * t.N1 - t.discountedStrike * t.N2;
    // By symmetry 1 - N(d) stands for N(-d) in the put formula.
    return t.discountedStrike * (1 - t.N2) - S * (1 - t.N1);
}

void EuropeanPriceAndGreeks(double S, double K, double r, double sigma, double T, int optionType, double& delta,
                            double& gamma, double& theta, double& vega, double& rho, double& price)
{
    const BlackScholesTerms t = Terms(S, K, r, sigma, T);
    const double nd1 = Density(t.d1);
    // Loss of time value, shared by call and put; only the interest term of theta differs in sign
    // between them.
    const double decay = (S * sigma * nd1) / (2 * t.sqrtT);
    const double strikeTime = K * T * std::exp(-r * T);
    if (optionType == 0) {
        price = S * t.N1 - t.discountedStrike * t.N2;
        delta = t.N1;
        theta = -decay - r * t.discountedStrike * t.N2;
        rho = strikeTime * t.N2;
    } else {
        price = t.discountedStrike * (1 - t.N2) - S * (1 - t.N1);
        delta = t.N1 - 1;
        theta = r * t.discountedStrike * (1 - t.N2) - decay;
        rho = -(strikeTime * (1 - t.N2));
    }
    // Gamma and vega are the same for calls and puts, so they stand outside the branch.
    gamma = nd1 / (S * sigma * t.sqrtT);
    vega = S * t.sqrtT * nd1;
}

double EuropeanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    if (EuropeanPrice(optionType, S, K, r, kEuropeanBisectionFloor, T) > market)
        return kNoImpliedVolatility;
    double hi = kEuropeanBisectionStart;
    // Only the upper end moves, as the floor has already been shown not to price above the market.
    // For a volatility of 0.8 it goes 0.3, 0.6, 1.2.
    while (market > EuropeanPrice(optionType, S, K, r, hi, T)) {
        hi *= 2;
        if (hi > kEuropeanBracketLimit)
            return kSearchFailed;
    }
    return Bisect([&](double sigma) { return EuropeanPrice(optionType, S, K, r, sigma, T); }, kEuropeanBisectionFloor,
                  hi, market, kEuropeanBisectionTolerance, kEuropeanIterations);
}

double EuropeanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market)
{
    // The terms without the volatility once, not once a step; the same
    // arithmetic as EuropeanPrice, so the same numbers.
    const FixedTerms f = Fixed(S, K, r, T);
    const double D = f.discountedStrike;
    const auto price = [&](double N1, double N2) {
        return optionType == 0 ? S * N1 - D * N2 : D * (1 - N2) - S * (1 - N1);
    };
    {
        // Prices the option once at the floor volatility; a market price below that is out of
        // reach for the steps.
        const double d1 = f.drift / (kEuropeanNewtonFloor * f.sqrtT) + 0.5 * kEuropeanNewtonFloor * f.sqrtT;
        const double d2 = d1 - kEuropeanNewtonFloor * f.sqrtT;
        if (price(CumulativeNormal(d1), CumulativeNormal(d2)) > market)
            return kNoImpliedVolatility;
    }
    // With market = 8, S = 100 and T = 1 the first guess is 0.08 / 0.398, about 0.201.
    double sigma = market / S / (kBrennerSubrahmanyam * f.sqrtT);
    for (int i = 0; i < kEuropeanIterations; ++i) {
        // Once lost, the volatility stays lost: no step can converge.
        if (std::isnan(sigma))
            return kNewtonFailed;
        const double d1 = f.drift / (sigma * f.sqrtT) + 0.5 * sigma * f.sqrtT;
        const double d2 = d1 - sigma * f.sqrtT;
        // One exponential for N(d1) and the density at d1.
        const double gauss = std::exp(-d1 * d1 / 2);
        const double diff = market - price(CumulativeNormalOf(d1, gauss), CumulativeNormal(d2));
        if (std::fabs(diff) < kEuropeanNewtonTolerance)
            return sigma;
        // Here the slope is the exact vega, made from the exponential already at hand, so a step
        // needs no second price.
        const double vega = S * f.sqrtT * (gauss / std::sqrt(kTwoPi));
        sigma = sigma + diff / vega;
    }
    return kNewtonFailed;
}

double AmericanPrice(int optionType, double S, double K, double r, double sigma, double T)
{
    return optionType == 0 ? TreePrice<false>(S, K, r, sigma, T) : TreePrice<true>(S, K, r, sigma, T);
}

void AmericanGreeks(int optionType, double& delta, double& gamma, double& theta, double& vega, double& rho, double S,
                    double K, double r, double sigma, double T)
{
    if (optionType == 0)
        TreeGreeks<false>(delta, gamma, theta, vega, rho, S, K, r, sigma, T);
    else
        TreeGreeks<true>(delta, gamma, theta, vega, rho, S, K, r, sigma, T);
}

double AmericanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    return optionType == 0 ? TreeImpliedVolBisection<false>(S, K, r, T, market)
                           : TreeImpliedVolBisection<true>(S, K, r, T, market);
}

double AmericanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market)
{
    return optionType == 0 ? TreeImpliedVolNewton<false>(S, K, r, T, market)
                           : TreeImpliedVolNewton<true>(S, K, r, T, market);
}

OptionValues PriceAndGreeks(bool american, int optionType, double S, double K, double r, double sigma, double T)
{
    OptionValues v;
    if (american) {
        // Price and greeks come from separate trees, because AmericanGreeks does not hand back the
        // root value.
        v.price = AmericanPrice(optionType, S, K, r, sigma, T);
        AmericanGreeks(optionType, v.delta, v.gamma, v.theta, v.vega, v.rho, S, K, r, sigma, T);
    } else {
        EuropeanPriceAndGreeks(S, K, r, sigma, T, optionType, v.delta, v.gamma, v.theta, v.vega, v.rho, v.price);
    }
    return v;
}

bool IsPlausiblePrice(int optionType, double price, double S, double K)
{
    // A call is worth no more than the underlying and a put no more than its strike: a call priced
    // at 60 with S = 50 is refused.
    const double bound = optionType == 0 ? S : K;
    // Rounding in the tree may pass the bound by a hair.
    return std::isfinite(price) && price >= 0 && price <= bound * (1 + 1e-9);
}

bool IsImpliedVolatilityCode(double value)
{
    // NaN needs its own test because it compares unequal even to itself.
    return std::isnan(value) || value == kNoImpliedVolatility || value == kVolatilityBracketTooWide ||
           value == kSearchFailed || value == kNewtonFailed;
}

double ImpliedVolatility(bool american, int optionType, double S, double K, double r, double T, double market)
{
    if (american) {
        const double v = AmericanImpliedVolNewton(optionType, S, K, r, T, market);
        // Bisection runs only after Newton has failed; if it fails as well, its code is the one
        // returned.
        return IsImpliedVolatilityCode(v) ? AmericanImpliedVolBisection(optionType, S, K, r, T, market) : v;
    }
    const double v = EuropeanImpliedVolNewton(optionType, S, K, r, T, market);
    return IsImpliedVolatilityCode(v) ? EuropeanImpliedVolBisection(optionType, S, K, r, T, market) : v;
}

} // namespace halv::optionchains
