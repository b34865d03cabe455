// The chart's history load and its live bars, each against a plain baseline
// in this run: (1) interval reply lines through the history socket's line
// cutter, the field splitter and the record, against std::getline and
// std::stringstream into structs; (2) level-1 trades into a five-minute
// record, against the same bar rule fed by std::string fields and std::stod.

#include "bench/benchmain.h"
#include "bench/memoryhistorysocket.h"
#include "bench/ratioreporter.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"
#include "platform/leadingnumber.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace halv;
using namespace halv::chart;

namespace {

// The trades are 23,400 microseconds apart, so this many cover 23,400 seconds: the 6.5 hours from
// 09:30 to 16:00.
constexpr int kLines = 1000000;
// A history reply as long as the record keeps: a longer one would measure
// rows dropped at the front, not rows loaded.
constexpr int kHistoryLines = int(CChartHistRequest::kLiveRowLimit);
constexpr int kInterval = 300;

// Five-minute reply lines as nyrolink sends them, without their end line.
std::string BarStream(const std::string& id)
{
    std::string s;
    s.reserve(size_t(kHistoryLines) * 64);
    long long volume = 0;
    for (int i = 0; i < kHistoryLines; ++i) {
        // A day has 78 bars, stamped with their end times: bar 0 ends at 34200 + 300 = 34500
        // seconds, 09:35:00, and bar 77 at 57600, 16:00:00.
        const int day = i / 78, bar = i % 78;
        const int end = 34200 + (bar + 1) * kInterval;
        const double price = 120.0 + double(i % 500) / 100.0;
        // The total volume runs up through the day and starts again at 5000 with bar 0, reaching
        // 390000 at bar 77.
        volume = bar ? volume + 5000 : 5000;
        // Months of 28 days and years of 336 keep the dates valid and rising: day 30 is
        // 1990-02-03, day 336 is 1991-01-01. For id 31 the first line is 31,1990-01-01
        // 09:35:00,120.25,119.75,119.95,120.05,5000,5000, and the line end.
        s += halv::CFormat("%s,%04d-%02d-%02d %02d:%02d:%02d,%.2f,%.2f,%.2f,%.2f,%lld,%d,\r\n", id.c_str(),
                           1990 + day / 336, 1 + day / 28 % 12, 1 + day % 28, end / 3600, end / 60 % 60, end % 60,
                           price + 0.25, price - 0.25, price - 0.05, price + 0.05, volume, 5000);
    }
    return s;
}

// Level-1 trade lines of one day, NUL-separated.
std::vector<char> TradeLines(std::vector<size_t>& starts)
{
    std::vector<char> buffer;
    buffer.reserve(size_t(kLines) * 130);
    for (int i = 0; i < kLines; ++i) {
        // Counted in 64 bits, since i * 23400 reaches about 23.4 billion and would overflow a
        // 32-bit int.
        const long long us = 34200LL * 1000000 + i * 23400LL;
        const int s = int(us / 1000000);
        const double price = 120.0 + double(i % 500) / 100.0;
        // BM_LiveBarsStodBaseline reads these fields by position, counted from 0: total volume 2,
        // size 3, time 10, date 14, price 15 and the C at 21. Moving a field here means changing
        // the indices there.
        const std::string line =
            halv::CFormat("Q,IBM,%d,100,121.00,119.00,%.2f,%.2f,300,400,%02d:%02d:%02d.%06d,0,120.00,119.50,"
                          "01/05/2024,%.2f,14,%d,7,7,7,C,1,",
                          1000 + i * 100, price - 0.01, price + 0.01, s / 3600, s / 60 % 60, s % 60,
                          int(us % 1000000), price, i + 1);
        starts.push_back(buffer.size());
        buffer.insert(buffer.end(), line.begin(), line.end());
        // With the NUL a line can be read as a C string from its offset in starts alone.
        buffer.push_back('\0');
    }
    return buffer;
}

// The members stand in the order of the reply fields after the id, because
// BM_HistoryGetlineBaseline fills them by position.
struct PlainBar {
    std::string stamp;
    double high, low, open, close;
    long long totalVolume;
    long periodVolume;
};

void BM_HistoryGetlineBaseline(benchmark::State& state)
{
    const std::string stream = BarStream("31");
    std::vector<PlainBar> bars;
    long long lines = 0;
    for (auto _ : state) {
        bars.clear();
        std::istringstream in(stream);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::stringstream cut(line);
            std::vector<std::string> f;
            std::string field;
            // The comma that ends a line yields no extra empty field, so a full line gives exactly
            // 8: the id, then the seven that PlainBar takes.
            while (std::getline(cut, field, ','))
                f.push_back(field);
            if (f.size() < 8)
                continue;
            bars.push_back({f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5]),
                            std::stoll(f[6]), std::stol(f[7])});
            ++lines;
        }
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(lines);
}

void BM_HistoryLoad(benchmark::State& state)
{
    CChartRequestManagerThread thread;
    std::string id;
    // Catches the request's id: the text after the last comma, less the single end character.
    // BarStream puts it at the front of the reply lines, so the request has to be sent before the
    // stream is built.
    thread.SetSender([&](CChartRequestManagerThread::Link, std::string_view text) {
        const size_t comma = text.rfind(',');
        id = std::string(text.substr(comma + 1, text.size() - comma - 2));
    });
    CChartHistRequest record;
    record.SetSymbol("IBM");
    record.SetInterval(kInterval);
    record.SetRequestType(kHIX);
    thread.SendHistoryRequest(&record);
    const std::string stream = BarStream(id);
    benchloop::MemoryHistorySocket socket(&thread);
    socket.stream = &stream;
    long long lines = 0;
    for (auto _ : state) {
        // Emptying the record and rewinding the stream stay off the clock; without the rewind the
        // second iteration would have nothing to read.
        state.PauseTiming();
        record.ResetData();
        socket.pos = 0;
        state.ResumeTiming();
        while (socket.pos < stream.size())
            socket.OnReceive(0);
        lines += kHistoryLines;
    }
    // The stream is exactly as long as the record's row limit, so after a full load the counts
    // must match. A shortfall marks the benchmark as failed, and main then returns 1 without its
    // summary lines.
    if (record.GetRowCount() != kHistoryLines)
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(lines);
}

// The live bar rule on std::string fields read with std::stod.
void BM_LiveBarsStodBaseline(benchmark::State& state)
{
    std::vector<size_t> starts;
    const std::vector<char> buffer = TradeLines(starts);
    struct Bar {
        int date, end;
        double open, high, low, close;
        long long size, volume;
    };
    std::vector<Bar> bars;
    long long lines = 0;
    for (auto _ : state) {
        bars.clear();
        for (size_t start : starts) {
            const std::string line(buffer.data() + start);
            std::vector<std::string> f;
            for (size_t from = 0, comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
                f.push_back(line.substr(from, comma - from));
            if (f.size() < 22 || f[21].find('C') == std::string::npos)
                continue;
            const double price = std::stod(f[15]);
            const long long size = std::stoll(f[3]);
            const long long volume = std::stoll(f[2]);
            const std::string& t = f[10];
            // Fractions of a second are dropped: 09:30:00.023400 gives 34200.
            const int seconds = std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
            const std::string& d = f[14];
            // 01/05/2024 becomes 20240105, so dates compare as plain numbers.
            const int date = std::stoi(d.substr(6, 4)) * 10000 + std::stoi(d.substr(0, 2)) * 100 + std::stoi(d.substr(3, 2));
            // A bar's end is exclusive: a trade at 34499 still joins the bar ending at 34500,
            // while one at 34500 opens the next, with the end 300 * (115 + 1) = 34800.
            if (!bars.empty() && (date < bars.back().date || (date == bars.back().date && seconds < bars.back().end))) {
                Bar& b = bars.back();
                b.high = std::max(b.high, price);
                b.low = std::min(b.low, price);
                b.close = price;
                // Sizes add up within the bar, while volume is the day's running total, so the
                // latest value replaces it.
                b.size += size;
                b.volume = volume;
            } else {
                bars.push_back({date, kInterval * (seconds / kInterval + 1), price, price, price, price, size, volume});
            }
            ++lines;
        }
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(lines);
}

void BM_LiveBars(benchmark::State& state)
{
    std::vector<size_t> starts;
    const std::vector<char> buffer = TradeLines(starts);
    CChartRequestManagerThread thread;
    thread.SetSender([](CChartRequestManagerThread::Link, std::string_view) {});
    CChartHistRequest record;
    record.SetSymbol("IBM");
    record.SetInterval(kInterval);
    record.SetRequestType(kHIX);
    thread.AddRequest(&record);
    // No history reply is fed in this benchmark, so the record is marked complete by hand before
    // the trades arrive.
    record.SetComplete(true);
    long long lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        record.ResetData();
        state.ResumeTiming();
        for (size_t start : starts)
            thread.OnLevel1Line(buffer.data() + start);
        lines += kLines;
    }
    // 23,400 seconds of trades in 300-second bars make 78 rows; another count fails the run.
    if (record.GetRowCount() != 78)
        state.SkipWithError("bars lost");
    state.SetItemsProcessed(lines);
}

BENCHMARK(BM_HistoryGetlineBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBarsStodBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The chart's history load and live bars, against std::getline and std::stod baselines."};
    return halvbench::RunBenchmarks<QCoreApplication>(argc, argv, setup, [] {
        RatioReporter reporter("BM_HistoryGetlineBaseline", "BM_HistoryLoad");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (const int status = halvbench::ReportFailures(reporter))
            return status;
        // A benchmark that did not run, for instance under --benchmark_filter, has rate 0. The
        // loops below then leave its pair out, which also avoids dividing by 0.
        const auto rate = [&](const char* name) {
            auto it = reporter.rates.find(name);
            return it == reporter.rates.end() ? 0.0 : it->second;
        };
        const struct {
            const char* what;
            const char* baseline;
            const char* subject;
            double goal;
        } pairs[] = {{"history load", "BM_HistoryGetlineBaseline", "BM_HistoryLoad", 2},
                     {"live bars", "BM_LiveBarsStodBaseline", "BM_LiveBars", 3}};
        for (const auto& p : pairs) {
            const double base = rate(p.baseline), ours = rate(p.subject);
            if (base > 0 && ours > 0)
                std::printf("%s: %.3g lines/s (goal >= 1e6), baseline %.3g\n", p.what, ours, base);
        }
        // A second pass, so that the ratio lines follow the rate lines. 3e6 against 1e6 lines a
        // second prints 3.00x. The goals are just printed and do not change the status.
        for (const auto& p : pairs) {
            const double base = rate(p.baseline), ours = rate(p.subject);
            if (base > 0 && ours > 0)
                std::printf("ratio %.2fx (goal >= %.0fx)\n", ours / base, p.goal);
        }
        return 0;
    });
}
