#pragma once

// What the option pricing benchmark's files share: the workload's market and
// options, the numbers a task gives for one option, an implementation's five
// tasks, and the baselines kept in files of their own: the rules word for
// word (optionpricing_literal.cpp) and QuantLib (optionpricing_quantlib.cpp,
// built only where QuantLib is installed).

#include "controls/optionchains/pricing/optionpricing.h"

#include <functional>
#include <string>
#include <vector>

namespace halvbench::pricing {

namespace model = halv::optionchains;

constexpr int kOptions = 2000;
constexpr double kSpot = 100, kRate = 0.05, kSigma = 0.25;
constexpr double kMarkUp = 1.01;
// The searches' price tolerances.
constexpr double kEuropeanTolerance = 0.0001;
constexpr double kAmericanTolerance = 0.0005;

struct Option {
    int type;
    double K;
    int days;
    double T;
    double europeanMarket;
    double americanMarket;
    double europeanVega;
    double americanVega;
};

// Every number one task gives for one option.
struct Result {
    double v[7] = {0, 0, 0, 0, 0, 0, 0};
};

// One implementation's five tasks on one option.
struct Side {
    const char* name;
    std::function<Result(const Option&)> tasks[5];
};

// The rules' tree with any number of steps, for a converged reference.
double ConvergedAmerican(const Option& o, int steps);

// The rules word for word: the plain baseline.
namespace literal {

double Payoff(int optionType, double price, double K);
void EuropeanPriceAndGreeks(double S, double K, double r, double sigma, double T, int optionType, double& delta,
                            double& gamma, double& theta, double& vega, double& rho, double& price);
double AmericanPrice(int optionType, double S, double K, double r, double sigma, double T);
void AmericanGreeks(int optionType, double& delta, double& gamma, double& theta, double& vega, double& rho, double S,
                    double K, double r, double sigma, double T);
double ImpliedVolatility(bool american, int type, double S, double K, double r, double T, double market);

} // namespace literal

#ifdef HALV_HAVE_QUANTLIB
// QuantLib through its instruments and engines, the 25-step tree for the
// American tasks.
Side QuantLibSide();

// QuantLib's fastest route with one American engine that prices as close to
// a converged tree as its 25-step tree does.
struct FastestRoute {
    std::string engine;
    Side side;
};
std::vector<FastestRoute> FastestQuantLibRoutes(const std::vector<Option>& options);

// The checks of ours against QuantLib, printed; false when one fails.
bool AgreesWithQuantLib(const std::vector<Option>& options);

// QuantLib's 25-step tree price of the American option.
double QuantLibTreePrice(const Option& o);
#endif

} // namespace halvbench::pricing
