// Default-layout Q lines through the line socket: received by its reader,
// cut by the ring and handed to a handler on this (the user interface)
// thread, against a plain std::string splitter of the same bytes.
#include "bench/ratioreporter.h"
#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr int kLines = 20000;

std::string QuoteLines()
{
    std::string out;
    for (int i = 0; i < kLines; ++i)
        out += "Q,IBM," + std::to_string(i % 97) + ",121.5" + std::to_string(i % 10)
               + ",0.22,6200000,17,121.49,121.51,300,500,121.80,120.90,121.00,NYSE,ttt,09:30:01,\r\n";
    return out;
}

void BM_StringSplitter(benchmark::State& state)
{
    const std::string bytes = QuoteLines();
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
    const std::string bytes = QuoteLines();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

    long long lines = 0;
    halv::WindowHandle window([&](halv::MsgId msg, halv::WParam, halv::LParam lParam) -> halv::LResult {
        if (msg == halv::WM_FEED_QUOTE_LINE) {
            ++lines;
            benchmark::DoNotOptimize(reinterpret_cast<const char*>(lParam)[0]);
        }
        return 0;
    });
    halv::CBrxSock socket;
    socket.SetAcknowledge(false);
    if (!socket.Create() || !socket.StartConnect(ntohs(a.sin_port), window.hwnd())) {
        state.SkipWithError("no connection");
        return;
    }
    const int peer = ::accept(listener, nullptr, nullptr);
    socket.SendRequest("wIBM\n", window.hwnd(), 0x8019);
    for (auto _ : state) {
        const long long want = lines + kLines;
        std::thread writer([&] { ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        QElapsedTimer limit;
        limit.start();
        while (lines < want && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        writer.join();
        if (lines < want) {
            state.SkipWithError("lines did not all arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    socket.Disconnect();
    ::close(peer);
    ::close(listener);
}
BENCHMARK(BM_RingToHandler)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_StringSplitter", "BM_RingToHandler");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.HasRatio())
        std::printf("lines/s: ring to a UI-thread handler %.3g (goal >= 50,000), std::string splitter %.3g, "
                    "ratio %.3f\n",
                    reporter.subject, reporter.baseline, reporter.Ratio());
    benchmark::Shutdown();
    return 0;
}
