// A full paint of the time-and-sales tick view (its grid), through the window's display
// requests and the store's cell texts: 1,000,000 rows against 1,000, painted
// turn about while rows are appended to both.
#include "bench/benchmain.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/listdlg.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace halv;
using namespace halv::timesales;

namespace {

// The benchmark leaves its results here for main to print after the run. Zero means that no ratio
// was measured.
double g_ratio = 0;
double g_largeMs = 0;
bool g_noWindow = false;

TNS_TRADE_RECORD Row(int i)
{
    TNS_TRADE_RECORD r;
    // The clock runs from 09:00:00 to 15:59:59 and starts over: row 25199 has the last second, row
    // 25200 is 09:00:00 again.
    r.timeStamp.dateTime = OleDateTime(2024, 1, 4, 9 + (i / 3600) % 7, (i / 60) % 60, i % 60);
    r.timeStamp.microseconds = (i * 7919) % 1000000;
    r.price = 120 + (i % 200) * 0.01;
    r.size = unsigned(100 + i % 900);
    r.bid = r.price - 0.01;
    r.ask = r.price + 0.01;
    r.totalVolume = 1000 + int64_t(i) * 100;
    r.bidSize = 300;
    r.askSize = 400;
    r.tickId = unsigned(i);
    r.info = i % 10 == 0 ? "E" : "T";
    r.marketCenter = i % 3 ? "NYSE" : "ARCA";
    r.tradeConditions = "REGULAR";
    return r;
}

std::unique_ptr<CListDlg> MakeWindow(int rows)
{
    auto window = std::make_unique<CListDlg>(nullptr, nullptr);
    // A window that can't be set up gives null, which the caller must test before use.
    if (!window->OnInitDialog())
        return nullptr;
    window->resize(1000, 700);
    CTNSDataStore* store = window->Store();
    store->SetRequestType(0);
    for (int i = 0; i < rows; ++i)
        store->AppendRow(Row(i));
    store->SetComplete(true);
    // The grid has one row more than the store. The paint loop keeps the same offset after each
    // append.
    window->Grid()->SetRowCount(rows + 1);
    window->show();
    return window;
}

void TickViewRowsScaling(benchmark::State& state)
{
    auto small = MakeWindow(1000);
    auto large = MakeWindow(1000000);
    if (!small || !large) {
        // The flag outlives the skipped benchmark and makes main return 1, so the run doesn't pass
        // as a success.
        g_noWindow = true;
        state.SkipWithError("no login: run under dbus-run-session");
        return;
    }
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    std::chrono::nanoseconds smallTime{0}, largeTime{0};
    int appended = 0, paints = 0;
    for (auto _ : state) {
        // Live rows arrive between paints, as the timer sees them.
        for (CListDlg* w : {small.get(), large.get()}) {
            // Both windows get the same row, so their paints differ only in how many rows lie
            // behind the view.
            w->Store()->AppendRow(Row(2000000 + appended));
            w->Grid()->SetRowCount(w->Store()->GetRowCount() + 1);
        }
        ++appended;
        auto t0 = std::chrono::steady_clock::now();
        small->Grid()->render(&image);
        // One reading ends the small paint and starts the large one. Painting them in turn spreads
        // any drift in the machine's speed over both sums.
        auto t1 = std::chrono::steady_clock::now();
        large->Grid()->render(&image);
        auto t2 = std::chrono::steady_clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
        ++paints;
    }
    // Both sums are in nanoseconds, so their quotient needs no conversion; 30 ms against 25 ms
    // gives 1.2. The floor of 1 prevents a division by zero.
    g_ratio = double(largeTime.count()) / double(std::max<int64_t>(1, smallTime.count()));
    // The mean over all paints of the large grid, not the time of the last one.
    g_largeMs = std::chrono::duration<double, std::milli>(largeTime).count() / std::max(1, paints);
    state.counters["large_over_small"] = g_ratio;
    state.counters["large_ms_per_paint"] = g_largeMs;
}

BENCHMARK(TickViewRowsScaling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The window opens only for a logged-in suite, which it asks the bus for.
    const halvbench::BenchSetup setup{
        .about = "A full paint of the tick view with 1,000,000 rows, against the same with 1,000.",
        .needsSessionBus = true};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        Corewell::IsSuiteRunning(0); // the window's login test: this process is the main program
        benchmark::RunSpecifiedBenchmarks();
        // Nothing is printed after a skipped or filtered run, where the ratio is still 0.
        if (g_ratio > 0)
            std::printf("tick view, full paint: 1,000,000 rows take %.2fx the time of 1,000 (goal <= 1.2x), "
                        "%.2f ms a paint (goal < 5 ms)\n",
                        g_ratio, g_largeMs);
        return g_noWindow ? 1 : 0;
    });
}
