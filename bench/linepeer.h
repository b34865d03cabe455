#pragma once

// Lines from a loopback peer through a line socket to a window on this (the
// user interface) thread: each iteration the peer writes the same bytes and
// this thread turns its event loop until the window has counted them.

#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace benchloop {

// count default-layout Q lines of IBM.
inline std::string QuoteLines(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "Q,IBM," + std::to_string(i % 97) + ",121.5" + std::to_string(i % 10)
               + ",0.22,6200000,17,121.49,121.51,300,500,121.80,120.90,121.00,NYSE,ttt,09:30:01,\r\n";
    return out;
}

// lines is the window's count; each iteration adds linesPerRound to it.
template <class Socket>
void LinesToWindow(benchmark::State& state, Socket& socket, halv::Hwnd window, const std::string& bytes,
                   long long linesPerRound, const long long& lines)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    socket.SetAcknowledge(false);
    if (!socket.Create() || !socket.StartConnect(ntohs(a.sin_port), window)) {
        state.SkipWithError("no connection");
        return;
    }
    const int peer = ::accept(listener, nullptr, nullptr);
    socket.SendRequest("wIBM\n", window, halv::WM_FEED_QUOTE_LINE);
    for (auto _ : state) {
        const long long want = lines + linesPerRound;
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
    state.SetItemsProcessed(state.iterations() * linesPerRound);
    socket.Disconnect();
    ::close(peer);
    ::close(listener);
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
    LinesToWindow(state, socket, window.hwnd(), QuoteLines(count), count, lines);
}

} // namespace benchloop
