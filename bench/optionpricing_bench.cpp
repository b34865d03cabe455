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
#include "bench/benchmain.h"
#include "bench/optionpricing_bench.h"
#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace halvbench::pricing {
namespace {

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
            theirs += std::fabs(QuantLibTreePrice(o) - reference);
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

// Checks, then times the five tasks of every side.
int TimeTasks()
{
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
    for (const FastestRoute& route : FastestQuantLibRoutes(options)) {
        fastest.push_back(route.side);
        engineNames.push_back(route.engine);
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
    return 0;
}

} // namespace
} // namespace halvbench::pricing

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The option chains' pricing of 2,000 options, against its rules word for word and QuantLib."};
    return halvbench::RunBenchmarks(argc, argv, setup, halvbench::pricing::TimeTasks);
}

