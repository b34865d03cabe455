// nyrolink at full rate with many clients: 200 loopback clients watch 100
// symbols each (symbols shared among clients, as watch lists share them),
// every one read as fast as the suite reads, with its one line cutter. The
// figures are the lines a second all clients receive together and the
// process's peak resident size (the readers' own buffers are under 1 MB of
// it). The baseline is one client of the same feed alone, so the ratio says
// how much of one client's rate the fan-out keeps per line in all.

#include "bench/processmemory.h"
#include "bench/ratioreporter.h"
#include "bench/feedthread.h"
#include "feedwire/linecutter.h"
#include "nyrolink/marketengine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 200;
constexpr int kSymbolsEach = 100;
constexpr int kReaders = 4;

double g_peakMb = 0, g_startMb = 0;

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

// Reads every client until `lines` lines have arrived over all of them, on
// kReaders threads with a share of the clients each; false when ten seconds
// pass with nothing read.
bool readAll(std::vector<std::unique_ptr<Client>>& clients, int64_t lines)
{
    std::atomic<int64_t> seen{0};
    std::atomic<bool> stalled{false};
    auto reader = [&](size_t first, size_t step) {
        std::vector<pollfd> fds;
        std::vector<Client*> owners;
        for (size_t i = first; i < clients.size(); i += step) {
            fds.push_back(pollfd{clients[i]->fd, POLLIN, 0});
            owners.push_back(clients[i].get());
        }
        int64_t mine = 0;
        int idle = 0;
        while (seen.load(std::memory_order_relaxed) < lines && !stalled.load(std::memory_order_relaxed)) {
            if (::poll(fds.data(), fds.size(), 100) <= 0) {
                if (++idle == 100)
                    stalled = true;
                continue;
            }
            idle = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                Client& c = *owners[i];
                const ssize_t n = ::read(c.fd, c.cutter.ReceiveAt(), size_t(c.cutter.Room()));
                if (n <= 0)
                    return;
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
    return !stalled;
}

void runFeed(benchmark::State& state, int clientCount)
{
    benchloop::FeedThread feed([](nyro::FeedOptions& o) { o.rate = 0; });
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // a new peak from here
    g_startMb = statusMb("VmRSS");
    if (!feed.startListening()) {
        state.SkipWithError("the feed did not start");
        return;
    }
    auto clients = connectClients(feed.options().level1Port, clientCount);
    bool flowing = !clients.empty() && readAll(clients, 20000); // past the snapshots
    const int64_t perIteration = clientCount > 1 ? 2000000 : 400000;
    for (auto _ : state)
        if (flowing && !(flowing = readAll(clients, perIteration)))
            state.SkipWithError("the feed stopped sending");
    if (clients.empty())
        state.SkipWithError("no connection to the feed");
    state.SetItemsProcessed(state.iterations() * perIteration);
    if (clientCount > 1) {
        g_peakMb = statusMb("VmHWM");
        state.counters["peak_rss_mb"] = g_peakMb;
        state.counters["rss_before_mb"] = g_startMb;
    }
    for (auto& c : clients)
        ::close(c->fd);
}

void BM_OneClientBaseline(benchmark::State& state) { runFeed(state, 1); }
void BM_FanOut200x100(benchmark::State& state) { runFeed(state, kClients); }

} // namespace

BENCHMARK(BM_OneClientBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FanOut200x100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_OneClient", "BM_FanOut");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.subject > 0)
        std::printf("200 clients x 100 symbols: %.3g lines/s in all (goal >= 4e6), peak RSS %.0f MB (goal <= 256); "
                    "one client alone %.3g lines/s\n",
                    reporter.subject, g_peakMb, reporter.baseline);
    benchmark::Shutdown();
    return 0;
}
