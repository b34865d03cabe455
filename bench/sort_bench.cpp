// The watch list sort's ordering of 5,000 rows: the binary insertion over keys
// made once against the linear insertion the list used to do, on a number
// column ("Last") and a text column ("Name"), with the same order checked.
#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "quoteboard/core/sortorder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

using namespace halv;

namespace {

constexpr int kRows = 5000;

// Builds the same rows at each call because the generator is seeded with a constant. The orders
// checked in main and the orders timed in Run thus come from equal input.
CSortOrder::Input Rows(bool numeric)
{
    std::mt19937 random(5000);
    std::uniform_int_distribution<int> cents(100, 50000);
    std::uniform_int_distribution<int> letter(0, 25);
    CSortOrder::Input in;
    in.numeric = numeric;
    for (int row = 1; row <= kRows; ++row) {
        if (numeric) {
            // Prices from "1.0000" to "500.0000": 12345 cents become "123.4500". The same price
            // can be drawn twice, so ties may occur in the order.
            in.texts[row] = QString::number(cents(random) / 100.0, 'f', 4);
        } else {
            QString name;
            // Twelve random letters, the first a capital, with the same ending added to each name.
            for (int i = 0; i < 12; ++i)
                name += QChar(i == 0 ? 'A' + letter(random) : 'a' + letter(random));
            in.texts[row] = name + QStringLiteral(" Corp");
        }
    }
    // Rows count from 1, so the last row is 5,000 and every row up to it has a text.
    in.lastRow = in.lastUsedRow = kRows;
    return in;
}

// The input is made once, outside the timed loop, and each iteration orders it afresh.
// DoNotOptimize keeps the compiler from dropping the unused result. One item is one complete
// ordering.
void Run(benchmark::State& state, bool numeric, bool linear)
{
    const CSortOrder::Input in = Rows(numeric);
    for (auto _ : state)
        benchmark::DoNotOptimize(CSortOrder::Order(in, linear));
    state.SetItemsProcessed(state.iterations());
}

// The registration takes functions with the state alone, so these four fix the flags: first
// numeric, then linear.
void LinearLast(benchmark::State& s) { Run(s, true, true); }
void BinaryLast(benchmark::State& s) { Run(s, true, false); }
void LinearName(benchmark::State& s) { Run(s, false, true); }
void BinaryName(benchmark::State& s) { Run(s, false, false); }

BENCHMARK(LinearLast)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BinaryLast)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LinearName)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BinaryName)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The watch list sort's binary insertion over keys, against the linear insertion.",
        .plainWhenFiltered = true};
    return halvbench::RunBenchmarks(argc, argv, setup, [] {
        for (const bool numeric : {true, false}) {
            const CSortOrder::Input in = Rows(numeric);
            // Compared before anything is timed: if the two methods disagree on either column, the
            // program ends with 1 and prints no figures.
            if (CSortOrder::Order(in) != CSortOrder::Order(in, true)) {
                std::printf("binary and linear orders differ\n");
                return 1;
            }
        }
        RatioReporter last("LinearLast", "BinaryLast");
        // The filter "Last" picks LinearLast and BinaryLast, and "Name" below picks the other two.
        benchmark::RunSpecifiedBenchmarks(&last, "Last");
        RatioReporter name("LinearName", "BinaryName");
        benchmark::RunSpecifiedBenchmarks(&name, "Name");
        // Rates are orderings per second: 100 gives 10.00 ms, and against a linear rate of 5
        // (200.0 ms) the ratio is 20.0x.
        for (const auto& [what, r] : {std::pair<const char*, RatioReporter*>{"Last", &last}, {"Name", &name}})
            if (r->HasRatio())
                std::printf("sort order of 5,000 rows on %s: %.2f ms (goal <= 20), linear %.1f ms; %.1fx\n", what,
                            1000.0 / r->subject, 1000.0 / r->baseline, r->Ratio());
        return 0;
    });
}
