// nyrolink at full rate with many clients: 200 loopback clients watch 100
// symbols each (symbols shared among clients, as watch lists share them),
// read as fast as the suite reads, with its one line cutter; in the second
// case 50 of them never read at all, so their lines wait in the feed until
// its memory budget drops them. The figures are the lines a second the
// reading clients receive together, the process's peak resident size since
// the case began and its resident size at the end (the readers' own buffers
// are under 1 MB of it). The baseline is one client of the same feed alone,
// so the ratio says how much of one client's rate the fan-out keeps per line
// in all.

#include "bench/benchmain.h"
#include "bench/processmemory.h"
#include "bench/ratioreporter.h"
#include "bench/feedthread.h"
#include "feedwire/linecutter.h"
#include "nyrolink/marketengine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 200;
constexpr int kSymbolsEach = 100;
constexpr int kStalled = 50;
constexpr int kReaders = 4;

// Goals of the two fan-out cases.
constexpr double kReadingGoal = 12e6, kStalledGoal = 4e6, kRssGoalMb = 256;

struct Memory {
    std::vector<double> peakMb, endMb; // one of each a run
};
std::map<std::string, Memory> g_memory; // by case

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Equities the account may see, in universe order.
std::vector<std::string> watchableSymbols()
{
    nyro::MarketEngine engine(1, nyro::SessionClock(2024, 1, 5, 34200LL * 1000000));
    std::vector<std::string> symbols;
    for (int i = 0; i < engine.universe().size(); ++i) {
        const nyro::Instrument& in = engine.universe().at(i);
        if (in.kind == nyro::InstrumentKind::Equity && !in.noRights && in.regionals.empty())
            symbols.push_back(in.symbol);
    }
    return symbols;
}

struct Client {
    int fd = -1;
    halv::LineCutter cutter{4096, halv::LineCutter::EmptyLines::Drop};
};

// Clients connected and watching; client c watches kSymbolsEach symbols from
// a start of its own, so neighbours overlap.
std::vector<std::unique_ptr<Client>> connectClients(quint16 port, int count)
{
    const std::vector<std::string> symbols = watchableSymbols();
    std::vector<std::unique_ptr<Client>> clients;
    for (int c = 0; c < count; ++c) {
        auto client = std::make_unique<Client>();
        client->fd = benchloop::connectTo(port);
        if (client->fd < 0) {
            for (auto& c : clients)
                ::close(c->fd);
            return {};
        }
        std::string hello = "S,SET CLIENT NAME,fan" + std::to_string(c) + "\n";
        for (int k = 0; k < kSymbolsEach && k < int(symbols.size()); ++k)
            hello += "w" + symbols[size_t(c * 7 + k) % symbols.size()] + "\n";
        ::write(client->fd, hello.data(), hello.size());
        clients.push_back(std::move(client));
    }
    return clients;
}

// What one read of all clients got: the lines read, and why it stopped
// short when it did.
struct ReadResult {
    int64_t lines = 0;
    const char* error = nullptr;
};

// Reads every client until `lines` lines have arrived over all of them, on
// kReaders threads with a share of the clients each. Stops short when ten
// seconds pass with nothing read, or a link closes or fails.
ReadResult readAll(std::vector<std::unique_ptr<Client>>& clients, int64_t lines)
{
    std::atomic<int64_t> seen{0};
    std::atomic<bool> stalled{false};
    std::atomic<bool> lost{false};
    auto reader = [&](size_t first, size_t step) {
        std::vector<pollfd> fds;
        std::vector<Client*> owners;
        for (size_t i = first; i < clients.size(); i += step) {
            fds.push_back(pollfd{clients[i]->fd, POLLIN, 0});
            owners.push_back(clients[i].get());
        }
        int64_t mine = 0;
        int idle = 0;
        while (seen.load(std::memory_order_relaxed) < lines && !stalled.load(std::memory_order_relaxed)
               && !lost.load(std::memory_order_relaxed)) {
            if (::poll(fds.data(), fds.size(), 100) <= 0) {
                if (++idle == 100)
                    stalled = true;
                continue;
            }
            idle = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                // A link reset shows as an error or hang-up, maybe without
                // POLLIN: the read below then fails or ends.
                if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)))
                    continue;
                Client& c = *owners[i];
                const ssize_t n = ::read(c.fd, c.cutter.ReceiveAt(), size_t(c.cutter.Room()));
                if (n <= 0) {
                    lost = true;
                    break;
                }
                c.cutter.Cut(int(n), [&mine](const char*, size_t) {
                    ++mine;
                    return true;
                });
            }
            seen.fetch_add(mine, std::memory_order_relaxed);
            mine = 0;
        }
    };
    const size_t threads = std::min<size_t>(kReaders, clients.size());
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back(reader, t, threads);
    for (auto& t : pool)
        t.join();
    return {seen.load(), lost ? "a link to the feed closed or failed" : stalled ? "the feed stopped sending" : nullptr};
}

// clientCount clients of which the last `stalled` never read; the lines
// counted are the reading clients'. The memory is kept under `key`.
void runFeed(benchmark::State& state, const char* key, int clientCount, int stalled)
{
    benchloop::FeedThread feed([](nyro::FeedOptions& o) { o.rate = 0; });
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // a new peak from here
    const double startMb = statusMb("VmRSS");
    if (!feed.startListening()) {
        state.SkipWithError("the feed did not start");
        return;
    }
    auto clients = connectClients(feed.options().level1Port, clientCount);
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < stalled && !clients.empty(); ++i) {
        silent.push_back(std::move(clients.back()));
        clients.pop_back();
    }
    const ReadResult first = clients.empty() ? ReadResult{0, "no connection to the feed"}
                                             : readAll(clients, 20000); // past the snapshots
    const int64_t perIteration = clientCount > 1 ? 2000000 : 400000;
    int64_t read = 0;
    if (first.error)
        state.SkipWithError(first.error);
    else
        for (auto _ : state) {
            const ReadResult r = readAll(clients, perIteration);
            read += r.lines;
            if (r.error) {
                state.SkipWithError(r.error);
                break;
            }
        }
    // Only what was read counts.
    state.SetItemsProcessed(read);
    Memory& m = g_memory[key];
    m.peakMb.push_back(statusMb("VmHWM"));
    m.endMb.push_back(statusMb("VmRSS"));
    state.counters["peak_rss_mb"] = m.peakMb.back();
    state.counters["end_rss_mb"] = m.endMb.back();
    state.counters["rss_before_mb"] = startMb;
    for (auto& c : clients)
        ::close(c->fd);
    for (auto& c : silent)
        ::close(c->fd);
}

void BM_OneClientBaseline(benchmark::State& state) { runFeed(state, "BM_OneClientBaseline", 1, 0); }
void BM_FanOut200x100(benchmark::State& state) { runFeed(state, "BM_FanOut200x100", kClients, 0); }
void BM_StalledFanOut200x100(benchmark::State& state) { runFeed(state, "BM_StalledFanOut200x100", kClients, kStalled); }

// One case's line: its rate beside its goal and its memory beside the budget.
void printCase(const RatioReporter& reporter, const char* what, const std::string& name, double goal)
{
    // The reporter keeps the run's full name ("name/min_time:4.000/real_time").
    auto rate = reporter.rates.begin();
    while (rate != reporter.rates.end() && rate->first != name && rate->first.rfind(name + "/", 0) != 0)
        ++rate;
    const auto mem = g_memory.find(name);
    if (rate == reporter.rates.end() || mem == g_memory.end())
        return;
    // With repetitions, the rate and the sizes are medians of the runs.
    std::printf("%s: %.3g lines/s in all (goal >= %.3g), %.2fx one client alone; peak RSS %.0f MB, "
                "at the end %.0f MB (goal <= %.0f)\n",
                what, rate->second, goal, reporter.baseline > 0 ? rate->second / reporter.baseline : 0.0,
                median(mem->second.peakMb), median(mem->second.endMb), kRssGoalMb);
}

} // namespace

BENCHMARK(BM_OneClientBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FanOut200x100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);
BENCHMARK(BM_StalledFanOut200x100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "nyrolink's lines to 200 clients of 100 symbols each, against one client alone."};
    return halvbench::RunBenchmarks<QCoreApplication>(argc, argv, setup, [] {
        RatioReporter reporter("BM_OneClient", "BM_FanOut");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::printf("one client alone: %.3g lines/s\n", reporter.baseline);
        printCase(reporter, "200 clients x 100 symbols", "BM_FanOut200x100", kReadingGoal);
        printCase(reporter, "the same, 50 of them never reading", "BM_StalledFanOut200x100", kStalledGoal);
        return halvbench::ReportFailures(reporter);
    });
}
