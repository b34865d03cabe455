#pragma once

// Quote lines from a loopback peer through a line socket to a window on this
// (the user interface) thread: the peer floods them as fast as the kernel
// takes them, and each iteration turns this thread's event loop until the
// window has counted a round more.

#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"
#include "tests/support/floodpeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <limits>
#include <string>

namespace benchloop {

// The i-th default-layout Q line of IBM.
inline std::string QuoteLine(long i)
{
    return "Q,IBM," + std::to_string(i % 97) + ",121.5" + std::to_string(i % 10)
           + ",0.22,6200000,17,121.49,121.51,300,500,121.80,120.90,121.00,NYSE,ttt,09:30:01,\r\n";
}

// lines is the window's count; each iteration adds linesPerRound to it.
template <class Socket>
void LinesToWindow(benchmark::State& state, Socket& socket, halv::Hwnd window, long long linesPerRound,
                   const long long& lines)
{
    // The flood starts once the socket's name and its request have come.
    halvtest::FloodPeer peer({.afterLines = 2, .count = std::numeric_limits<long>::max(), .line = QuoteLine});
    socket.SetAcknowledge(false);
    if (!socket.Create() || !socket.StartConnect(peer.port(), window)) {
        state.SkipWithError("no connection");
        return;
    }
    socket.SendRequest("wIBM\n", window, halv::WM_FEED_QUOTE_LINE);
    const long long first = lines;
    long long want = lines;
    for (auto _ : state) {
        want += linesPerRound;
        QElapsedTimer limit;
        limit.start();
        while (lines < want && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (lines < want) {
            state.SkipWithError("lines did not all arrive");
            break;
        }
    }
    // A turn of the loop may take in more than a round: every line counts.
    state.SetItemsProcessed(lines - first);
    socket.Disconnect();
}

// The line socket's own hand-over: one blocking send to the window a line.
inline void LineByLineToWindow(benchmark::State& state, int count)
{
    long long lines = 0;
    halv::WindowHandle window([&](halv::MsgId msg, halv::WParam, halv::LParam lParam) -> halv::LResult {
        if (msg == halv::WM_FEED_QUOTE_LINE) {
            ++lines;
            benchmark::DoNotOptimize(reinterpret_cast<const char*>(lParam)[0]);
        }
        return 0;
    });
    halv::CBrxSock socket;
    LinesToWindow(state, socket, window.hwnd(), count, lines);
}

} // namespace benchloop
