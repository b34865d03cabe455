#pragma once

// The chain's option model: Black-Scholes for European style, a 25-step
// binomial tree for American style, and their implied-volatility searches.
// Rates and volatilities are fractions per year, T is in years, an option
// type of 0 is a call and anything else a put. Inputs are not checked: bad
// ones give results that are not numbers, which the callers show as such.
// No state, no allocation; the tree lives in fixed arrays on the stack.

namespace halv::optionchains {

// Result codes of the implied-volatility searches.
inline constexpr double kNoImpliedVolatility = 0.0;
inline constexpr double kVolatilityBracketTooWide = 100.0;
inline constexpr double kSearchFailed = -1e40;
inline constexpr double kNewtonFailed = -990000000000.0;
// AmericanPrice on a tree that cannot be built.
inline constexpr double kDegenerateTree = -1.0;

inline constexpr int kTreeSteps = 25;
// The American greeks' absolute bumps of volatility and rate.
inline constexpr double kVegaBump = 0.02;
inline constexpr double kRhoBump = 0.05;

double CumulativeNormal(double x);

double EuropeanPrice(int optionType, double S, double K, double r, double sigma, double T);
void EuropeanPriceAndGreeks(double S, double K, double r, double sigma, double T, int optionType, double& delta,
                            double& gamma, double& theta, double& vega, double& rho, double& price);
double EuropeanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market);
double EuropeanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market);

double AmericanPrice(int optionType, double S, double K, double r, double sigma, double T);
void AmericanGreeks(int optionType, double& delta, double& gamma, double& theta, double& vega, double& rho, double S,
                    double K, double r, double sigma, double T);
double AmericanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market);
double AmericanImpliedVolNewton(int optionType, double S, double K, double r, double T, double market);

// Fair value and greeks of either style, as the chain and the calculator
// take them: American from the tree, European from the closed form.
struct OptionValues {
    double price, delta, gamma, theta, vega, rho;
};
OptionValues PriceAndGreeks(bool american, int optionType, double S, double K, double r, double sigma, double T);

// True for a fair value an option can have: a number from 0 up to the
// stock price for a call, up to the strike for a put. Anything else is a
// result code or a model pushed past its inputs.
bool IsPlausiblePrice(int optionType, double price, double S, double K);

// True for a search result that is no volatility: not a number or one of
// the codes.
bool IsImpliedVolatilityCode(double value);
// Newton first, then bisection of the same style when Newton gives a code.
double ImpliedVolatility(bool american, int optionType, double S, double K, double r, double T, double market);

} // namespace halv::optionchains
