// The repeat test every live line takes after a history's end line: whether
// the history holds its trade. Against the previous approach, which split
// the trade's date three times (year, month, day) into a yyyymmdd key.

#include "bench/benchmain.h"
#include "controls/history/historymark.h"
#include "controls/history/livetradereader.h"
#include "controls/timesales/engine/tnslog.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace halv;

namespace {

constexpr int kLines = 4096;

// Trades after a tick history of 01/05/2024 that ends at id 9000: ids from
// 9001 on, a few of them the history's own sent again.
struct Lines {
    Lines()
    {
        mark.Note(HistoryGroup::Ticks, {OleDateTime(2024, 1, 5, 10, 4, 59), 0}, 9000);
        LiveTradeReader reader(lcTimeSales);
        texts.reserve(kLines);
        trades.resize(kLines);
        for (int i = 0; i < kLines; ++i) {
            const int id = i % 64 == 0 ? 9000 - i % 7 : 9001 + i;
            texts.push_back("Q,IBM,5000,100,101.00,99.00,100.40,100.60,300,400,10:04:59.000250,77,99.50,99.00,"
                            "01/05/2024,100.50,14," + std::to_string(id) + ",7,8,9,C,1A,");
            std::vector<std::string_view> f;
            SplitHistoryFields(texts.back(), f);
            reader.Read(f, trades[size_t(i)]);
        }
    }
    HistoryMark mark;
    std::vector<std::string> texts;
    std::vector<LiveTrade> trades;
};

const Lines& TheLines()
{
    static const Lines lines;
    return lines;
}

// The previous test: the mark's day and id, the trade's day as yyyymmdd from
// three splits of its date.
bool PreviousRepeats(int markDay, int64_t markId, const LiveTrade& t)
{
    const OleDateTime& d = t.day;
    const int day = d.IsValid() ? d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay() : 0;
    if (day == 0)
        return false;
    if (day != markDay)
        return day < markDay;
    if (t.Refused(TradeUpdateField::TickId))
        return false;
    return t.tickId <= markId;
}

void PreviousApproach(benchmark::State& state)
{
    const Lines& lines = TheLines();
    int64_t repeats = 0;
    for (auto _ : state)
        for (const LiveTrade& t : lines.trades)
            repeats += PreviousRepeats(20240105, 9000, t);
    benchmark::DoNotOptimize(repeats);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}

void MarkRepeats(benchmark::State& state)
{
    const Lines& lines = TheLines();
    int64_t repeats = 0;
    for (auto _ : state)
        for (const LiveTrade& t : lines.trades)
            repeats += lines.mark.Repeats(HistoryGroup::Ticks, t);
    benchmark::DoNotOptimize(repeats);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}

BENCHMARK(PreviousApproach);
BENCHMARK(MarkRepeats);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The repeat test of a live line after a history's end, against splitting its date three times."};
    const halvbench::Ratio ratio{"PreviousApproach", "MarkRepeats",
                                 "live lines/s judged: %.3g, previous approach %.3g, ratio %.2fx\n"};
    return halvbench::RunRatio<QCoreApplication>(argc, argv, setup, ratio);
}
