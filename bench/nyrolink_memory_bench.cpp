// Peak memory of nyrolink's market over a simulated trading day on the manual
// clock at its highest rate: every listed instrument watched, so each
// simulated second moves all of them once. The figure to read is the peak
// resident size the day adds, against the trade-history budget; the
// baseline is the resident size before the day.
#include "bench/benchmain.h"
#include "bench/processmemory.h"
#include "nyrolink/marketengine.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kOpen = 34200, kClose = 57600; // 09:30 to 16:00

// Starts a new peak at the present resident size.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_TradingDayPeakRss(benchmark::State& state)
{
    const size_t capMb = size_t(state.range(0));
    for (auto _ : state) {
        resetPeak();
        const double before = statusMb("VmRSS");
        int64_t updates = 0, trades = 0;
        size_t kept = 0;
        {
            nyro::MarketEngine engine(1, nyro::SessionClock(2024, 1, 5, int64_t(kOpen) * 1000000));
            engine.setHistoryBytes(capMb << 20);
            engine.setNewsInterval(60);
            for (int i = 0; i < engine.universe().size(); ++i)
                engine.watch(i);
            for (int s = kOpen; s < kClose; ++s)
                engine.step();
            updates = int64_t(engine.watchedCount()) * (kClose - kOpen);
            for (int i = 0; i < engine.universe().size(); ++i) {
                trades += engine.quoteUpToNow(i).trades;
                kept += engine.tradesUpToNow(i).size();
            }
            state.counters["history_mb"] = double(engine.historyAllocatedBytes()) / (1 << 20);
        }
        const double peak = statusMb("VmHWM");
        state.counters["cap_mb"] = double(capMb);
        state.counters["rss_before_mb"] = before;
        state.counters["peak_rss_mb"] = peak;
        state.counters["added_vs_cap"] = (peak - before) / double(capMb);
        state.counters["trades_made_m"] = double(trades) / 1e6;
        state.counters["trades_kept_m"] = double(kept) / 1e6;
        state.counters["uncapped_mb"] = double(trades) * sizeof(nyro::TickRecord) / (1 << 20);
        state.SetItemsProcessed(updates);
        std::printf("day of %d s, %lld moves, %.1f M trades: peak RSS %.0f MB (%.0f MB before), "
                    "trade budget %zu MB, %.2f x the budget added; kept %.1f M trades\n",
                    kClose - kOpen, static_cast<long long>(updates), double(trades) / 1e6, peak, before, capMb,
                    (peak - before) / double(capMb), double(kept) / 1e6);
    }
}

BENCHMARK(BM_TradingDayPeakRss)
    ->Arg(nyro::MarketEngine::kDefaultHistoryMb)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "Peak memory of nyrolink's market over a simulated day, against its size before the day."};
    return halvbench::RunBenchmarks(argc, argv, setup, [] {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}
