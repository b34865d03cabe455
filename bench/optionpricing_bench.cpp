// The chain's option model against a literal transcription of its rules and
// against QuantLib, on 2,000 options (S 100, r 5 %, sigma 25 %, strikes 60
// to 139.2 by 0.8, expiries 7 to 577 days, calls and puts alternating):
//   1 European price and five greeks;
//   2 European implied volatility from a price 1 % above the model's;
//   3 American price and five greeks (QuantLib: its 25-step binomial
//     engine, vega and rho by the same bumps);
//   4 American implied volatility;
//   5 whole chain rows as the grids compute them, in both styles.
// Both sides run the same model at the same resolution: the closed form, a
// 25-step tree, searches stopped at the same price tolerance (QuantLib's
// solver gets it as an accuracy in volatility). Before timing: ours must
// equal the literal transcription, codes included; European results must
// agree with QuantLib's within the normal approximation's error; both trees
// are compared with a converged one. Goal: ours at least 10 times faster
// than QuantLib on every task.
#include "bench/ratioreporter.h"
#include "controls/optionchains/pricing/optionpricing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef HALV_HAVE_QUANTLIB
#include <ql/exercise.hpp>
#include <ql/instruments/vanillaoption.hpp>
#include <ql/math/solvers1d/brent.hpp>
#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <ql/pricingengines/vanilla/binomialengine.hpp>
#include <ql/processes/blackscholesprocess.hpp>
#include <ql/quotes/simplequote.hpp>
#include <ql/settings.hpp>
#include <ql/termstructures/volatility/equityfx/blackconstantvol.hpp>
#include <ql/termstructures/yield/flatforward.hpp>
#include <ql/time/calendars/nullcalendar.hpp>
#include <ql/time/daycounters/actual365fixed.hpp>
#endif

namespace model = halv::optionchains;

namespace {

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

std::vector<Option> Workload()
{
    std::vector<Option> options;
    for (int i = 0; i < kOptions; ++i) {
        Option o;
        o.type = i % 2;
        o.K = 60 + 0.8 * (i % 100);
        o.days = 7 + 30 * (i / 100);
        o.T = o.days / 365.0;
        o.europeanMarket = kMarkUp * model::EuropeanPrice(o.type, kSpot, o.K, kRate, kSigma, o.T);
        o.americanMarket = kMarkUp * model::AmericanPrice(o.type, kSpot, o.K, kRate, kSigma, o.T);
        double d, g, t, r, price;
        model::EuropeanPriceAndGreeks(kSpot, o.K, kRate, kSigma, o.T, o.type, d, g, t, o.europeanVega, r, price);
        model::AmericanGreeks(o.type, d, g, t, o.americanVega, r, kSpot, o.K, kRate, kSigma, o.T);
        options.push_back(o);
    }
    return options;
}

// Every number one task gives for one option.
struct Result {
    double v[7] = {0, 0, 0, 0, 0, 0, 0};
};

// The rules word for word: the plain baseline.
namespace literal {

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
    if (x < 0)
        result = 1 - (1 - n * P);
    return result;
}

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

double EuropeanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    if (EuropeanPrice(optionType, S, K, r, 0.0001, T) > market)
        return 0.0;
    double hi = 0.3;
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
    double sigma = market / S / (0.398 * std::sqrt(T));
    for (int i = 0; i < 100; i++) {
        double diff = market - EuropeanPrice(optionType, S, K, r, sigma, T);
        if (std::fabs(diff) < 0.0001)
            return sigma;
        double d1 = (std::log(S / K) + r * T) / (sigma * std::sqrt(T)) + 0.5 * sigma * std::sqrt(T);
        double vega = S * std::sqrt(T) * std::exp(-d1 * d1 / 2) / std::sqrt(6.283185307179586);
        sigma = sigma + diff / vega;
    }
    return -990000000000.0;
}

double Payoff(int optionType, double price, double K)
{
    return optionType == 0 ? price - K : K - price;
}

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
    if (!(d < u))
        return -1.0;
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
            value[j] = (p * value[j + 1] + (1 - p) * value[j]) / R;
            price[j] = price[j + 1] * d;
            double exercise = Payoff(optionType, price[j], K);
            if (!(value[j] > exercise))
                value[j] = exercise;
        }
    return value[0];
}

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
    gamma = ((fuu - fud) / (S * (u * u - 1)) - (fud - fdd) / (S * (1 - d * d))) / (0.5 * S * (u * u - d * d));
    theta = (fud - f0) / (2 * dt);
    vega = (AmericanPrice(optionType, S, K, r, sigma + 0.02, T) - f0) / 0.02;
    rho = (AmericanPrice(optionType, S, K, r + 0.05, sigma, T) - f0) / 0.05;
}

double LowerBound(int optionType, double S, double K, double r, double T)
{
    double bound = optionType == 0 ? S - K * std::exp(-r * T) : K - S;
    return bound < 0 ? 0 : bound;
}

double AmericanImpliedVolBisection(int optionType, double S, double K, double r, double T, double market)
{
    if (LowerBound(optionType, S, K, r, T) >= market)
        return 0.0;
    double minSigma = r * std::sqrt(T / 25);
    double sigma = 1.0, lo = 0, hi = 1.0;
    if (AmericanPrice(optionType, S, K, r, sigma, T) > market) {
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
    while (market > AmericanPrice(optionType, S, K, r, sigma, T)) {
        sigma = sigma * 2;
        if (sigma > 100)
            return 100.0;
    }
    double diff = market - AmericanPrice(optionType, S, K, r, sigma, T);
    if (std::fabs(diff) < 0.0005)
        return sigma;
    double slope = (AmericanPrice(optionType, S, K, r, sigma + 0.05, T) - AmericanPrice(optionType, S, K, r, sigma, T))
                 / 0.05;
    sigma = sigma + diff / slope;
    for (int i = 0; i < 20; i++) {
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

// One implementation's five tasks on one option.
struct Side {
    const char* name;
    std::function<Result(const Option&)> tasks[5];
};

// The model's functions of one implementation, ours or the literal ones.
struct Model {
    void (*europeanPriceAndGreeks)(double, double, double, double, double, int, double&, double&, double&, double&,
                                   double&, double&);
    double (*americanPrice)(int, double, double, double, double, double);
    void (*americanGreeks)(int, double&, double&, double&, double&, double&, double, double, double, double, double);
    double (*impliedVolatility)(bool, int, double, double, double, double, double);
};

const Model kOurs{model::EuropeanPriceAndGreeks, model::AmericanPrice, model::AmericanGreeks,
                  model::ImpliedVolatility};
const Model kLiteral{literal::EuropeanPriceAndGreeks, literal::AmericanPrice, literal::AmericanGreeks,
                     literal::ImpliedVolatility};

// Tasks 1 to 5 over one implementation's functions.
Side ModelSide(const char* name, const Model& m)
{
    auto europeanGreeks = [m](const Option& o) {
        Result x;
        m.europeanPriceAndGreeks(kSpot, o.K, kRate, kSigma, o.T, o.type, x.v[1], x.v[2], x.v[3], x.v[4], x.v[5],
                                 x.v[0]);
        return x;
    };
    auto americanGreeks = [m](const Option& o) {
        Result x;
        x.v[0] = m.americanPrice(o.type, kSpot, o.K, kRate, kSigma, o.T);
        m.americanGreeks(o.type, x.v[1], x.v[2], x.v[3], x.v[4], x.v[5], kSpot, o.K, kRate, kSigma, o.T);
        return x;
    };
    Side side{name, {}};
    side.tasks[0] = europeanGreeks;
    side.tasks[1] = [m](const Option& o) {
        Result x;
        x.v[0] = m.impliedVolatility(false, o.type, kSpot, o.K, kRate, o.T, o.europeanMarket);
        return x;
    };
    side.tasks[2] = americanGreeks;
    side.tasks[3] = [m](const Option& o) {
        Result x;
        x.v[0] = m.impliedVolatility(true, o.type, kSpot, o.K, kRate, o.T, o.americanMarket);
        return x;
    };
    // A chain row of each style: implied volatility, fair value, greeks.
    side.tasks[4] = [m, europeanGreeks, americanGreeks](const Option& o) {
        Result e = europeanGreeks(o);
        e.v[6] = m.impliedVolatility(false, o.type, kSpot, o.K, kRate, o.T, o.europeanMarket);
        Result a = americanGreeks(o);
        a.v[6] = m.impliedVolatility(true, o.type, kSpot, o.K, kRate, o.T, o.americanMarket);
        Result x;
        for (int i = 0; i < 7; ++i)
            x.v[i] = e.v[i] + a.v[i];
        return x;
    };
    return side;
}

#ifdef HALV_HAVE_QUANTLIB
namespace ql = QuantLib;

// A flat market at S, r and sigma, with quotes the searches move, and the
// bumped markets of the American vega and rho.
struct QuantLibMarket {
    ql::Date today{15, ql::December, 2026};
    ql::DayCounter dayCounter = ql::Actual365Fixed();
    ql::ext::shared_ptr<ql::SimpleQuote> searchVolatility = ql::ext::make_shared<ql::SimpleQuote>(kSigma);
    ql::ext::shared_ptr<ql::BlackScholesProcess> process, vegaProcess, rhoProcess, searchProcess;
    ql::ext::shared_ptr<ql::PricingEngine> european, american, americanVega, americanRho, americanSearch;

    ql::ext::shared_ptr<ql::BlackScholesProcess> Process(double rate, const ql::Handle<ql::Quote>& volatility)
    {
        ql::Handle<ql::Quote> spot(ql::ext::make_shared<ql::SimpleQuote>(kSpot));
        ql::Handle<ql::YieldTermStructure> curve(ql::ext::make_shared<ql::FlatForward>(today, rate, dayCounter));
        ql::Handle<ql::BlackVolTermStructure> vol(
            ql::ext::make_shared<ql::BlackConstantVol>(today, ql::NullCalendar(), volatility, dayCounter));
        return ql::ext::make_shared<ql::BlackScholesProcess>(spot, curve, vol);
    }

    QuantLibMarket()
    {
        ql::Settings::instance().evaluationDate() = today;
        const auto fixed = [](double v) { return ql::Handle<ql::Quote>(ql::ext::make_shared<ql::SimpleQuote>(v)); };
        process = Process(kRate, fixed(kSigma));
        vegaProcess = Process(kRate, fixed(kSigma + model::kVegaBump));
        rhoProcess = Process(kRate + model::kRhoBump, fixed(kSigma));
        searchProcess = Process(kRate, ql::Handle<ql::Quote>(searchVolatility));
        european = ql::ext::make_shared<ql::AnalyticEuropeanEngine>(process);
        using Tree = ql::BinomialVanillaEngine<ql::CoxRossRubinstein>;
        american = ql::ext::make_shared<Tree>(process, model::kTreeSteps);
        americanVega = ql::ext::make_shared<Tree>(vegaProcess, model::kTreeSteps);
        americanRho = ql::ext::make_shared<Tree>(rhoProcess, model::kTreeSteps);
        americanSearch = ql::ext::make_shared<Tree>(searchProcess, model::kTreeSteps);
    }

    ql::VanillaOption Make(const Option& o, bool american) const
    {
        auto payoff = ql::ext::make_shared<ql::PlainVanillaPayoff>(o.type == 0 ? ql::Option::Call : ql::Option::Put,
                                                                   o.K);
        ql::ext::shared_ptr<ql::Exercise> exercise;
        if (american)
            exercise = ql::ext::make_shared<ql::AmericanExercise>(today, today + o.days);
        else
            exercise = ql::ext::make_shared<ql::EuropeanExercise>(today + o.days);
        return ql::VanillaOption(payoff, exercise);
    }

    Result EuropeanGreeks(const Option& o) const
    {
        ql::VanillaOption option = Make(o, false);
        option.setPricingEngine(european);
        Result x;
        x.v[0] = option.NPV();
        x.v[1] = option.delta();
        x.v[2] = option.gamma();
        x.v[3] = option.theta();
        x.v[4] = option.vega();
        x.v[5] = option.rho();
        return x;
    }

    Result AmericanGreeks(const Option& o) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(american);
        Result x;
        x.v[0] = option.NPV();
        x.v[1] = option.delta();
        x.v[2] = option.gamma();
        x.v[3] = option.theta();
        option.setPricingEngine(americanVega);
        x.v[4] = (option.NPV() - x.v[0]) / model::kVegaBump;
        option.setPricingEngine(americanRho);
        x.v[5] = (option.NPV() - x.v[0]) / model::kRhoBump;
        return x;
    }

    double EuropeanImplied(const Option& o) const
    {
        ql::VanillaOption option = Make(o, false);
        try {
            return option.impliedVolatility(o.europeanMarket, process, Accuracy(kEuropeanTolerance, o.europeanVega), 100,
                                            1.0e-4, 4.0);
        } catch (const std::exception&) {
            return 0.0;
        }
    }

    // A price tolerance as an accuracy in volatility, by the option's vega
    // (the tree's may come out slightly negative on options worth nothing).
    static double Accuracy(double tolerance, double vega) { return tolerance / std::max(std::fabs(vega), 1e-3); }

    // Below about r sqrt(dt) the tree's probabilities leave [0, 1]: the same
    // floor as the rules' bisection, with room to spare.
    static double LowestTreeVolatility(const Option& o)
    {
        return 1.5 * kRate * std::sqrt(o.T / model::kTreeSteps) + 1.0e-4;
    }

    double AmericanImplied(const Option& o) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(americanSearch);
        ql::Brent solver;
        solver.setMaxEvaluations(100);
        try {
            return solver.solve(
                [&](double sigma) {
                    searchVolatility->setValue(sigma);
                    return option.NPV() - o.americanMarket;
                },
                Accuracy(kAmericanTolerance, o.americanVega), 1.0, LowestTreeVolatility(o), 4.0);
        } catch (const std::exception& e) {
            static bool told = false;
            if (!told)
                std::printf("QuantLib: %s\n", e.what());
            told = true;
            return 0.0;
        }
    }
};

QuantLibMarket& Market()
{
    static QuantLibMarket market;
    return market;
}

Side QuantLibSide()
{
    Side side{"QuantLib", {}};
    side.tasks[0] = [](const Option& o) { return Market().EuropeanGreeks(o); };
    side.tasks[1] = [](const Option& o) {
        Result x;
        x.v[0] = Market().EuropeanImplied(o);
        return x;
    };
    side.tasks[2] = [](const Option& o) { return Market().AmericanGreeks(o); };
    side.tasks[3] = [](const Option& o) {
        Result x;
        x.v[0] = Market().AmericanImplied(o);
        return x;
    };
    side.tasks[4] = [](const Option& o) {
        Result e = Market().EuropeanGreeks(o);
        e.v[6] = Market().EuropeanImplied(o);
        Result a = Market().AmericanGreeks(o);
        a.v[6] = Market().AmericanImplied(o);
        Result x;
        for (int i = 0; i < 7; ++i)
            x.v[i] = e.v[i] + a.v[i];
        return x;
    };
    return side;
}
#endif

const char* const kTaskNames[5] = {"European price and greeks", "European implied volatility",
                                   "American price and greeks", "American implied volatility",
                                   "chain rows in both styles"};

// A search's result codes must match exactly, other numbers within rounding.
bool SameNumber(double a, double b, bool search)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if ((search && (model::IsImpliedVolatilityCode(a) || model::IsImpliedVolatilityCode(b))) || std::isinf(a) ||
        std::isinf(b))
        return a == b;
    // The tree discounts by a product with 1/R, the rules by a division.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

bool OursEqualsLiteral(const std::vector<Option>& options, const Side& ours, const Side& plain)
{
    int differences = 0;
    for (int task = 0; task < 5; ++task)
        for (const Option& o : options) {
            const Result a = ours.tasks[task](o), b = plain.tasks[task](o);
            for (int i = 0; i < 7; ++i)
                if (!SameNumber(a.v[i], b.v[i], task == 1 || task == 3 || i == 6) && differences++ < 5)
                    std::printf("task %d, strike %.1f, %d days, type %d, value %d: ours %.17g, literal %.17g\n",
                                task + 1, o.K, o.days, o.type, i, a.v[i], b.v[i]);
        }
    std::printf("ours against the literal transcription: %d differences\n", differences);
    return differences == 0;
}

// The rules' tree with any number of steps, for a converged reference.
double ConvergedAmerican(const Option& o, int steps)
{
    const double dt = o.T / steps, R = std::exp(kRate * dt), u = std::exp(kSigma * std::sqrt(dt)), d = 1 / u;
    const double p = (R - d) / (u - d);
    std::vector<double> price(size_t(steps) + 1), value(size_t(steps) + 1);
    for (int j = 0; j <= steps; ++j) {
        price[size_t(j)] = kSpot * std::pow(u, 2 * j - steps);
        value[size_t(j)] = std::max(0.0, literal::Payoff(o.type, price[size_t(j)], o.K));
    }
    for (int i = steps - 1; i >= 0; --i)
        for (int j = 0; j <= i; ++j) {
            value[size_t(j)] = (p * value[size_t(j) + 1] + (1 - p) * value[size_t(j)]) / R;
            price[size_t(j)] = price[size_t(j) + 1] * d;
            value[size_t(j)] = std::max(value[size_t(j)], literal::Payoff(o.type, price[size_t(j)], o.K));
        }
    return value[0];
}

#ifdef HALV_HAVE_QUANTLIB
bool AgreesWithQuantLib(const std::vector<Option>& options)
{
    // The normal approximation errs by less than 7.5e-8 in each N().
    constexpr double kNormalError = 7.5e-8 * 1.5;
    int failures = 0;
    for (const Option& o : options) {
        Result ours;
        model::EuropeanPriceAndGreeks(kSpot, o.K, kRate, kSigma, o.T, o.type, ours.v[1], ours.v[2], ours.v[3],
                                      ours.v[4], ours.v[5], ours.v[0]);
        const Result theirs = Market().EuropeanGreeks(o);
        const double D = o.K * std::exp(-kRate * o.T);
        const double limits[6] = {kNormalError * (kSpot + D) + 1e-12, kNormalError + 1e-12, 1e-9, kNormalError * kRate * D + 1e-9,
                                  1e-7, kNormalError * o.K * o.T + 1e-12};
        for (int i = 0; i < 6; ++i)
            if (!(std::fabs(ours.v[i] - theirs.v[i]) <= limits[i]) && failures++ < 5)
                std::printf("European value %d, strike %.1f, %d days, type %d: ours %.12g, QuantLib %.12g\n", i, o.K,
                            o.days, o.type, ours.v[i], theirs.v[i]);
    }
    std::printf("European prices and greeks against QuantLib: %d outside the approximation's error\n", failures);
    // The searches: how often each side finds a volatility, and how far
    // apart the two are where both do.
    for (bool american : {false, true}) {
        int oursFound = 0, theirsFound = 0;
        std::vector<double> gaps;
        for (const Option& o : options) {
            const double market = american ? o.americanMarket : o.europeanMarket;
            const double a = model::ImpliedVolatility(american, o.type, kSpot, o.K, kRate, o.T, market);
            const double b = american ? Market().AmericanImplied(o) : Market().EuropeanImplied(o);
            const bool ok = !model::IsImpliedVolatilityCode(a), theirsOk = b > 0;
            oursFound += ok;
            theirsFound += theirsOk;
            if (ok && theirsOk)
                gaps.push_back(std::fabs(a - b));
        }
        // The median: options worth next to nothing have a vega near 0, and
        // any volatility is within the price tolerance for them.
        std::nth_element(gaps.begin(), gaps.begin() + ptrdiff_t(gaps.size() / 2), gaps.end());
        std::printf("%s implied volatility found: ours %d, QuantLib %d of %d; median gap where both %.6f\n",
                    american ? "American" : "European", oursFound, theirsFound, kOptions,
                    gaps.empty() ? 0.0 : gaps[gaps.size() / 2]);
    }
    return failures == 0;
}
#endif

bool TreesAgainstConverged(const std::vector<Option>& options)
{
    double ours = 0;
    [[maybe_unused]] double theirs = 0;
    int count = 0;
    for (size_t i = 0; i < options.size(); i += 16) {
        const Option& o = options[i];
        const double reference = ConvergedAmerican(o, 2000);
        ours += std::fabs(model::AmericanPrice(o.type, kSpot, o.K, kRate, kSigma, o.T) - reference);
#ifdef HALV_HAVE_QUANTLIB
        theirs += std::fabs(Market().AmericanGreeks(o).v[0] - reference);
#endif
        ++count;
    }
    ours /= count;
    theirs /= count;
#ifdef HALV_HAVE_QUANTLIB
    std::printf("25-step American prices against a 2,000-step tree (%d options): mean error ours %.5f, "
                "QuantLib %.5f\n",
                count, ours, theirs);
    return ours < 0.05 && theirs < 0.05;
#else
    std::printf("25-step American prices against a 2,000-step tree (%d options): mean error ours %.5f\n", count,
                ours);
    return ours < 0.05;
#endif
}

void RunTask(benchmark::State& state, const std::vector<Option>* options, std::function<Result(const Option&)> task)
{
    for (auto _ : state)
        for (const Option& o : *options) {
            Result x = task(o);
            benchmark::DoNotOptimize(x);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(options->size()));
}

double MicrosecondsPerOption(const RatioReporter& reporter, const std::string& name)
{
    const auto it = reporter.rates.find(name);
    return it == reporter.rates.end() || it->second <= 0 ? 0.0 : 1e6 / it->second;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    static const std::vector<Option> options = Workload();
    std::vector<Side> sides{ModelSide("Ours", kOurs), ModelSide("Literal", kLiteral)};
#ifdef HALV_HAVE_QUANTLIB
    sides.push_back(QuantLibSide());
#else
    std::printf("QuantLib is not installed (libquantlib0-dev): its comparison is skipped\n");
#endif
    bool sound = OursEqualsLiteral(options, sides[0], sides[1]);
#ifdef HALV_HAVE_QUANTLIB
    sound = AgreesWithQuantLib(options) && sound;
#endif
    sound = TreesAgainstConverged(options) && sound;
    if (!sound) {
        std::printf("a check failed: nothing timed\n");
        return 1;
    }

    for (int task = 0; task < 5; ++task)
        for (const Side& side : sides)
            benchmark::RegisterBenchmark(("Task" + std::to_string(task + 1) + "/" + side.name).c_str(), RunTask,
                                         &options, side.tasks[task])
                ->Unit(benchmark::kMillisecond);
    RatioReporter reporter("Task1/QuantLib", "Task1/Ours");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int task = 0; task < 5; ++task) {
        const std::string prefix = "Task" + std::to_string(task + 1) + "/";
        const double ours = MicrosecondsPerOption(reporter, prefix + "Ours");
        const double plain = MicrosecondsPerOption(reporter, prefix + "Literal");
        const double theirs = MicrosecondsPerOption(reporter, prefix + "QuantLib");
        if (ours <= 0)
            continue;
        if (theirs > 0)
            std::printf("task %d %s: ours %.3f us, literal %.3f us, QuantLib %.3f us, ratio to QuantLib %.1f x\n",
                        task + 1, kTaskNames[task], ours, plain, theirs, theirs / ours);
        else
            std::printf("task %d %s: ours %.3f us, literal %.3f us, QuantLib not run\n", task + 1, kTaskNames[task],
                        ours, plain);
    }
    benchmark::Shutdown();
    return 0;
}
