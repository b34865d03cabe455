// The chart's ten lower studies, each way against a baseline in this run:
// (1) the ten study values of 15,360 bars with the running averages, against
// RSI, MACD and ADX computed for each row from the start of the data; (2) at
// zoom level 10 one new tick brought into the ten panes by SetXRange(1),
// against their full Fill over the same 15,360 points, without painting.
// Both check that the two ways give the same values.

#include "bench/ratioreporter.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/chartpanehost.h"
#include "controls/chart/panes/histstudyfactory.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"
#include "outside/chart2d/chart2d.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace halv;

namespace {

constexpr int kBars = 15360;
constexpr int kZoom = 10; // 15,360 points shown

struct Bar {
    double high, low, close;
    std::int64_t volume;
};

struct VectorBars : CStudyBars {
    std::vector<Bar> bars;
    double GetHigh(int row) const override { return bars[size_t(row)].high; }
    double GetLow(int row) const override { return bars[size_t(row)].low; }
    double GetClose(int row) const override { return bars[size_t(row)].close; }
    std::int64_t GetVolume(int row) const override { return bars[size_t(row)].volume; }
    int GetBarCount() const override { return int(bars.size()); }
};

double PriceAt(int i)
{
    return 100 + 8 * std::sin(i / 40.0) + 3 * std::cos(i / 7.0) + (i % 13) * 0.05;
}

const VectorBars& Bars()
{
    static const VectorBars b = [] {
        VectorBars v;
        for (int i = 0; i < kBars; ++i) {
            const double c = PriceAt(i);
            v.bars.push_back({c + 0.4 + (i % 5) * 0.1, c - 0.4 - (i % 3) * 0.1, c, 100000 + (i % 17) * 3000});
        }
        return v;
    }();
    return b;
}

// One row of all ten studies; RSI, MACD and ADX first.
struct Row {
    double rsi, macd, signal, adx;
    double rest[8];
};

std::vector<Row> TenStudies(CStudyCalculator& calc)
{
    std::vector<Row> rows(static_cast<size_t>(kBars));
    for (int r = 0; r < kBars; ++r) {
        Row& row = rows[size_t(r)];
        const double hole = calc.Hole();
        row.rsi = calc.ComputeRSI(r);
        row.macd = row.signal = hole;
        calc.ComputeMACD(r, row.macd, row.signal);
        double plus = hole, minus = hole;
        row.adx = hole;
        calc.ComputeADX(r, plus, minus, row.adx);
        row.rest[0] = calc.ComputeMomentum(r);
        row.rest[1] = calc.ComputeROC(r);
        row.rest[2] = calc.ComputeOBV(r);
        double k = hole, d = hole;
        calc.ComputeStochastic(r, false, k, d);
        row.rest[3] = k;
        double positive = hole, negative = hole;
        calc.ComputeMoneyFlow(r, positive, negative);
        row.rest[4] = positive;
        row.rest[5] = calc.ComputeMFI(r);
        row.rest[6] = double(Bars().GetVolume(r));
        row.rest[7] = d;
    }
    return rows;
}

// The baseline: each of RSI, MACD and ADX from the start for every row.
double FromStart(int study, CStudyCalculator& calc, int row)
{
    calc.Reset();
    const double hole = calc.Hole();
    double a = hole, b = hole, c = hole;
    switch (study) {
    case kRsiStudy:
        return calc.ComputeRSI(row);
    case kMacdStudy:
        calc.ComputeMACD(row, a, b);
        return a;
    default:
        calc.ComputeADX(row, a, b, c);
        return c;
    }
}

bool Same(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

void TenCached(benchmark::State& state)
{
    for (auto _ : state) {
        CStudyCalculator calc(Bars());
        benchmark::DoNotOptimize(TenStudies(calc).data());
    }
    state.SetItemsProcessed(state.iterations());
}

void OneCached(benchmark::State& state, int study)
{
    for (auto _ : state) {
        CStudyCalculator calc(Bars());
        double sum = 0;
        for (int r = 0; r < kBars; ++r) {
            double a = calc.Hole(), b = a, c = a;
            if (study == kRsiStudy)
                a = calc.ComputeRSI(r);
            else if (study == kMacdStudy)
                calc.ComputeMACD(r, a, b);
            else
                calc.ComputeADX(r, a, b, c);
            sum += a + c;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

void OneFromStart(benchmark::State& state, int study)
{
    for (auto _ : state) {
        CStudyCalculator calc(Bars());
        double sum = 0;
        for (int r = 0; r < kBars; ++r)
            sum += FromStart(study, calc, r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// --- live tick

struct Chart {
    CChartHistRequest request;
    CChartPaneHost host{ChartPaneSettings{}, QSize(1600, 900)};

    Chart()
    {
        request.SetRequestType(kHTX);
        request.SetPriceFormatCode(12);
        for (int i = 0; i < kBars; ++i)
            Add(i);
        host.ViewState() = CChartViewState(kZoom);
        CHistChartDrawManager& dm = host.DrawManager();
        dm.SetRequest(&request);
        dm.SetDataType(CHistChartDrawManager::Tick);
        dm.SetStudyFactory(MakeHistStudyChart);
        host.SetStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        dm.GetPriceChart().SetupPane();
        host.ViewState().OnFirstCompletion(request.GetRowCount());
        dm.CreateStudyCharts();
        dm.OnRequestComplete();
    }
    void Add(int i)
    {
        sHIST_ROW row;
        row.timeStamp.dateTime = OleDateTime(2026, 12, 14, 9, 30, 0) + OleDateTimeSpan(0, 0, 0, i);
        row.last = row.close = PriceAt(i);
        row.open = row.close - 0.1;
        row.high = row.close + 0.2;
        row.low = row.close - 0.2;
        row.size = 100 + i % 7 * 50;
        request.AppendRow(row);
    }
    // One more tick, scrolled to the end as a live chart is.
    void Tick()
    {
        Add(request.GetRowCount());
        const int rows = request.GetRowCount();
        host.ViewState().SetScroll(0, rows, host.ViewState().GetScroll().page, rows);
        // The price pane moves the visible rows on, as the window's append does.
        host.DrawManager().GetPriceChart().SetXRange(host.ViewState().GetScroll().Limit());
    }
    void Append()
    {
        for (const auto& study : host.DrawManager().GetStudyCharts())
            if (study)
                study->SetXRange(1);
    }
    void FillAll()
    {
        for (const auto& study : host.DrawManager().GetStudyCharts())
            if (study)
                study->Fill();
    }
    std::vector<std::vector<double>> Values()
    {
        std::vector<std::vector<double>> v;
        for (int pane = 1; pane <= 10; ++pane)
            v.push_back(host.PaneControl(pane)->ReadY(1, 1));
        return v;
    }
};

Chart& LiveChart()
{
    static Chart chart;
    return chart;
}

void TickAppend(benchmark::State& state)
{
    Chart& chart = LiveChart();
    for (auto _ : state) {
        state.PauseTiming();
        chart.Tick();
        state.ResumeTiming();
        chart.Append();
    }
    state.SetItemsProcessed(state.iterations());
}

void TickFill(benchmark::State& state)
{
    Chart& chart = LiveChart();
    for (auto _ : state) {
        state.PauseTiming();
        chart.Tick();
        state.ResumeTiming();
        chart.FillAll();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(TenCached)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneCached, Rsi, kRsiStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Rsi, kRsiStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(OneCached, Macd, kMacdStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Macd, kMacdStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(OneCached, Adx, kAdxStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Adx, kAdxStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(TickFill)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TickAppend)->Unit(benchmark::kMillisecond)->Iterations(200);

// Both ways give the same values: the cached pass against the baseline, the
// appended panes against a fresh fill.
bool CheckSame()
{
    CStudyCalculator calc(Bars()), fresh(Bars());
    const std::vector<Row> rows = TenStudies(calc);
    for (int r = 0; r < kBars; r += 97)
        if (!Same(rows[size_t(r)].rsi, FromStart(kRsiStudy, fresh, r)) ||
            !Same(rows[size_t(r)].macd, FromStart(kMacdStudy, fresh, r)) ||
            !Same(rows[size_t(r)].adx, FromStart(kAdxStudy, fresh, r))) {
            std::printf("row %d differs from the baseline\n", r);
            return false;
        }
    Chart chart;
    for (int i = 0; i < 25; ++i) {
        chart.Tick();
        chart.Append();
    }
    const auto appended = chart.Values();
    chart.FillAll();
    const auto filled = chart.Values();
    for (size_t pane = 0; pane < filled.size(); ++pane) {
        if (appended[pane].size() != filled[pane].size()) {
            std::printf("pane %zu: %zu points appended, %zu filled\n", pane + 1, appended[pane].size(),
                        filled[pane].size());
            return false;
        }
        for (size_t p = 0; p < filled[pane].size(); ++p)
            if (!Same(appended[pane][p], filled[pane][p])) {
                std::printf("pane %zu point %zu: %g appended, %g filled\n", pane + 1, p + 1, appended[pane][p],
                            filled[pane][p]);
                return false;
            }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool same = CheckSame();
    std::printf("the two ways give the same values: %s\n", same ? "yes" : "NO");
    RatioReporter reporter("TickFill", "TickAppend");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // By the start of the name: the runs carry their iteration counts.
    const auto rate = [&](const std::string& name) {
        for (const auto& [run, r] : reporter.rates)
            if (run.rfind(name, 0) == 0)
                return r;
        return 0.0;
    };
    const double ten = rate("TenCached");
    if (ten > 0)
        std::printf("the ten studies over 15,360 bars: %.2f ms (goal < 10 ms)\n", 1000.0 / ten);
    for (const char* study : {"Rsi", "Macd", "Adx"}) {
        const double cached = rate(std::string("OneCached/") + study);
        const double baseline = rate(std::string("OneFromStart/") + study);
        if (cached > 0 && baseline > 0)
            std::printf("%s with the running averages against each row from the start: ratio %.0fx (goal >= 50x)\n",
                        study, cached / baseline);
    }
    if (reporter.HasRatio())
        std::printf("a live tick into the ten panes against their full fill: ratio %.2fx (goal >= 20x)\n",
                    reporter.Ratio());
    benchmark::Shutdown();
    return same ? 0 : 1;
}
