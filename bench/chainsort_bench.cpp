// The chain grids' sort of 2,000 option rows on "Exp Date", "Strike" and
// "Symbol" (the default keys): the grid's quicksort, which exchanges cell
// objects and row heights, against std::sort of row indices with the same
// comparison over the same texts. Goal: within 2 times the baseline and
// under 20 ms.
#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/optionchains/engine/chainsortkey.h"
#include "controls/optionchains/window/optionchainsgrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace halv;
using namespace halv::optionchains;

namespace {

constexpr int kRows = 2000;
const QStringList kKeys{"Exp Date", "Strike", "Symbol"};

// Rows in the feed's order: symbol, "MM/DD/YY" expiry, strike.
std::vector<std::array<QString, 3>> Chain()
{
    // The fixed seed makes each call return the same rows, so both benchmarks and SameOrder sort
    // the same data.
    std::mt19937 random(2000);
    std::uniform_int_distribution<int> month(1, 12);
    std::uniform_int_distribution<int> strike(20, 400);
    std::vector<std::array<QString, 3>> rows;
    for (int i = 0; i < kRows; ++i) {
        const int m = month(random);
        // The day follows from the month, so there are at most 12 x 3 = 36 different dates and the
        // strike must often decide. With m = 3 and i = 4 the text is "03/18/27".
        const QString expiry = QStringLiteral("%1/%2/%3").arg(m, 2, 10, QChar('0')).arg(15 + m % 7).arg(26 + i % 3);
        // Strikes run from 50.00 to 1000.00 in steps of 2.50. As plain text "1000.00" would come
        // before "50.00", hence the Decimal type for this key in Compare.
        const QString price = QString::number(strike(random) * 2.5, 'f', 2);
        // The row number at the end keeps the symbols distinct, so no two rows have the same three
        // texts.
        rows.push_back({QStringLiteral("IBM %1%2").arg(expiry.left(2)).arg(i), expiry, price});
    }
    return rows;
}

// Entry r goes to grid row r + 1, below the heading row; the caller must have sized the grid
// first.
void Fill(COptionChainsGrid& grid, const std::vector<std::array<QString, 3>>& rows)
{
    for (int r = 0; r < int(rows.size()); ++r) {
        grid.SetItemText(r + 1, 0, rows[size_t(r)][0]);
        grid.SetItemText(r + 1, 1, rows[size_t(r)][1]);
        grid.SetItemText(r + 1, 2, rows[size_t(r)][2]);
    }
}

int Compare(const std::array<QString, 3>& a, const std::array<QString, 3>& b)
{
    // Keys in column order: Exp Date, Strike, Symbol.
    static const ChainKeyType types[] = {ChainKeyType::Date, ChainKeyType::Decimal, ChainKeyType::Text};
    // The arrays hold symbol, expiry, strike, so the keys are read from places 1, 2 and 0.
    static const int columns[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k)
        if (const int c = CompareChainCells(types[k], a[size_t(columns[k])], b[size_t(columns[k])]))
            return c;
    return 0;
}

void StdSortIndices(benchmark::State& state)
{
    const auto rows = Chain();
    std::vector<int> order(rows.size());
    for (auto _ : state) {
        // Refilled within the timed part, so that an iteration never starts from the order the
        // last one left.
        for (int i = 0; i < int(order.size()); ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return Compare(rows[size_t(a)], rows[size_t(b)]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
    // One item is one whole sort, not one row; main relies on this when it turns rates into
    // milliseconds.
    state.SetItemsProcessed(state.iterations());
}

void GridSortColumn(benchmark::State& state)
{
    const auto rows = Chain();
    COptionChainsGrid grid;
    grid.SetRowCount(kRows + 1);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, QStringLiteral("Symbol"));
    grid.SetItemText(0, 1, QStringLiteral("Exp Date"));
    grid.SetItemText(0, 2, QStringLiteral("Strike"));
    for (auto _ : state) {
        // SortColumn rearranges the grid itself, so the feed's order is put back before each sort,
        // off the clock.
        state.PauseTiming();
        Fill(grid, rows);
        state.ResumeTiming();
        grid.SortColumn(kKeys, {"A", "A", "A"});
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(StdSortIndices)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(GridSortColumn)->Unit(benchmark::kMillisecond)->MinTime(1.0);

bool SameOrder()
{
    const auto rows = Chain();
    COptionChainsGrid grid;
    grid.SetRowCount(kRows + 1);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 3; ++c)
        grid.SetItemText(0, c, QStringList{"Symbol", "Exp Date", "Strike"}[c]);
    Fill(grid, rows);
    grid.SortColumn(kKeys, {"A", "A", "A"});
    // Rows 1 to 2,000 hold data, so the first pair compared is 1 and 2.
    for (int r = 2; r <= kRows; ++r)
        if (Compare({grid.GetItemText(r - 1, 0), grid.GetItemText(r - 1, 1), grid.GetItemText(r - 1, 2)},
                    {grid.GetItemText(r, 0), grid.GetItemText(r, 1), grid.GetItemText(r, 2)})
            > 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The chain grid's sort of 2,000 option rows, against std::sort of row indices.",
        .plainWhenFiltered = true};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        // Checked before timing: a wrong order ends the program with status 1 and no figures.
        if (!SameOrder()) {
            std::printf("the grid's rows are not in key order\n");
            return 1;
        }
        RatioReporter reporter("StdSortIndices", "GridSortColumn");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The rates are sorts per second: 100 gives 1000 / 100 = 10 ms. Ratio() is the subject's
        // rate over the baseline's, so its inverse compares times: 100 against 150 sorts a second
        // prints 1.50x.
        if (reporter.HasRatio())
            std::printf("chain sort of 2,000 rows: %.2f ms (goal < 20), std::sort of indices %.2f ms; "
                        "%.2fx the baseline's time (goal <= 2)\n",
                        1000.0 / reporter.subject, 1000.0 / reporter.baseline, 1.0 / reporter.Ratio());
        return 0;
    });
}
