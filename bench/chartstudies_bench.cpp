// The chart's ten lower studies, each way against a baseline in this run:
// (1) the ten study values of 15,360 bars with the running averages, against
// RSI, MACD and ADX computed for each row from the start of the data; (2) at
// zoom level 10 one new tick brought into the ten panes by SetXRange(1),
// against their full Fill over the same 15,360 points, without painting;
// (3) each study's full-screen fill at periods 14, 100 and 999, the way the
// panes fill against each row computed on its own (RSI, MACD and ADX from
// the start of the data, Stochastics from its raw values; the baselines run
// over every 16th row and are compared per row).
// (4) the volume pane's average over a record at its bound (every row, the
// default), from the sums the record keeps, against the rows read one by
// one through the draw manager, a lock each, as the pane read them before.
// The checks say whether the ways give the same values.

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/chartpanehost.h"
#include "controls/chart/panes/histstudyfactory.h"
#include "controls/chart/panes/histvolchart.h"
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
using namespace halv::chart;

namespace {

// Every calculator run, its baselines and the tick chart's starting record use this one row count,
// so their times and rates can be compared. The report in main also has 15,360 written out in a
// text, which has to change with it.
constexpr int kBars = 15360;
constexpr int kZoom = 10; // 15,360 points shown

struct Bar {
    double high, low, close;
    std::int64_t volume;
};

// Plain bars in memory behind the calculator's interface, so the calculator runs time the
// calculation without a chart's record. The getters do not check the row: it must lie in 0 to
// GetBarCount() - 1.
struct VectorBars : CStudyBars {
    std::vector<Bar> bars;
    double GetHigh(int row) const override { return bars[size_t(row)].high; }
    double GetLow(int row) const override { return bars[size_t(row)].low; }
    double GetClose(int row) const override { return bars[size_t(row)].close; }
    std::int64_t GetVolume(int row) const override { return bars[size_t(row)].volume; }
    int GetBarCount() const override { return int(bars.size()); }
};

// A fixed formula, so every run and both sides of every comparison see the same prices. Two waves
// and a sawtooth of 13 rows keep the value between 89 and 111.6; row 0 gives 100 + 0 + 3 + 0 =
// 103.
double PriceAt(int i)
{
    return 100 + 8 * std::sin(i / 40.0) + 3 * std::cos(i / 7.0) + (i % 13) * 0.05;
}

const VectorBars& Bars()
{
    // Built on the first call and shared from then on. The benchmarks reach it first through
    // CheckSame, so the building is not in their times.
    static const VectorBars b = [] {
        VectorBars v;
        for (int i = 0; i < kBars; ++i) {
            const double c = PriceAt(i);
            // The high is 0.4 to 0.8 above the close and the low 0.4 to 0.6 below it, so low <
            // close < high holds on each row. Row 7 has its high at c + 0.6, its low at c - 0.5
            // and a volume of 100000 + 7 * 3000 = 121000.
            v.bars.push_back({c + 0.4 + (i % 5) * 0.1, c - 0.4 - (i % 3) * 0.1, c, 100000 + (i % 17) * 3000});
        }
        return v;
    }();
    return b;
}

// One row of all ten studies; RSI, MACD and ADX first.
struct Row {
    double rsi, macd, signal, adx;
    // The values the baseline is not compared with. With the four above they make twelve for ten
    // studies, since MACD and Stochastics give two each.
    double rest[8];
};

// Takes a calculator with nothing carried over and asks for the rows in rising order, which lets
// the running averages go on from one row to the next. The order of the loop is what makes this
// the fast way.
std::vector<Row> TenStudies(CStudyCalculator& calc)
{
    std::vector<Row> rows(static_cast<size_t>(kBars));
    // Stochastics in one pass, as the pane fills it.
    std::vector<double> stoK(rows.size(), calc.Hole()), stoD(rows.size(), calc.Hole());
    // Both vectors have a place for each row and start out as holes, so a row the pass leaves
    // unwritten reads as a hole and not as zero.
    calc.ComputeStochasticRange(0, kBars, false, stoK, stoD);
    for (int r = 0; r < kBars; ++r) {
        Row& row = rows[size_t(r)];
        const double hole = calc.Hole();
        row.rsi = calc.ComputeRSI(r);
        // Set to holes before the call: a row without a value must not show whatever the variables
        // held. The same is done for ADX and the money flow below.
        row.macd = row.signal = hole;
        calc.ComputeMACD(r, row.macd, row.signal);
        double plus = hole, minus = hole;
        row.adx = hole;
        calc.ComputeADX(r, plus, minus, row.adx);
        row.rest[0] = calc.ComputeMomentum(r);
        row.rest[1] = calc.ComputeROC(r);
        row.rest[2] = calc.ComputeOBV(r);
        row.rest[3] = stoK[size_t(r)];
        double positive = hole, negative = hole;
        calc.ComputeMoneyFlow(r, positive, negative);
        row.rest[4] = positive;
        row.rest[5] = calc.ComputeMFI(r);
        // Volume needs no calculation and is read from the bars directly.
        row.rest[6] = double(Bars().GetVolume(r));
        row.rest[7] = stoD[size_t(r)];
    }
    return rows;
}

// The baseline: each of RSI, MACD and ADX from the start for every row.
double FromStart(int study, CStudyCalculator& calc, int row)
{
    // Without the reset, a rising row would carry on from the one before and the baseline would
    // time the cached way.
    calc.Reset();
    const double hole = calc.Hole();
    double a = hole, b = hole, c = hole;
    switch (study) {
    case kRsiStudy:
        return calc.ComputeRSI(row);
    case kMacdStudy:
        calc.ComputeMACD(row, a, b);
        // The signal line in b is dropped; the MACD line is what CheckSame holds against
        // Row::macd.
        return a;
    // Any study other than RSI and MACD is taken as ADX; the callers pass just these three.
    default:
        calc.ComputeADX(row, a, b, c);
        return c;
    }
}

bool Same(double a, double b)
{
    // The equality test comes first so that equal infinities pass, whose difference would be NaN.
    // Otherwise the tolerance is relative to a above 1 and absolute below it: at a = 2000 the
    // values may differ by 0.000002. A NaN never matches.
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

void TenCached(benchmark::State& state)
{
    for (auto _ : state) {
        // A new calculator each time, or a later iteration could profit from averages left by the
        // one before.
        CStudyCalculator calc(Bars());
        benchmark::DoNotOptimize(TenStudies(calc).data());
    }
    // One item is one pass over all bars, so the rate is passes a second and main gets
    // milliseconds as 1000 / rate.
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
            // The sum has no meaning as a number. It takes in the value of whichever study ran, so
            // that the work cannot be optimized away.
            sum += a + c;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// Starting over for each row makes the cost grow with the square of the rows: 15,360 * 15,361 / 2
// is about 118 million bars a pass. That is why it is registered with two iterations.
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
    // Declared before the host, which is given its address, so it is destroyed after it. Changing
    // the order of the two members would leave the host's draw manager with a dead request during
    // destruction.
    CChartHistRequest request;
    CChartPaneHost host{ChartPaneSettings{}, QSize(1600, 900)};

    Chart()
    {
        // The record is filled before the host sees it, because OnFirstCompletion below is given
        // the row count. The study charts are created once the data type, the factory and the list
        // of studies are set.
        request.SetRequestType(kHTX);
        request.SetPriceFormatCode(12);
        for (int i = 0; i < kBars; ++i)
            Add(i);
        host.ViewState() = CChartViewState(kZoom);
        CHistChartDrawManager& dm = host.DrawManager();
        dm.SetRequest(&request);
        dm.SetDataType(CHistChartDrawManager::Tick);
        dm.SetStudyFactory(MakeHistStudyChart);
        // All ten studies, one to a pane; Values reads them back as panes 1 to 10.
        host.SetStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        dm.GetPriceChart().SetupPane();
        host.ViewState().OnFirstCompletion(request.GetRowCount());
        dm.CreateStudyCharts();
        dm.OnRequestComplete();
    }
    void Add(int i)
    {
        sHIST_ROW row;
        // One second a row from 09:30:00, so the 15,360 rows of the constructor end at 13:45:59
        // and the first live tick is at 13:46:00.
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
        // The row count is the index of the next row, so prices and times go on without a gap or a
        // repeat.
        Add(request.GetRowCount());
        // Read again after the append, so that the scroll takes in the new row. The page is handed
        // back unchanged.
        const int rows = request.GetRowCount();
        host.ViewState().SetScroll(0, rows, host.ViewState().GetScroll().page, rows);
        // The price pane moves the visible rows on, as the window's append does.
        host.DrawManager().GetPriceChart().SetXRange(host.ViewState().GetScroll().Limit());
    }
    // Moves each study pane on by one row, so it belongs after exactly one Tick, with the panes up
    // to date before that. An empty place in the list is skipped.
    void Append()
    {
        for (const auto& study : host.DrawManager().GetStudyCharts())
            if (study)
                study->SetXRange(1);
    }
    // Works out the whole of each pane again; it serves as the baseline for Append and as the
    // reference in CheckSame.
    void FillAll()
    {
        for (const auto& study : host.DrawManager().GetStudyCharts())
            if (study)
                study->Fill();
    }
    std::vector<std::vector<double>> Values()
    {
        std::vector<std::vector<double>> v;
        // Pane numbers start at 1 while the result starts at 0, hence the pane + 1 in the messages
        // of CheckSame.
        for (int pane = 1; pane <= 10; ++pane)
            v.push_back(host.PaneControl(pane)->ReadY(1, 1));
        return v;
    }
};

// Shared by TickFill and TickAppend, so the record keeps growing from one to the other. Being a
// local static, it is built on first use within the run and not before main, when there is no
// QApplication yet.
Chart& LiveChart()
{
    static Chart chart;
    return chart;
}

void TickAppend(benchmark::State& state)
{
    Chart& chart = LiveChart();
    for (auto _ : state) {
        // Adding the row and moving the price pane are the same work for both ways, so they are
        // kept out of the time. Only the study panes are measured.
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

// --- each study at one period: the panes' way and each row on its own

constexpr int kEvery = 16; // rows of the per-row baselines

CStudyCalculator::Periods PeriodsOf(int period)
{
    CStudyCalculator::Periods p;
    // The same period for all studies, so a caller need not know which entry its study reads.
    p.study.fill(period);
    return p;
}

// The study's first value at a row, computed the panes' way: rows in
// increasing order, running averages carried on.
double Value(CStudyCalculator& calc, int study, int row)
{
    // What a study does not write stays a hole. Volume and Stochastics have no case here and would
    // come back as holes: FullScreen and OnItsOwn handle Stochastics themselves, and StudyArgs
    // leaves Volume out.
    double a = calc.Hole(), b = a, c = a;
    switch (study) {
    case kRsiStudy: return calc.ComputeRSI(row);
    case kMomentumStudy: return calc.ComputeMomentum(row);
    case kRocStudy: return calc.ComputeROC(row);
    case kObvStudy: return calc.ComputeOBV(row);
    case kMacdStudy: calc.ComputeMACD(row, a, b); return a;
    case kMoneyFlowStudy: calc.ComputeMoneyFlow(row, a, b); return a;
    case kMfiStudy: return calc.ComputeMFI(row);
    case kAdxStudy: calc.ComputeADX(row, a, b, c); return c;
    default: return a;
    }
}

std::vector<double> FullScreen(int study, int period)
{
    CStudyCalculator calc(Bars());
    calc.SetPeriods(PeriodsOf(period));
    std::vector<double> v(static_cast<size_t>(kBars), calc.Hole());
    // Stochastics is filled by one call over the range, as in TenStudies. The first line is
    // returned and d is dropped, which matches the k that OnItsOwn returns.
    if (study == kStochasticsStudy) {
        std::vector<double> d(v.size(), calc.Hole());
        calc.ComputeStochasticRange(0, kBars, false, v, d);
        return v;
    }
    for (int r = 0; r < kBars; ++r)
        v[size_t(r)] = Value(calc, study, r);
    return v;
}

// One row on its own: the running averages dropped, Stochastics row by row.
double OnItsOwn(CStudyCalculator& calc, int study, int row)
{
    // One calculator serves many rows here, so what the last row left behind has to go first.
    calc.Reset();
    if (study != kStochasticsStudy)
        return Value(calc, study, row);
    double k = calc.Hole(), d = k;
    calc.ComputeStochastic(row, false, k, d);
    return k;
}

void StudyFill(benchmark::State& state)
{
    const int study = int(state.range(0)), period = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(FullScreen(study, period).data());
    // Items are rows here, not passes, since StudyPerRow visits fewer rows and the two are
    // compared by the row. A fill of 2 ms counts as 7.68 million rows a second.
    state.SetItemsProcessed(state.iterations() * kBars);
}

void StudyPerRow(benchmark::State& state)
{
    const int study = int(state.range(0)), period = int(state.range(1));
    int64_t rows = 0;
    for (auto _ : state) {
        CStudyCalculator calc(Bars());
        calc.SetPeriods(PeriodsOf(period));
        double sum = 0;
        // Rows 0, 16, 32 and so on to 15,344, 960 in a pass. They are spread evenly over the data,
        // so cheap early rows and dear late ones both count towards the rate.
        for (int r = 0; r < kBars; r += kEvery, ++rows)
            sum += OnItsOwn(calc, study, r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
}

constexpr int kPeriods[] = {14, 100, 999};
// The studies with a per-row baseline. StudyPerRow times them and CheckSame compares them, so one
// added here is also checked at all periods.
constexpr int kRecomputed[] = {kRsiStudy, kMacdStudy, kStochasticsStudy, kAdxStudy};

// Each pair becomes part of the benchmark's name as /study/period, which main puts together again
// to find the rate. Volume is left out because Value does not compute it.
void StudyArgs(benchmark::internal::Benchmark* b)
{
    for (int study = 0; study < kStudyTypes; ++study)
        if (study != kVolumeStudy)
            for (int period : kPeriods)
                b->Args({study, period});
}

void RecomputedArgs(benchmark::internal::Benchmark* b)
{
    for (int study : kRecomputed)
        for (int period : kPeriods)
            b->Args({study, period});
}

// --- the volume average at the record's bound

struct BoundVolume {
    CChartHistRequest request;
    CChartPaneHost host{ChartPaneSettings{}, QSize(1600, 900)};
    // Points into a chart that the draw manager's list owns. It stays null when the first study
    // chart is not a volume chart, which CheckSame tests.
    CHistVOLChart* pane = nullptr;

    BoundVolume()
    {
        request.SetRequestType(kHIX);
        request.SetPriceFormatCode(12);
        // Exactly as many rows as the live bound, and none are added later, so both ways average
        // the same full record.
        const int rows = int(CChartHistRequest::kLiveRowLimit);
        for (int i = 0; i < rows; ++i) {
            sHIST_ROW row;
            row.timeStamp.dateTime = OleDateTime(2026, 12, 14, 9, 30, 0) + OleDateTimeSpan(0, 0, i, 0);
            row.close = PriceAt(i);
            row.open = row.close - 0.1;
            row.high = row.close + 0.2;
            row.low = row.close - 0.2;
            // Spreads the volumes over 1,000 to 90,999 without a random source: row 12 gives 1000
            // + 95,028 % 90,000 = 6,028.
            row.size = 1000 + (i * 7919) % 90000;
            request.AppendRow(row);
        }
        host.ViewState() = CChartViewState(kZoom);
        CHistChartDrawManager& dm = host.DrawManager();
        dm.SetRequest(&request);
        dm.SetDataType(CHistChartDrawManager::Minute);
        dm.SetStudyFactory(MakeHistStudyChart);
        host.SetStudies({kVolumeStudy});
        dm.GetPriceChart().SetupPane();
        host.ViewState().OnFirstCompletion(request.GetRowCount());
        dm.CreateStudyCharts();
        dm.OnRequestComplete();
        // Volume is the one study set, so it is first in the list. The list is filled by
        // CreateStudyCharts, so this cannot move above it.
        pane = dynamic_cast<CHistVOLChart*>(dm.GetStudyCharts()[0].get());
    }
    // The average as the pane worked it out before: one row, one lock.
    int RowByRow()
    {
        const CHistChartDrawManager& dm = host.DrawManager();
        const int bars = dm.GetBarCount();
        double sum = 0;
        for (int r = 0; r < bars; ++r)
            sum += double(dm.GetVolume(r));
        // Half a share is added before dividing and the result is rounded down: an average of
        // 45,999.6 with a divisor of 1,000 gives 46, where plain truncation would give 45.
        // CheckSame compares the whole numbers exactly, so the rounding has to agree with the
        // pane's. No bars gives 0 and avoids a division by zero.
        return bars ? int(std::floor((sum / bars + 0.5) / double(pane->GetDivisor()))) : 0;
    }
};

// Filling the record up to its bound is done once, for CheckSame and both volume benchmarks.
BoundVolume& AtTheBound()
{
    static BoundVolume chart;
    return chart;
}

void VolumeAverageRowByRow(benchmark::State& state)
{
    BoundVolume& chart = AtTheBound();
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.RowByRow());
    state.SetItemsProcessed(state.iterations());
}

void VolumeAverage(benchmark::State& state)
{
    BoundVolume& chart = AtTheBound();
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.pane->ComputeAverageVolume());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(TenCached)->Unit(benchmark::kMillisecond);
BENCHMARK(StudyFill)->Apply(StudyArgs)->Unit(benchmark::kMillisecond);
// One pass is enough, as it already covers 960 rows that each start from nothing.
BENCHMARK(StudyPerRow)->Apply(RecomputedArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
// The names Rsi, Macd and Adx are what main looks up after "OneCached/" and "OneFromStart/";
// renaming one here alone loses its ratio line.
BENCHMARK_CAPTURE(OneCached, Rsi, kRsiStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Rsi, kRsiStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(OneCached, Macd, kMacdStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Macd, kMacdStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(OneCached, Adx, kAdxStudy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OneFromStart, Adx, kAdxStudy)->Unit(benchmark::kMillisecond)->Iterations(2);
// The counts are fixed because each iteration adds a row to the shared chart. The 20 and 200 rows
// together lengthen the record by about 1.4 percent, so both ways work on nearly the same length.
BENCHMARK(TickFill)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TickAppend)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(VolumeAverageRowByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(VolumeAverage)->Unit(benchmark::kMillisecond);

// Both ways give the same values: the cached pass against the baseline, the
// appended panes against a fresh fill.
bool CheckSame()
{
    // Two calculators, because FromStart resets the one it is given.
    CStudyCalculator calc(Bars()), fresh(Bars());
    const std::vector<Row> rows = TenStudies(calc);
    // Every 97th row, 159 in all. 97 shares no factor with the 3, 5, 13 and 17 row cycles in the
    // bars, so the rows checked do not keep falling on the same spot of a cycle.
    for (int r = 0; r < kBars; r += 97)
        if (!Same(rows[size_t(r)].rsi, FromStart(kRsiStudy, fresh, r)) ||
            !Same(rows[size_t(r)].macd, FromStart(kMacdStudy, fresh, r)) ||
            !Same(rows[size_t(r)].adx, FromStart(kAdxStudy, fresh, r))) {
            std::printf("row %d differs from the baseline\n", r);
            return false;
        }
    // Each study's fill against its rows on their own, at every period.
    for (int study : kRecomputed)
        for (int period : kPeriods) {
            const std::vector<double> filled = FullScreen(study, period);
            CStudyCalculator own(Bars());
            own.SetPeriods(PeriodsOf(period));
            // Every 112th row, each of them also a row that StudyPerRow visits.
            for (int r = 0; r < kBars; r += 7 * kEvery)
                if (!Same(filled[size_t(r)], OnItsOwn(own, study, r))) {
                    std::printf("study %d at period %d, row %d: %g filled, %g on its own\n", study, period, r,
                                filled[size_t(r)], OnItsOwn(own, study, r));
                    return false;
                }
        }
    BoundVolume& bound = AtTheBound();
    // The null test has to stay first: both ways of getting the average go through the pane.
    if (!bound.pane || bound.pane->ComputeAverageVolume() != bound.RowByRow()) {
        std::printf("the volume average at the bound differs from the rows read one by one\n");
        return false;
    }
    // A chart of its own, so the one the benchmarks share is still unused when they start.
    Chart chart;
    // 25 appends in a row before comparing, so that an error which builds up from tick to tick has
    // a chance to show.
    for (int i = 0; i < 25; ++i) {
        chart.Tick();
        chart.Append();
    }
    // Copied out before FillAll, which replaces the points in the panes.
    const auto appended = chart.Values();
    chart.FillAll();
    const auto filled = chart.Values();
    for (size_t pane = 0; pane < filled.size(); ++pane) {
        // The lengths are compared first, since the loop below indexes both vectors by the length
        // of one.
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
    const halvbench::BenchSetup setup{
        .about = "The chart's ten lower studies with running averages, against each row computed from the "
                 "start."};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        // The check runs ahead of the benchmarks but does not stop them. A difference still prints
        // the figures and then ends the run with status 1.
        const bool same = CheckSame();
        std::printf("the two ways give the same values: %s\n", same ? "yes" : "NO");
        RatioReporter reporter("TickFill", "TickAppend");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto rate = [&](const std::string& name) { return reporter.RateOf(name); };
        const double ten = rate("TenCached");
        if (ten > 0)
            std::printf("the ten studies over 15,360 bars: %.2f ms (goal < 10 ms)\n", 1000.0 / ten);
        // Indexed by study number, so the order must follow the study constants. Volume has no
        // StudyFill run, but its name keeps those after it in place.
        static const char* const kNames[] = {"RSI", "Momentum", "ROC", "OBV", "MACD", "Stochastics", "Volume",
                                             "Money Flow", "MFI", "ADX"};
        for (int study = 0; study < kStudyTypes; ++study)
            for (int period : kPeriods) {
                // For example "/4/100" for MACD at period 100.
                const std::string args = "/" + std::to_string(study) + "/" + std::to_string(period);
                const double ours = rate("StudyFill" + args);
                if (ours <= 0)
                    continue;
                // The rate is in rows a second, so a full screen takes 1000 * 15,360 / rate
                // milliseconds: 7.68 million rows a second is 2 ms.
                std::printf("%s at period %d: full screen %.2f ms", kNames[study], period, 1000.0 * kBars / ours);
                // Only the studies in kRecomputed have this baseline; the line of the others ends
                // after the time.
                if (const double own = rate("StudyPerRow" + args); own > 0)
                    std::printf(", %.0fx the rows on their own", ours / own);
                if (study == kStochasticsStudy && period == 999)
                    std::printf(" (goal < 20 ms)");
                std::printf("\n");
            }
        for (const char* study : {"Rsi", "Macd", "Adx"}) {
            const double cached = rate(std::string("OneCached/") + study);
            const double baseline = rate(std::string("OneFromStart/") + study);
            // Both rates are passes a second, so their quotient is the speedup: 500 against 5
            // prints 100x.
            if (cached > 0 && baseline > 0)
                std::printf(
                    "%s with the running averages against each row from the start: ratio %.0fx (goal >= 50x)\n",
                    study, cached / baseline);
        }
        if (reporter.HasRatio())
            std::printf("a live tick into the ten panes against their full fill: ratio %.2fx (goal >= 20x)\n",
                        reporter.Ratio());
        // The rate is averages a second, so 1e6 / pass is microseconds for one: 50,000 a second is
        // 20 us.
        if (const double pass = rate("VolumeAverage"), rows = rate("VolumeAverageRowByRow"); pass > 0 && rows > 0)
            std::printf("the volume average over %zu rows: %.3g us, against a lock a row: ratio %.0fx\n",
                        CChartHistRequest::kLiveRowLimit, 1e6 / pass, pass / rows);
        return same ? 0 : 1;
    });
}
