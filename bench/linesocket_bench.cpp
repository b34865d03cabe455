// Default-layout Q lines through the line socket: received by its reader,
// cut by the ring and handed to a handler on this (the user interface)
// thread, against a plain std::string splitter of the same bytes.
#include "bench/benchmain.h"
#include "bench/linestowindow.h"
#include "bench/ratioreporter.h"
#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kLines = 20000;

void BM_StringSplitter(benchmark::State& state)
{
    std::string bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += benchloop::QuoteLine(i);
    std::size_t taken = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t end = bytes.find('\n', at);
            std::string line = bytes.substr(at, end - at);
            taken += line.size();
            benchmark::DoNotOptimize(line);
            at = end + 1;
        }
    }
    benchmark::DoNotOptimize(taken);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StringSplitter);

void BM_RingToHandler(benchmark::State& state)
{
    benchloop::LineByLineToWindow(state, kLines);
}
BENCHMARK(BM_RingToHandler)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return halvbench::RunRatio<QCoreApplication>(argc, argv,
                                                  {.about = "Quote lines through the line socket to a handler on "
                                                            "this thread, against a std::string splitter."},
                                                  {"BM_StringSplitter", "BM_RingToHandler",
                                                   "lines/s: ring to a UI-thread handler %.3g (goal >= 50,000), "
                                                   "std::string splitter %.3g, ratio %.3f\n"});
}
