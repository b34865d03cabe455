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
// are compared with a converged one.
//
// QuantLib's instruments and engines are one way to use it; a programmer
// pricing a chain for speed takes the fastest: the closed-form calculator
// and the implied standard deviation of the Black formula for European
// options, and for American ones whichever of its engines is quickest while
// its prices are as close to a converged tree as the 25-step tree's (within
// twice its mean error); an engine without its own greeks gets them by
// bumps. Goals: ours at least 10 times faster than the instruments and
// engines, and at least twice as fast as the fastest route, on every task.
#include "bench/ratioreporter.h"
#include "controls/optionchains/pricing/optionpricing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifdef HALV_HAVE_QUANTLIB
#include <ql/exercise.hpp>
#include <ql/instruments/vanillaoption.hpp>
#include <ql/math/solvers1d/brent.hpp>
#include <ql/pricingengines/blackcalculator.hpp>
#include <ql/pricingengines/blackformula.hpp>
#include <ql/pricingengines/vanilla/analyticeuropeanengine.hpp>
#include <ql/pricingengines/vanilla/baroneadesiwhaleyengine.hpp>
#include <ql/pricingengines/vanilla/binomialengine.hpp>
#include <ql/pricingengines/vanilla/bjerksundstenslandengine.hpp>
#include <ql/pricingengines/vanilla/qdplusamericanengine.hpp>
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

// Relative spot bump of the greeks an American engine does not give.
constexpr double kSpotBump = 0.01;

// One way QuantLib prices an American option: an engine on the flat market,
// on the markets bumped for the greeks it does not give itself, and on the
// market whose volatility a search moves.
struct AmericanRoute {
    std::string name;
    bool engineGreeks = false; // delta, gamma and theta from the engine
    ql::ext::shared_ptr<ql::PricingEngine> base, spotUp, spotDown, vega, rho, search;
};

// A flat market at S, r and sigma, with quotes the searches move, and the
// bumped markets of the American greeks.
struct QuantLibMarket {
    ql::Date today{15, ql::December, 2026};
    ql::DayCounter dayCounter = ql::Actual365Fixed();
    ql::ext::shared_ptr<ql::SimpleQuote> searchVolatility = ql::ext::make_shared<ql::SimpleQuote>(kSigma);
    ql::ext::shared_ptr<ql::BlackScholesProcess> process, vegaProcess, rhoProcess, searchProcess, spotUpProcess,
        spotDownProcess;
    ql::ext::shared_ptr<ql::PricingEngine> european;
    std::vector<AmericanRoute> routes; // the first: the 25-step tree engine

    ql::ext::shared_ptr<ql::BlackScholesProcess> Process(double spot, double rate,
                                                         const ql::Handle<ql::Quote>& volatility)
    {
        ql::Handle<ql::Quote> spotQuote(ql::ext::make_shared<ql::SimpleQuote>(spot));
        ql::Handle<ql::YieldTermStructure> curve(ql::ext::make_shared<ql::FlatForward>(today, rate, dayCounter));
        ql::Handle<ql::BlackVolTermStructure> vol(
            ql::ext::make_shared<ql::BlackConstantVol>(today, ql::NullCalendar(), volatility, dayCounter));
        return ql::ext::make_shared<ql::BlackScholesProcess>(spotQuote, curve, vol);
    }

    template <class Make>
    AmericanRoute Route(std::string name, bool engineGreeks, Make make)
    {
        AmericanRoute r;
        r.name = std::move(name);
        r.engineGreeks = engineGreeks;
        r.base = make(process);
        r.spotUp = make(spotUpProcess);
        r.spotDown = make(spotDownProcess);
        r.vega = make(vegaProcess);
        r.rho = make(rhoProcess);
        r.search = make(searchProcess);
        return r;
    }

    QuantLibMarket()
    {
        ql::Settings::instance().evaluationDate() = today;
        const auto fixed = [](double v) { return ql::Handle<ql::Quote>(ql::ext::make_shared<ql::SimpleQuote>(v)); };
        process = Process(kSpot, kRate, fixed(kSigma));
        vegaProcess = Process(kSpot, kRate, fixed(kSigma + model::kVegaBump));
        rhoProcess = Process(kSpot, kRate + model::kRhoBump, fixed(kSigma));
        spotUpProcess = Process(kSpot * (1 + kSpotBump), kRate, fixed(kSigma));
        spotDownProcess = Process(kSpot * (1 - kSpotBump), kRate, fixed(kSigma));
        searchProcess = Process(kSpot, kRate, ql::Handle<ql::Quote>(searchVolatility));
        european = ql::ext::make_shared<ql::AnalyticEuropeanEngine>(process);
        using Tree = ql::BinomialVanillaEngine<ql::CoxRossRubinstein>;
        routes.push_back(Route("25-step tree engine", true, [](const auto& p) {
            return ql::ext::make_shared<Tree>(p, model::kTreeSteps);
        }));
        routes.push_back(Route("Barone-Adesi-Whaley", false, [](const auto& p) {
            return ql::ext::make_shared<ql::BaroneAdesiWhaleyApproximationEngine>(p);
        }));
        routes.push_back(Route("Bjerksund-Stensland", false, [](const auto& p) {
            return ql::ext::make_shared<ql::BjerksundStenslandApproximationEngine>(p);
        }));
        routes.push_back(Route("QD+", false, [](const auto& p) {
            return ql::ext::make_shared<ql::QdPlusAmericanEngine>(p);
        }));
    }

    ql::VanillaOption Make(const Option& o, bool american, int days) const
    {
        auto payoff = ql::ext::make_shared<ql::PlainVanillaPayoff>(o.type == 0 ? ql::Option::Call : ql::Option::Put,
                                                                   o.K);
        ql::ext::shared_ptr<ql::Exercise> exercise;
        if (american)
            exercise = ql::ext::make_shared<ql::AmericanExercise>(today, today + days);
        else
            exercise = ql::ext::make_shared<ql::EuropeanExercise>(today + days);
        return ql::VanillaOption(payoff, exercise);
    }
    ql::VanillaOption Make(const Option& o, bool american) const { return Make(o, american, o.days); }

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

    // The closed form without instrument or engine.
    static Result FastEuropeanGreeks(const Option& o)
    {
        const double discount = std::exp(-kRate * o.T);
        const ql::BlackCalculator black(o.type == 0 ? ql::Option::Call : ql::Option::Put, o.K, kSpot / discount,
                                        kSigma * std::sqrt(o.T), discount);
        Result x;
        x.v[0] = black.value();
        x.v[1] = black.delta(kSpot);
        x.v[2] = black.gamma(kSpot);
        x.v[3] = black.theta(kSpot, o.T);
        x.v[4] = black.vega(o.T);
        x.v[5] = black.rho(o.T);
        return x;
    }

    Result AmericanGreeks(const Option& o, const AmericanRoute& route) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(route.base);
        Result x;
        x.v[0] = option.NPV();
        if (route.engineGreeks) {
            x.v[1] = option.delta();
            x.v[2] = option.gamma();
            x.v[3] = option.theta();
        } else {
            const double h = kSpot * kSpotBump;
            option.setPricingEngine(route.spotUp);
            const double up = option.NPV();
            option.setPricingEngine(route.spotDown);
            const double down = option.NPV();
            x.v[1] = (up - down) / (2 * h);
            x.v[2] = (up - 2 * x.v[0] + down) / (h * h);
            // A day less to run, per year.
            ql::VanillaOption sooner = Make(o, true, o.days - 1);
            sooner.setPricingEngine(route.base);
            x.v[3] = (sooner.NPV() - x.v[0]) * 365.0;
        }
        option.setPricingEngine(route.vega);
        x.v[4] = (option.NPV() - x.v[0]) / model::kVegaBump;
        option.setPricingEngine(route.rho);
        x.v[5] = (option.NPV() - x.v[0]) / model::kRhoBump;
        return x;
    }
    Result AmericanGreeks(const Option& o) const { return AmericanGreeks(o, routes[0]); }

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

    // The Black formula's own search, on the standard deviation.
    static double FastEuropeanImplied(const Option& o)
    {
        const double discount = std::exp(-kRate * o.T), sqrtT = std::sqrt(o.T);
        try {
            return ql::blackFormulaImpliedStdDev(o.type == 0 ? ql::Option::Call : ql::Option::Put, o.K,
                                                 kSpot / discount, o.europeanMarket, discount, 0.0, ql::Null<ql::Real>(),
                                                 Accuracy(kEuropeanTolerance, o.europeanVega) * sqrtT, 100) /
                   sqrtT;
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

    double AmericanImplied(const Option& o, const AmericanRoute& route) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(route.search);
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
    double AmericanImplied(const Option& o) const { return AmericanImplied(o, routes[0]); }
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

// QuantLib's fastest route with one American engine; the European tasks are
// the same for every engine.
Side FastestQuantLibSide(const AmericanRoute* route)
{
    Side side{"FastestQuantLib", {}};
    side.tasks[0] = [](const Option& o) { return QuantLibMarket::FastEuropeanGreeks(o); };
    side.tasks[1] = [](const Option& o) {
        Result x;
        x.v[0] = QuantLibMarket::FastEuropeanImplied(o);
        return x;
    };
    side.tasks[2] = [route](const Option& o) { return Market().AmericanGreeks(o, *route); };
    side.tasks[3] = [route](const Option& o) {
        Result x;
        x.v[0] = Market().AmericanImplied(o, *route);
        return x;
    };
    side.tasks[4] = [route](const Option& o) {
        Result e = QuantLibMarket::FastEuropeanGreeks(o);
        e.v[6] = QuantLibMarket::FastEuropeanImplied(o);
        Result a = Market().AmericanGreeks(o, *route);
        a.v[6] = Market().AmericanImplied(o, *route);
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
    // Its calculator must give what its engine gives.
    double widest = 0;
    for (const Option& o : options) {
        const Result engine = Market().EuropeanGreeks(o), calculator = QuantLibMarket::FastEuropeanGreeks(o);
        for (int i = 0; i < 6; ++i)
            widest = std::max(widest, std::fabs(engine.v[i] - calculator.v[i]) / std::max(1.0, std::fabs(engine.v[i])));
    }
    std::printf("QuantLib's calculator against its engine: widest relative difference %.2g\n", widest);
    if (!(widest < 1e-9))
        ++failures;
    // The searches: how often each side finds a volatility, and how far
    // apart the two are where both do.
    for (int search = 0; search < 3; ++search) {
        const bool american = search == 2;
        int oursFound = 0, theirsFound = 0;
        std::vector<double> gaps;
        for (const Option& o : options) {
            const double market = american ? o.americanMarket : o.europeanMarket;
            const double a = model::ImpliedVolatility(american, o.type, kSpot, o.K, kRate, o.T, market);
            const double b = american      ? Market().AmericanImplied(o)
                             : search == 1 ? QuantLibMarket::FastEuropeanImplied(o)
                                           : Market().EuropeanImplied(o);
            const bool ok = !model::IsImpliedVolatilityCode(a), theirsOk = b > 0;
            oursFound += ok;
            theirsFound += theirsOk;
            if (ok && theirsOk)
                gaps.push_back(std::fabs(a - b));
        }
        // The median: options worth next to nothing have a vega near 0, and
        // any volatility is within the price tolerance for them.
        std::nth_element(gaps.begin(), gaps.begin() + ptrdiff_t(gaps.size() / 2), gaps.end());
        std::printf("%s implied volatility found: ours %d, QuantLib%s %d of %d; median gap where both %.6f\n",
                    american ? "American" : "European", oursFound, search == 1 ? " (Black formula)" : "",
                    theirsFound, kOptions,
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
    // Calls and puts: only the puts ever exercise early.
    for (size_t i = 0; i + 1 < options.size(); i += 16)
        for (const Option& o : {options[i], options[i + 1]}) {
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

#ifdef HALV_HAVE_QUANTLIB
// QuantLib's American engines whose prices are as close to a converged tree
// as its 25-step tree's, within twice its mean error; each one's searches
// against ours.
std::vector<const AmericanRoute*> ComparableRoutes(const std::vector<Option>& options)
{
    // Calls and puts alike: without dividends an American call is a
    // European one, which every engine prices exactly.
    std::vector<double> errors(Market().routes.size(), 0.0);
    int count = 0;
    for (size_t i = 0; i + 1 < options.size(); i += 16)
        for (const Option& o : {options[i], options[i + 1]}) {
            const double reference = ConvergedAmerican(o, 2000);
            for (size_t r = 0; r < errors.size(); ++r)
                errors[r] += std::fabs(Market().AmericanGreeks(o, Market().routes[r]).v[0] - reference);
            ++count;
        }
    std::vector<const AmericanRoute*> comparable;
    for (size_t r = 0; r < errors.size(); ++r) {
        const AmericanRoute& route = Market().routes[r];
        errors[r] /= count;
        const bool close = errors[r] <= 2 * errors[0];
        int found = 0;
        std::vector<double> gaps;
        for (size_t i = 0; i < options.size(); i += 4) {
            const Option& o = options[i];
            const double a = model::ImpliedVolatility(true, o.type, kSpot, o.K, kRate, o.T, o.americanMarket);
            const double b = Market().AmericanImplied(o, route);
            found += b > 0;
            if (b > 0 && !model::IsImpliedVolatilityCode(a))
                gaps.push_back(std::fabs(a - b));
        }
        std::nth_element(gaps.begin(), gaps.begin() + ptrdiff_t(gaps.size() / 2), gaps.end());
        std::printf("QuantLib American route %s: mean price error %.5f against a 2,000-step tree, calls and puts "
                    "(%s); implied "
                    "volatility found for %d of %zu, median gap to ours %.6f\n",
                    route.name.c_str(), errors[r], close ? "comparable" : "not comparable", found,
                    (options.size() + 3) / 4, gaps.empty() ? 0.0 : gaps[gaps.size() / 2]);
        if (close)
            comparable.push_back(&route);
    }
    return comparable;
}
#endif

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

    // QuantLib's fastest route: the European tasks once, the American ones
    // and the chain rows with each comparable engine.
    std::vector<Side> fastest;
    std::vector<std::string> engineNames;
#ifdef HALV_HAVE_QUANTLIB
    for (const AmericanRoute* route : ComparableRoutes(options)) {
        fastest.push_back(FastestQuantLibSide(route));
        engineNames.push_back(route->name);
    }
#endif
    const auto fastestName = [](int task, size_t route) {
        return "Task" + std::to_string(task + 1) + "/FastestQuantLib" + (task < 2 ? "" : "/" + std::to_string(route));
    };

    for (int task = 0; task < 5; ++task) {
        for (const Side& side : sides)
            benchmark::RegisterBenchmark(("Task" + std::to_string(task + 1) + "/" + side.name).c_str(), RunTask,
                                         &options, side.tasks[task])
                ->Unit(benchmark::kMillisecond);
        for (size_t route = 0; route < fastest.size() && (task >= 2 || route == 0); ++route)
            benchmark::RegisterBenchmark(fastestName(task, route).c_str(), RunTask, &options,
                                         fastest[route].tasks[task])
                ->Unit(benchmark::kMillisecond);
    }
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
            std::printf("task %d %s: ours %.3f us, literal %.3f us, QuantLib %.3f us, ratio to QuantLib %.1f x "
                        "(goal >= 10x)\n",
                        task + 1, kTaskNames[task], ours, plain, theirs, theirs / ours);
        else
            std::printf("task %d %s: ours %.3f us, literal %.3f us, QuantLib not run\n", task + 1, kTaskNames[task],
                        ours, plain);
        // The quickest of the comparable engines, task by task.
        double quickest = 0;
        std::string how;
        for (size_t route = 0; route < fastest.size() && (task >= 2 || route == 0); ++route) {
            const double us = MicrosecondsPerOption(reporter, fastestName(task, route));
            if (us > 0 && (quickest == 0 || us < quickest)) {
                quickest = us;
                how = task == 0   ? "closed-form calculator"
                      : task == 1 ? "Black formula's implied standard deviation"
                                  : engineNames[route];
            }
        }
        if (quickest > 0)
            std::printf("task %d %s: ours %.3f us, QuantLib's fastest route (%s) %.3f us, ratio to QuantLib's "
                        "fastest route %.2f x (goal >= 2x)\n",
                        task + 1, kTaskNames[task], ours, how.c_str(), quickest, quickest / ours);
    }
    benchmark::Shutdown();
    return 0;
}
