// Level-1 lines a second that one loopback client receives from the feed at
// full speed, against a raw socket writer of identical pre-formatted lines;
// both are read with the suite's one line cutter.
#include "bench/benchmain.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/lineformatter.h"
#include "bench/feedthread.h"
#include "bench/ratioreporter.h"
#include "feedwire/linecutter.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kSymbols[] = {"IBM", "MSFT", "INTC", "CSCO", "ORCL", "DELL", "AAPL", "GE", "XOM", "WMT",
                                "KO", "PG", "JNJ", "MRK", "PFE", "T", "VZ", "C", "JPM", "BAC"};

using benchloop::connectTo;

constexpr int64_t kLinesPerIteration = 200000;

// Reads until `lines` lines have arrived, cut as every client of the suite
// cuts them, so both sides pay the same reader. Returns the lines read: fewer
// when the link closed or failed.
int64_t readLines(halv::LineCutter& cutter, int fd, int64_t lines)
{
    int64_t seen = 0;
    while (seen < lines) {
        const ssize_t n = ::read(fd, cutter.ReceiveAt(), size_t(cutter.Room()));
        if (n <= 0)
            return seen;
        cutter.Cut(int(n), [&seen](const char*, size_t) {
            ++seen;
            return true;
        });
    }
    return seen;
}

// Runs the timed reads and counts only the lines read; a link that closes or
// fails stops the case with an error.
void readTimed(benchmark::State& state, halv::LineCutter& cutter, int fd)
{
    int64_t read = 0;
    for (auto _ : state) {
        const int64_t got = readLines(cutter, fd, kLinesPerIteration);
        read += got;
        if (got < kLinesPerIteration) {
            state.SkipWithError("the link closed or failed before its lines came");
            break;
        }
    }
    state.SetItemsProcessed(read);
}


void BM_FeedStream(benchmark::State& state)
{
    benchloop::FeedThread feed([](nyro::FeedOptions& o) { o.rate = 0; });
    const int fd = feed.startAndConnect(state, &nyro::FeedOptions::level1Port);
    if (fd < 0)
        return;
    std::string hello = "S,SET CLIENT NAME,bench\n";
    for (const char* s : kSymbols)
        hello += std::string("w") + s + "\n";
    ::write(fd, hello.data(), hello.size());
    halv::LineCutter cutter(1 << 16, halv::LineCutter::EmptyLines::Drop);
    if (readLines(cutter, fd, 1000) < 1000) { // past the snapshots
        state.SkipWithError("the link closed or failed before its lines came");
        ::close(fd);
        return;
    }
    readTimed(state, cutter, fd);
    ::close(fd);
}

void BM_RawSocketBaseline(benchmark::State& state)
{
    // The same default-layout update line, written as fast as the socket takes it.
    nyro::FeedOptions o;
    nyro::MarketEngine engine(1, nyro::SessionClock(2024, 1, 5, 34200LL * 1000000));
    std::string line;
    nyro::LineFormatter::appendQuote(line, 'Q', engine, engine.universe().find("IBM"), nyro::FieldLayout());
    std::string block;
    while (block.size() < 65536)
        block += line;

    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(lfd, 1);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int c = ::accept(lfd, nullptr, nullptr);
        while (!stop && ::write(c, block.data(), block.size()) > 0) {
        }
        ::close(c);
    });
    const int fd = connectTo(ntohs(a.sin_port));
    halv::LineCutter cutter(1 << 16, halv::LineCutter::EmptyLines::Drop);
    readTimed(state, cutter, fd);
    stop = true;
    ::close(fd);
    writer.join();
    ::close(lfd);
}

} // namespace

BENCHMARK(BM_FeedStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawSocketBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    return halvbench::RunRatio<QCoreApplication>(
        argc, argv, {.about = "Level-1 lines from the feed to one loopback client, against a raw socket writer."},
        {"BM_RawSocketBaseline", "BM_FeedStream",
         "feed %.0f lines/s, raw socket %.0f lines/s, ratio feed/raw %.3f (goal: feed >= 3000000 lines/s)\n"});
}
