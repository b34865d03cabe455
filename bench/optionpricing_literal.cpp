// The option model's rules transcribed word for word: the benchmark's plain
// baseline, and the tree that, with enough steps, is its converged reference.
#include "bench/optionpricing_bench.h"

#include <cmath>

namespace halvbench::pricing {

namespace literal {

// Approximates the area under the normal curve left of x: n * P is the tail beyond |x|, so at x =
// 0, k is 1, P about 1.25331 and the result about 0.5.
double CumulativeNormal(double x)
{
    if (x > 6)
        return 1.0;
    if (x < -6)
        return 0.0;
    double k = 1 / (1 + 0.2316419 * std::fabs(x));
    double n = 0.3989423 * std::exp(-x * x / 2);
    double P = k * (0.31938153 + k * (-0.356563782 + k * (1.781477937 + k * (-1.821255978 + k * 1.330274429))));
    double result = 1 - n * P;
    // The polynomial holds for |x| only; by symmetry a negative x takes the tail itself. The
    // nested subtraction rounds differently from plain n * P.
    if (x < 0)
        result = 1 - (1 - n * P);
    return result;
}

// Needs positive S, K, sigma and T, since d1 divides by sigma * sqrt(T) and takes a logarithm. The
// searches below therefore test a tiny volatility, not zero.
double EuropeanPrice(int optionType, double S, double K, double r, double sigma, double T)
{
    double d1 = (std::log(S / K) + r * T) / (sigma * std::sqrt(T)) + 0.5 * sigma * std::sqrt(T);
    double d2 = d1 - sigma * std::sqrt(T);
    double N1 = CumulativeNormal(d1), N2 = CumulativeNormal(d2);
    double D = K * std::exp(-r * T);
    if (optionType == 0)
        return S * N1 - D * N2;
    return D * (1 - N2) - S * (1 - N1);
}

// Theta is per year, and vega and rho are per 1.00 of volatility and rate, so one percentage point
// is a hundredth of them.
void EuropeanPriceAndGreeks(double S, double K, double r, double sigma, double T, int optionType, double& delta,
                            double& gamma, double& theta, double& vega, double& rho, double& price)
{
    double d1 = (std::log(S / K) + r * T) / (sigma * std::sqrt(T)) + 0.5 * sigma * std::sqrt(T);
    double d2 = d1 - sigma * std::sqrt(T);
    double N1 = CumulativeNormal(d1), N2 = CumulativeNormal(d2);
    double nd1 = std::exp(-d1 * d1 / 2) / std::sqrt(6.283185307179586);
    double D = K * std::exp(-r * T);
    if (optionType == 0) {
        price = S * N1 - D * N2;
        delta = N1;
        theta = -(S * sigma * nd1) / (2 * std::sqrt(T)) - r * D * N2;
        rho = K * T * std::exp(-r * T) * N2;
    } else {
        price = D * (1 - N2) - S * (1 - N1);
        delta = N1 - 1;
        theta = r * D * (1 - N2) - (S * sigma * nd1) / (2 * std::sqrt(T));
        rho = -(K * T * std::exp(-r * T) * (1 - N2));
    }
    gamma = nd1 / (S * sigma * std::sqrt(T));
    vega = S * std::sqrt(T) * nd1;
}

// Keeps price(lo) <= market <= price(hi) and halves the gap. Returns 0.0 when even the lowest
// volatility prices above the market, and -1e40 when no bracket or no match is found.
double EuropeanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    if (EuropeanPrice(optionType, S, K, r, 0.0001, T) > market)
        return 0.0;
    double hi = 0.3;
    // A call's price approaches S as volatility grows, so a market price above S ends here with
    // -1e40 once hi passes 1e10.
    while (market > EuropeanPrice(optionType, S, K, r, hi, T)) {
        hi = hi * 2;
        if (hi > 1e10)
            return -1e40;
    }
    double lo = 0.0001;
    for (int i = 0; i < 100; i++) {
        double mid = (hi + lo) / 2;
        double d = EuropeanPrice(optionType, S, K, r, mid, T) - market;
        if (std::fabs(d) < 0.00001)
            return mid;
        if (d < 0)
            lo = mid;
        else
            hi = mid;
    }
    return -1e40;
}

double EuropeanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market)
{
    if (EuropeanPrice(optionType, S, K, r, 0.00001, T) > market)
        return 0.0;
    // Inverts the at-the-money approximation price = 0.398 * S * sigma * sqrt(T): market 10, S 100
    // and T 1 start at about 0.251.
    double sigma = market / S / (0.398 * std::sqrt(T));
    for (int i = 0; i < 100; i++) {
        double diff = market - EuropeanPrice(optionType, S, K, r, sigma, T);
        if (std::fabs(diff) < 0.0001)
            return sigma;
        double d1 = (std::log(S / K) + r * T) / (sigma * std::sqrt(T)) + 0.5 * sigma * std::sqrt(T);
        double vega = S * std::sqrt(T) * std::exp(-d1 * d1 / 2) / std::sqrt(6.283185307179586);
        // Far from the money vega can be almost zero and throw sigma far off; a NaN price fails
        // the tolerance test each time, so the loop ends in the failure code.
        sigma = sigma + diff / vega;
    }
    return -990000000000.0;
}

// Signed on purpose: out of the money it is negative. The trees floor it at zero at expiry
// themselves.
double Payoff(int optionType, double price, double K)
{
    return optionType == 0 ? price - K : K - price;
}

// Multiplies in the squares picked by n's bits: 25 is 16 + 8 + 1, so three factors. n must not be
// negative, or the shift may never reach zero.
double PowerBySquaring(double base, int n)
{
    double result = 1.0;
    while (n) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

double AmericanPrice(int optionType, double S, double K, double r, double sigma, double T)
{
    double dt = T / 25;
    double R = std::exp(r * dt);
    double u = std::exp(sigma * std::sqrt(dt));
    double d = 1 / u;
    // Zero sigma or T makes u and d both 1, and a negative sigma swaps them; leaving here avoids
    // dividing by u - d = 0.
    if (!(d < u))
        return -1.0;
    // Risk-neutral chance of an up move. With r 0.05, sigma 0.25 and T 1, R is 1.0020, u 1.0513
    // and d 0.9512, giving p about 0.508.
    double p = (R - d) / (u - d);
    double price[26], value[26];
    price[0] = S * PowerBySquaring(d, 25);
    for (int j = 1; j <= 25; j++)
        price[j] = price[j - 1] * (u * u);
    for (int j = 0; j <= 25; j++) {
        value[j] = Payoff(optionType, price[j], K);
        if (value[j] < 0)
            value[j] = 0;
    }
    for (int i = 24; i >= 0; i--)
        for (int j = 0; j <= i; j++) {
            // Rolling back in place works only with j ascending: value[j + 1] must still belong to
            // the later step when it is read.
            value[j] = (p * value[j + 1] + (1 - p) * value[j]) / R;
            price[j] = price[j + 1] * d;
            double exercise = Payoff(optionType, price[j], K);
            // The negated test also takes the exercise value when the held value is NaN.
            if (!(value[j] > exercise))
                value[j] = exercise;
        }
    return value[0];
}

// Repeats AmericanPrice's tree to catch nodes near the root, then prices two more trees for vega
// and rho. sigma and T must be positive, as there is no early exit here.
void AmericanGreeks(int optionType, double& delta, double& gamma, double& theta, double& vega, double& rho, double S,
                    double K, double r, double sigma, double T)
{
    double dt = T / 25;
    double R = std::exp(r * dt);
    double u = std::exp(sigma * std::sqrt(dt));
    double d = 1 / u;
    double p = (R - d) / (u - d);
    double price[26], value[26];
    price[0] = S * PowerBySquaring(d, 25);
    for (int j = 1; j <= 25; j++)
        price[j] = price[j - 1] * (u * u);
    for (int j = 0; j <= 25; j++) {
        value[j] = Payoff(optionType, price[j], K);
        if (value[j] < 0)
            value[j] = 0;
    }
    double fdd = 0, fud = 0, fuu = 0, fd = 0, fu = 0;
    for (int i = 24; i >= 0; i--) {
        for (int j = 0; j <= i; j++) {
            value[j] = (p * value[j + 1] + (1 - p) * value[j]) / R;
            price[j] = price[j + 1] * d;
            double exercise = i == 0 ? Payoff(optionType, S, K) : Payoff(optionType, price[j], K);
            if (!(value[j] > exercise))
                value[j] = exercise;
        }
        // The next pass overwrites these values, so they are saved now. Step 2 has prices S*d*d, S
        // and S*u*u; step 1 has S*d and S*u.
        if (i == 2) {
            fdd = value[0];
            fud = value[1];
            fuu = value[2];
        } else if (i == 1) {
            fd = value[0];
            fu = value[1];
        }
    }
    double f0 = value[0];
    delta = (fu - fd) / (S * u - S * d);
    // Change between the upper and lower slopes, divided by the distance between the midpoints of
    // their price intervals.
    gamma = ((fuu - fud) / (S * (u * u - 1)) - (fud - fdd) / (S * (1 - d * d))) / (0.5 * S * (u * u - d * d));
    // The middle node of step 2 is back at price S, so its difference from the root is due to 2 *
    // dt of time alone.
    theta = (fud - f0) / (2 * dt);
    vega = (AmericanPrice(optionType, S, K, r, sigma + 0.02, T) - f0) / 0.02;
    rho = (AmericanPrice(optionType, S, K, r + 0.05, sigma, T) - f0) / 0.05;
}

// A call is bounded with the discounted strike, a put by immediate exercise. The floor at zero
// makes both searches return 0.0 for a market price of zero or less.
double LowerBound(int optionType, double S, double K, double r, double T)
{
    double bound = optionType == 0 ? S - K * std::exp(-r * T) : K - S;
    return bound < 0 ? 0 : bound;
}

double AmericanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    if (LowerBound(optionType, S, K, r, T) >= market)
        return 0.0;
    // Below this volatility R exceeds u and p exceeds 1, so the tree stops being meaningful. With
    // r 0.05 and T 1 it is 0.01.
    double minSigma = r * std::sqrt(T / 25);
    double sigma = 1.0, lo = 0, hi = 1.0;
    if (AmericanPrice(optionType, S, K, r, sigma, T) > market) {
        // Halves until the market lies between lo and hi = 2 * lo. A volatility of 0.3 rejects
        // 0.5, then stops with 0.25 to 0.5.
        while (true) {
            hi = sigma;
            lo = hi / 2;
            if (lo - minSigma < 0.0001)
                return 0.0;
            if (!(AmericanPrice(optionType, S, K, r, lo, T) > market))
                break;
            sigma = lo;
        }
    } else {
        while (true) {
            lo = hi;
            hi = hi * 2;
            // hi runs 2, 4 and so on to 64; the next doubling, 128, gives the cap code 100.
            if (hi > 100)
                return 100.0;
            if (!(market > AmericanPrice(optionType, S, K, r, hi, T)))
                break;
        }
    }
    for (int i = 0; i < 100; i++) {
        double mid = (hi + lo) / 2;
        double d = AmericanPrice(optionType, S, K, r, mid, T) - market;
        if (std::fabs(d) < 0.0005)
            return mid;
        if (d < 0)
            lo = mid;
        else
            hi = mid;
    }
    return -1e40;
}

double AmericanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market)
{
    if (LowerBound(optionType, S, K, r, T) >= market)
        return 0.0;
    double sigma = 1.0;
    // Doubling first makes the search start at a volatility whose price is at least the market's.
    while (market > AmericanPrice(optionType, S, K, r, sigma, T)) {
        sigma = sigma * 2;
        if (sigma > 100)
            return 100.0;
    }
    double diff = market - AmericanPrice(optionType, S, K, r, sigma, T);
    if (std::fabs(diff) < 0.0005)
        return sigma;
    // The tree has no closed-form vega, so the slope is a forward difference over 0.05 of
    // volatility.
    double slope = (AmericanPrice(optionType, S, K, r, sigma + 0.05, T) - AmericanPrice(optionType, S, K, r, sigma, T))
                 / 0.05;
    sigma = sigma + diff / slope;
    for (int i = 0; i < 20; i++) {
        // If a step lands on a zero or negative sigma, the tree returns -1. As market is positive
        // here, diff then exceeds 1 and cannot pass for a match.
        diff = market - AmericanPrice(optionType, S, K, r, sigma, T);
        if (std::fabs(diff) < 0.0005)
            return sigma;
        slope = (AmericanPrice(optionType, S, K, r, sigma + 0.05, T) - AmericanPrice(optionType, S, K, r, sigma, T))
              / 0.05;
        sigma = sigma + diff / slope;
    }
    return -1e40;
}

bool IsCode(double v)
{
    return std::isnan(v) || v == 0.0 || v == 100.0 || v == -1e40 || v == -990000000000.0;
}

// Newton runs first and any code it returns triggers bisection, whose answer is final even when it
// is a code too.
double ImpliedVolatility(bool american, int type, double S, double K, double r, double T, double market)
{
    double v = american ? AmericanImpliedVolNewton(type, S, K, r, T, market)
                        : EuropeanImpliedVolNewton(type, S, K, r, T, market);
    if (IsCode(v))
        v = american ? AmericanImpliedVolBisection(type, S, K, r, T, market)
                     : EuropeanImpliedVolBisection(type, S, K, r, T, market);
    return v;
}

} // namespace literal

// The rules' tree with any number of steps, for a converged reference.
double ConvergedAmerican(const Option& o, int steps)
{
    const double dt = o.T / steps, R = std::exp(kRate * dt), u = std::exp(kSigma * std::sqrt(dt)), d = 1 / u;
    const double p = (R - d) / (u - d);
    std::vector<double> price(size_t(steps) + 1), value(size_t(steps) + 1);
    for (int j = 0; j <= steps; ++j) {
        // Node j has had j up moves and steps - j down moves, hence the exponent 2j - steps. steps
        // must be at least 1.
        price[size_t(j)] = kSpot * std::pow(u, 2 * j - steps);
        value[size_t(j)] = std::max(0.0, literal::Payoff(o.type, price[size_t(j)], o.K));
    }
    // Work grows with the square of steps: 2,000 steps update about two million nodes for one
    // option.
    for (int i = steps - 1; i >= 0; --i)
        for (int j = 0; j <= i; ++j) {
            value[size_t(j)] = (p * value[size_t(j) + 1] + (1 - p) * value[size_t(j)]) / R;
            price[size_t(j)] = price[size_t(j) + 1] * d;
            value[size_t(j)] = std::max(value[size_t(j)], literal::Payoff(o.type, price[size_t(j)], o.K));
        }
    return value[0];
}

} // namespace halvbench::pricing
