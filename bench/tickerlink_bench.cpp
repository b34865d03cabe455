// Quote lines from a loopback peer to a window on this (the user interface)
// thread: the ticker's socket, whose reader queues lines and wakes the window
// once for all that wait, against the line socket's one blocking hand-over a
// line. Both under a loop that turns as fast as events come.
#include "bench/benchmain.h"
#include "bench/linestowindow.h"
#include "bench/ratioreporter.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickersock.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kLines = 20000;

void BM_LineByLine(benchmark::State& state)
{
    benchloop::LineByLineToWindow(state, kLines);
}
BENCHMARK(BM_LineByLine)->UseRealTime();

void BM_TickerBatches(benchmark::State& state)
{
    long long lines = 0;
    halv::ticker::CTickerSock socket;
    halv::WindowHandle window([&](halv::MsgId msg, halv::WParam, halv::LParam) -> halv::LResult {
        if (msg == halv::ticker::WM_TICKER_LINES_WAITING)
            socket.TakeLines([&](halv::MsgId, const char* line) {
                ++lines;
                benchmark::DoNotOptimize(line[0]);
            });
        return 0;
    });
    benchloop::LinesToWindow(state, socket, window.hwnd(), kLines, lines);
}
BENCHMARK(BM_TickerBatches)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const halvbench::Ratio ratio{
        "BM_LineByLine", "BM_TickerBatches",
        "lines/s to the window's thread: ticker's batches %.3g, one hand-over a line %.3g, ratio %.1f\n"};
    return halvbench::RunRatio<QCoreApplication>(
        argc, argv,
        {.about = "Quote lines to a window: the ticker socket's batches, against one blocking hand-over a line."},
        ratio);
}
