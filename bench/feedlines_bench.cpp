// Line cutting of the feed socket base against std::getline over an
// istringstream, on the same stream of feed-like lines. The input, the
// istringstream and the baseline's line are made once, in a fixed order,
// before any timing, and the two benchmarks' repetitions run interleaved:
// the baseline otherwise moves with where its buffers happen to land.

#include "bench/benchmain.h"
#include "common/nyfstreamsocket.h"
#include "platform/leadingnumber.h"
#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>

namespace {

std::atomic<long long> g_allocations{0};

constexpr int kLines = 50000;
constexpr int kReceiveSize = 4095;

constexpr int kDefaultRepetitions = 9;

// Level-1 style update lines of about 100 bytes, CR LF ended.
std::string makeFeedStream()
{
    std::string s;
    for (int i = 0; i < kLines; ++i)
        s += halv::CFormat("Q,SYM%04d,%d.%02d,%d,%d.%02d,%d.%02d,%d,%d,%d,%02d:%02d:%02d,"
                           "%d,%d.%02d,%d.%02d,%d,%d,t,N,\r\n",
                           i % 5000, 10 + i % 300, i % 100, 100 * (i % 50), 10 + i % 300, (i + 1) % 100,
                           10 + i % 300, (i + 3) % 100, 1000 + i, 200 + i % 77, i * 7, 9 + i % 7, i % 60,
                           (i * 13) % 60, i % 19, 5 + i % 41, i % 100, 6 + i % 43, (i * 3) % 100, 11 + i % 5, 26);
    return s;
}

// Made by main before the benchmarks run, in this order.
struct Inputs {
    std::string stream = makeFeedStream();
    std::istringstream in{stream};
    std::string line;
    Inputs() { line.reserve(256); }
};
Inputs* g_inputs = nullptr;

// The socket's receive is one copy into the cutter's buffer, the kernel's
// in recv; kept out of line so the compiler does not swap in its own inline
// copy for a length it knows is small.
[[gnu::noinline]] void copyReceived(void* to, const char* from, size_t n)
{
    std::memcpy(to, from, n);
}

// Serves the stream to the socket's own receive path in 4095-byte receives.
class StreamFedSocket : public CNYFStreamSocket {
public:
    const std::string* stream = nullptr;
    size_t pos = 0;
    long long lines = 0;
    unsigned sum = 0;

    int Receive(void* buffer, int length, int) override
    {
        const int n = static_cast<int>(std::min<size_t>({static_cast<size_t>(length), kReceiveSize,
                                                         stream->size() - pos}));
        copyReceived(buffer, stream->data() + pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        m_statistics->bytesReceived.value += n;
        return n;
    }
    void OnMessages(const LineBatch& batch) override
    {
        for (std::string_view line : batch) {
            ++lines;
            sum += static_cast<unsigned char>(line[0]);
        }
    }
};

void SocketLineCutting(benchmark::State& state)
{
    const std::string& stream = g_inputs->stream;
    StreamFedSocket socket;
    socket.stream = &stream;
    long long allocations = 0;
    for (auto _ : state) {
        socket.pos = 0;
        const long long before = g_allocations.load(std::memory_order_relaxed);
        while (socket.pos < stream.size())
            socket.OnReceive(0);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(socket.sum);
    }
    if (socket.lines != static_cast<long long>(kLines) * state.iterations())
        state.SkipWithError("wrong line count");
    state.SetItemsProcessed(socket.lines);
    state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
    state.counters["allocs_per_line"] = static_cast<double>(allocations) / static_cast<double>(socket.lines);
}

void GetlineBaseline(benchmark::State& state)
{
    const std::string& stream = g_inputs->stream;
    std::istringstream& in = g_inputs->in;
    std::string& line = g_inputs->line;
    long long lines = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        in.clear();
        in.seekg(0);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            ++lines;
            sum += static_cast<unsigned char>(line[0]);
        }
        benchmark::DoNotOptimize(sum);
    }
    if (lines != static_cast<long long>(kLines) * state.iterations())
        state.SkipWithError("wrong line count");
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
}

BENCHMARK(GetlineBaseline);
BENCHMARK(SocketLineCutting);

} // namespace

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    // Interleaved repetitions unless the command line says otherwise.
    const halvbench::BenchSetup setup{
        .about = "Line cutting of the feed socket, against std::getline over an istringstream.",
        .defaults = {"--benchmark_repetitions=" + std::to_string(kDefaultRepetitions),
                     "--benchmark_enable_random_interleaving=true"}};
    return halvbench::RunBenchmarks(argc, argv, setup, [] {
        Inputs inputs;
        g_inputs = &inputs;
        RatioReporter reporter("GetlineBaseline", "SocketLineCutting");
        halvbench::RunForRatio(reporter, "lines/s: socket %.3g, getline %.3g, ratio %.2fx (goal >= 3x)\n");
        return halvbench::ReportFailures(reporter);
    });
}
