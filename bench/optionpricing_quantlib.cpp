// QuantLib as the option pricing benchmark's baseline: through its
// instruments and engines, and by the fastest route a programmer pricing a
// chain for speed would take. Built only where QuantLib is installed.
#include "bench/optionpricing_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

namespace halvbench::pricing {

namespace {

namespace ql = QuantLib;

// Relative spot bump of the greeks an American engine does not give.
constexpr double kSpotBump = 0.01;

// One way QuantLib prices an American option: an engine on the flat market,
// on the markets bumped for the greeks it does not give itself, and on the
// market whose volatility a search moves.
struct AmericanRoute {
    // ComparableRoutes prints this name, and FastestQuantLibRoutes passes it on as the label of
    // the route's side.
    std::string name;
    // When false, AmericanGreeks works these three out by repricing: with the spotUp and spotDown
    // engines, and on an option one day shorter.
    bool engineGreeks = false; // delta, gamma and theta from the engine
    // Each engine is tied for good to one market, so a bump is made by swapping the engine on an
    // option, never by changing a quote. Only the market behind search changes after construction.
    ql::ext::shared_ptr<ql::PricingEngine> base, spotUp, spotDown, vega, rho, search;
};

// A flat market at S, r and sigma, with quotes the searches move, and the
// bumped markets of the American greeks.
struct QuantLibMarket {
    // Both curves start here and exercise dates are counted from here. A fixed date keeps the
    // results the same whatever day the benchmark runs.
    ql::Date today{15, ql::December, 2026};
    // Instruments get their time as days / 365, so 73 days are 0.2 years. The routes without
    // instruments take o.T directly, so the two agree only where o.T follows the same rule.
    ql::DayCounter dayCounter = ql::Actual365Fixed();
    // AmericanImplied leaves the last volatility it tried in here. No market but searchProcess may
    // therefore use this quote, and searches must run one after another.
    ql::ext::shared_ptr<ql::SimpleQuote> searchVolatility = ql::ext::make_shared<ql::SimpleQuote>(kSigma);
    ql::ext::shared_ptr<ql::BlackScholesProcess> process, vegaProcess, rhoProcess, searchProcess, spotUpProcess,
        spotDownProcess;
    ql::ext::shared_ptr<ql::PricingEngine> european;
    // The order matters: the overloads without a route use routes[0], and ComparableRoutes
    // measures the others against it. Pointers to the elements are handed out, so the vector must
    // not change after construction.
    std::vector<AmericanRoute> routes; // the first: the 25-step tree engine

    // Spot and rate get quotes of their own that nobody outside can reach, so they stay fixed. The
    // volatility comes in as a handle, which lets the caller keep the quote and move it later. The
    // process has no dividend yield.
    ql::ext::shared_ptr<ql::BlackScholesProcess> Process(double spot, double rate,
                                                         const ql::Handle<ql::Quote>& volatility)
    {
        ql::Handle<ql::Quote> spotQuote(ql::ext::make_shared<ql::SimpleQuote>(spot));
        // FlatForward compounds continuously by default, which matches the exp(-kRate * T)
        // discount of the closed forms below.
        ql::Handle<ql::YieldTermStructure> curve(ql::ext::make_shared<ql::FlatForward>(today, rate, dayCounter));
        // The volatility surface observes the quote in the handle. That link is what carries a new
        // search volatility through the process to the engine and the option.
        ql::Handle<ql::BlackVolTermStructure> vol(
            ql::ext::make_shared<ql::BlackConstantVol>(today, ql::NullCalendar(), volatility, dayCounter));
        return ql::ext::make_shared<ql::BlackScholesProcess>(spotQuote, curve, vol);
    }

    template <class Make>
    AmericanRoute Route(std::string name, bool engineGreeks, Make make)
    {
        // The same factory is run on six processes, so the engines of a route differ in their
        // market alone. All six processes must already be set when this is called.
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
        // The evaluation date is global to QuantLib and otherwise follows the system clock. It has
        // to equal today, or the options would be valued, or count as expired, as of another day.
        ql::Settings::instance().evaluationDate() = today;
        const auto fixed = [](double v) { return ql::Handle<ql::Quote>(ql::ext::make_shared<ql::SimpleQuote>(v)); };
        process = Process(kSpot, kRate, fixed(kSigma));
        // The vega and rho markets are bumped upwards only; AmericanGreeks takes the difference to
        // the base price and divides by the same constants.
        vegaProcess = Process(kSpot, kRate, fixed(kSigma + model::kVegaBump));
        rhoProcess = Process(kSpot, kRate + model::kRhoBump, fixed(kSigma));
        // The spot is bumped both ways, since gamma needs a price on each side. A spot of 100
        // gives markets at 101 and 99.
        spotUpProcess = Process(kSpot * (1 + kSpotBump), kRate, fixed(kSigma));
        spotDownProcess = Process(kSpot * (1 - kSpotBump), kRate, fixed(kSigma));
        // The handle wraps the member quote itself rather than a copy of its value, so a setValue
        // on searchVolatility moves this market.
        searchProcess = Process(kSpot, kRate, ql::Handle<ql::Quote>(searchVolatility));
        european = ql::ext::make_shared<ql::AnalyticEuropeanEngine>(process);
        using Tree = ql::BinomialVanillaEngine<ql::CoxRossRubinstein>;
        // This has to stay the first route pushed. It is also the only one whose delta, gamma and
        // theta are read from the engine.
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

    // Type 0 is a call and any other value a put. The American option can be exercised from today
    // up to the last day, the European one on the last day alone. The caller still has to set an
    // engine before asking for a price.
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

    // Fills slots 0 to 5 with price, delta, gamma, theta, vega and rho, the order every other
    // method here keeps. Slot 6 is left for an implied volatility.
    Result EuropeanGreeks(const Option& o) const
    {
        ql::VanillaOption option = Make(o, false);
        option.setPricingEngine(european);
        Result x;
        // The first request runs the engine. The greeks below come from the same stored results,
        // so the six values cost one calculation.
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
        // Without dividends the forward is the spot divided by this discount. At a rate of 5% over
        // one year the discount is 0.9512, and a spot of 100 has a forward of 105.13.
        const double discount = std::exp(-kRate * o.T);
        // The calculator wants the standard deviation over the whole life, not the yearly
        // volatility: 20% over a quarter of a year is 0.20 * 0.5 = 0.10.
        const ql::BlackCalculator black(o.type == 0 ? ql::Option::Call : ql::Option::Put, o.K, kSpot / discount,
                                        kSigma * std::sqrt(o.T), discount);
        Result x;
        x.v[0] = black.value();
        // The calculator works on the forward, so the spot is passed in to turn its derivatives
        // into spot greeks.
        x.v[1] = black.delta(kSpot);
        x.v[2] = black.gamma(kSpot);
        x.v[3] = black.theta(kSpot, o.T);
        x.v[4] = black.vega(o.T);
        x.v[5] = black.rho(o.T);
        return x;
    }

    // A route with engine greeks needs three pricings: base, vega and rho. The others need six,
    // adding spot up, spot down and the shorter option.
    Result AmericanGreeks(const Option& o, const AmericanRoute& route) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(route.base);
        Result x;
        // Read before any engine is swapped, because the differences below are all taken against
        // this base price.
        x.v[0] = option.NPV();
        if (route.engineGreeks) {
            x.v[1] = option.delta();
            x.v[2] = option.gamma();
            x.v[3] = option.theta();
        } else {
            // The step in money must match the bump the constructor built into spotUp and
            // spotDown, which is why both use kSpotBump.
            const double h = kSpot * kSpotBump;
            option.setPricingEngine(route.spotUp);
            const double up = option.NPV();
            option.setPricingEngine(route.spotDown);
            const double down = option.NPV();
            // Central differences. With h = 1 and prices of 6.6 up, 6.0 in the middle and 5.5
            // down, delta is 1.1 / 2 = 0.55 and gamma is 6.6 - 12.0 + 5.5 = 0.1.
            x.v[1] = (up - down) / (2 * h);
            x.v[2] = (up - 2 * x.v[0] + down) / (h * h);
            // A day less to run, per year.
            ql::VanillaOption sooner = Make(o, true, o.days - 1);
            sooner.setPricingEngine(route.base);
            // The shorter option stands for the same option tomorrow, so lost time value comes out
            // negative: 5.98 against 6.00 gives -0.02 * 365 = -7.3 a year.
            x.v[3] = (sooner.NPV() - x.v[0]) * 365.0;
        }
        // Vega and rho are one-sided differences per whole unit, that is per 1.00 of volatility or
        // rate and not per percentage point.
        option.setPricingEngine(route.vega);
        x.v[4] = (option.NPV() - x.v[0]) / model::kVegaBump;
        option.setPricingEngine(route.rho);
        x.v[5] = (option.NPV() - x.v[0]) / model::kRhoBump;
        return x;
    }
    Result AmericanGreeks(const Option& o) const { return AmericanGreeks(o, routes[0]); }

    // Searches volatilities from 0.0001 to 4.0 in at most 100 evaluations. QuantLib does this on a
    // volatility quote of its own, so the shared base process is not disturbed.
    double EuropeanImplied(const Option& o) const
    {
        ql::VanillaOption option = Make(o, false);
        try {
            return option.impliedVolatility(o.europeanMarket, process, Accuracy(kEuropeanTolerance, o.europeanVega), 100,
                                            1.0e-4, 4.0);
        } catch (const std::exception&) {
            // QuantLib throws when no volatility in the range gives the price or the evaluations
            // run out. Zero lies below the searched range, so callers can take any result above 0
            // as found.
            return 0.0;
        }
    }

    // The Black formula's own search, on the standard deviation.
    static double FastEuropeanImplied(const Option& o)
    {
        const double discount = std::exp(-kRate * o.T), sqrtT = std::sqrt(o.T);
        try {
            // The search runs on sigma * sqrt(T), so the accuracy is multiplied by sqrtT and the
            // answer divided by it. With T = 0.25 a root of 0.10 is a volatility of 20%. The 0.0
            // is the displacement, and the null value makes QuantLib choose its own first guess.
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
        // With a rate of 5%, one year and 25 steps, r sqrt(dt) is 0.05 * 0.2 = 0.01, and the floor
        // is 0.015 + 0.0001 = 0.0151. The last term keeps the floor above zero even at a zero
        // rate.
        return 1.5 * kRate * std::sqrt(o.T / model::kTreeSteps) + 1.0e-4;
    }

    // Finds the volatility at which the route's search engine gives the market price. The tree's
    // floor is used for every route, so all of them search the same range.
    double AmericanImplied(const Option& o, const AmericanRoute& route) const
    {
        ql::VanillaOption option = Make(o, true);
        option.setPricingEngine(route.search);
        ql::Brent solver;
        // Past this many evaluations the solver throws, and the search ends as not found.
        solver.setMaxEvaluations(100);
        try {
            // Brent needs the price difference to change sign between the floor and 4.0, and the
            // first guess of 1.0 to lie between them. A market price no volatility in that range
            // reaches ends in the catch.
            return solver.solve(
                [&](double sigma) {
                    // Setting the quote marks the option as out of date, so the NPV call after it
                    // prices again at the new volatility.
                    searchVolatility->setValue(sigma);
                    return option.NPV() - o.americanMarket;
                },
                Accuracy(kAmericanTolerance, o.americanVega), 1.0, LowestTreeVolatility(o), 4.0);
        } catch (const std::exception& e) {
            // The flag is shared by all options and routes, so only the first failure of the run
            // is printed. Later ones show up only as a result of 0.
            static bool told = false;
            if (!told)
                std::printf("QuantLib: %s\n", e.what());
            told = true;
            return 0.0;
        }
    }
    double AmericanImplied(const Option& o) const { return AmericanImplied(o, routes[0]); }
};

// Built on the first call and kept until the program ends, so the route pointers captured by the
// sides stay valid.
QuantLibMarket& Market()
{
    static QuantLibMarket market;
    return market;
}

// QuantLib's fastest route with one American engine; the European tasks are
// the same for every engine.
Side FastestQuantLibSide(const AmericanRoute* route)
{
    Side side{"FastestQuantLib", {}};
    // Tasks 0 to 4 are European greeks, European implied volatility, American greeks, American
    // implied volatility, and all of these together. QuantLibSide keeps the same order, so the
    // sides can be compared task by task.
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
        // Slots 0 to 5 hold the greeks and slot 6 the implied volatility. Adding the two options
        // slot by slot makes the returned value depend on every part of the work.
        for (int i = 0; i < 7; ++i)
            x.v[i] = e.v[i] + a.v[i];
        return x;
    };
    return side;
}

// QuantLib's American engines whose prices are as close to a converged tree
// as its 25-step tree's, within twice its mean error; each one's searches
// against ours.
std::vector<const AmericanRoute*> ComparableRoutes(const std::vector<Option>& options)
{
    // Calls and puts alike: without dividends an American call is a
    // European one, which every engine prices exactly.
    std::vector<double> errors(Market().routes.size(), 0.0);
    int count = 0;
    // Takes two neighbours out of every 16 options, since a converged tree is costly: 64 options
    // give 8 samples. The list must hold at least two.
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
        // The tree's own mean is ready before any other route is judged, because it is index 0.
        // Going through the routes in another order would compare a mean with a sum.
        errors[r] /= count;
        // If the tree's mean error is 0.010, a route at 0.018 is kept and one at 0.021 is not. The
        // tree always meets its own limit.
        const bool close = errors[r] <= 2 * errors[0];
        int found = 0;
        std::vector<double> gaps;
        // Every fourth option is searched, which is (size + 3) / 4 of them: ten options give
        // indexes 0, 4 and 8.
        for (size_t i = 0; i < options.size(); i += 4) {
            const Option& o = options[i];
            const double a = model::ImpliedVolatility(true, o.type, kSpot, o.K, kRate, o.T, o.americanMarket);
            const double b = Market().AmericanImplied(o, route);
            found += b > 0;
            // The two sides report failure differently, ours by a code and QuantLib's by 0, so
            // both are tested before a gap counts.
            if (b > 0 && !model::IsImpliedVolatilityCode(a))
                gaps.push_back(std::fabs(a - b));
        }
        // Only the middle element has to be in place, so no full sort is needed. For an even
        // number of gaps this is the upper of the two middle ones.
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

} // namespace

Side QuantLibSide()
{
    Side side{"QuantLib", {}};
    side.tasks[0] = [](const Option& o) { return Market().EuropeanGreeks(o); };
    side.tasks[1] = [](const Option& o) {
        Result x;
        x.v[0] = Market().EuropeanImplied(o);
        return x;
    };
    // The overloads without a route use routes[0], the 25-step tree, for both the greeks and the
    // search.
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

// Returns false if a European value is outside its limit or the calculator strays from the engine.
// The implied volatility searches are only printed and do not affect the result.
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
        // The price is S N(d1) - D N(d2), so an error in each N() is scaled by S + D: with 100 and
        // 95 the limit is 1.125e-7 * 195, about 2.2e-5. Gamma and vega use the density and not
        // N(), so their limits are plain rounding margins.
        const double limits[6] = {kNormalError * (kSpot + D) + 1e-12, kNormalError + 1e-12, 1e-9, kNormalError * kRate * D + 1e-9,
                                  1e-7, kNormalError * o.K * o.T + 1e-12};
        // The test is written as a negated <= so that a NaN counts as a failure too. All failures
        // are counted, but only the first five are printed.
        for (int i = 0; i < 6; ++i)
            if (!(std::fabs(ours.v[i] - theirs.v[i]) <= limits[i]) && failures++ < 5)
                std::printf("European value %d, strike %.1f, %d days, type %d: ours %.12g, QuantLib %.12g\n", i, o.K,
                            o.days, o.type, ours.v[i], theirs.v[i]);
    }
    std::printf("European prices and greeks against QuantLib: %d outside the approximation's error\n", failures);
    // Its calculator must give what its engine gives.
    double widest = 0;
    // The difference is relative for values above 1 and absolute below, so a greek close to zero
    // does not blow up the ratio.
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
        // Search 0 is the European option through its instrument, 1 the same through the Black
        // formula, and 2 the American option on the tree.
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

// Choosing the routes prices many options and prints a line per route, so this is slow and belongs
// outside any timing.
std::vector<FastestRoute> FastestQuantLibRoutes(const std::vector<Option>& options)
{
    std::vector<FastestRoute> fastest;
    for (const AmericanRoute* route : ComparableRoutes(options))
        fastest.push_back({route->name, FastestQuantLibSide(route)});
    return fastest;
}

double QuantLibTreePrice(const Option& o)
{
    // Works out all the greeks on the 25-step tree and keeps only the price.
    return Market().AmericanGreeks(o).v[0];
}

} // namespace halvbench::pricing
