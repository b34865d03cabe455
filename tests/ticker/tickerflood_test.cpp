// The ticker's link under load: a peer that floods quote lines while the
// ticker writes on the same link (its requests from the window's thread, its
// acknowledgements from the reader), a peer that stops in the middle of a
// line, and a peer that takes in nothing of what the ticker sends.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickersock.h"
#include "platform/windowhandle.h"
#include "support/floodpeer.h"
#include "support/takemessages.h"
#include "tickerhost.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

using namespace halv;
using namespace halv::ticker;
using namespace tickertest;

namespace {

std::string numbered(long i)
{
    char text[96];
    std::snprintf(text, sizeof text, "Q,S%09ld,,121.5,0.25,,,1000,0123456789abcdefghij\n", i);
    return text;
}

// A window that checks the lines it is handed against the flood's order,
// and sends a request back on the link every so many of them.
struct CheckingWindow {
    explicit CheckingWindow(CTickerSock& socket, int sendEvery) : m_socket(socket), m_sendEvery(sendEvery)
    {
        handle.setProcedure([this](MsgId msg, WParam, LParam lParam) -> LResult {
            if (msg == ticker::WM_FEED_CONNECTED)
                connected = true;
            else if (msg == WM_FEED_SOCKET_LOST)
                lost = true;
            else if (msg == WM_TICKER_LINES_WAITING)
                Took(m_socket.TakeLines([this](MsgId message, const char* line) {
                    if (message == WM_FEED_QUOTE_LINE)
                        Take(line);
                }));
            return 0;
        });
    }
    void Take(const char* line)
    {
        std::string expected = numbered(lines);
        expected.pop_back();
        outOfOrder += expected != line;
        ++lines;
        if (m_sendEvery > 0 && lines % m_sendEvery == 0)
            m_socket.SendRequest("wIBM\n", handle.hwnd(), WM_FEED_QUOTE_LINE);
    }
    void Took(int count)
    {
        if (firstTake < 0)
            firstTake = count;
    }
    WindowHandle handle;
    long firstTake = -1; // lines of the first wake
    long lines = 0;
    long outOfOrder = 0;
    bool connected = false;
    bool lost = false;

private:
    CTickerSock& m_socket;
    int m_sendEvery;
};

class TickerLinkFlood : public testing::TestWithParam<int> {};

TEST_P(TickerLinkFlood, EveryLineIsHandedOverInOrderWhileTheLinkWrites)
{
    constexpr long kLines = 200000;
    // The flood starts once the ticker has named itself and asked: from
    // then on its lines go to the window.
    halvtest::FloodPeer peer({.afterLines = 2, .count = kLines, .line = numbered});
    CTickerSock socket;
    CheckingWindow window(socket, GetParam());
    ASSERT_TRUE(socket.CreateSocket());
    ASSERT_TRUE(socket.StartConnect(peer.port(), window.handle.hwnd()));
    // The flood's lines count as quote lines from the start.
    socket.SendRequest("S,KEY,H\n", window.handle.hwnd(), WM_FEED_QUOTE_LINE);
    EXPECT_TRUE(TakeMessagesUntil([&] { return window.lines == kLines; }, 60000))
        << window.lines << " of " << kLines << ", " << peer.clientReceiveQueue() << " bytes waiting";
    EXPECT_EQ(window.outOfOrder, 0);
    EXPECT_EQ(peer.clientReceiveQueue(), 0);
    // An acknowledgement for every 99 quote lines, and the window's requests.
    const size_t requests = GetParam() > 0 ? size_t(kLines / GetParam()) : 0;
    const size_t acks = size_t(kLines / CBrxSock::kLinesPerAck);
    EXPECT_TRUE(TakeMessagesUntil(
        [&] {
            const std::string got = peer.received();
            return size_t(std::count(got.begin(), got.end(), '\n')) >= requests + acks + 2;
        },
        30000));
    EXPECT_FALSE(window.lost);
    socket.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(SendEvery, TickerLinkFlood, testing::Values(0, 1, 13));

// A flood of some 6 MB, six times what the socket's queue may hold, to a
// window whose thread takes nothing for a while.
class TickerLinkBehind : public testing::Test {
protected:
    static constexpr long kLines = 100000;
    void SetUp() override
    {
        ASSERT_TRUE(socket.CreateSocket());
        ASSERT_TRUE(socket.StartConnect(peer.port(), window.handle.hwnd()));
        socket.SendRequest("S,KEY,H\n", window.handle.hwnd(), WM_FEED_QUOTE_LINE);
    }
    // Without turning the window's loop: until the next line would pass the bound.
    bool QueueFull()
    {
        QElapsedTimer waited;
        waited.start();
        while (socket.WaitingBytes() + size_t(lineBytes) <= CTickerSock::kMaxWaitingBytes && waited.elapsed() < 30000)
            std::this_thread::yield();
        return socket.WaitingBytes() + size_t(lineBytes) > CTickerSock::kMaxWaitingBytes;
    }

    const long lineBytes = long(numbered(0).size()) - 1;
    halvtest::FloodPeer peer{{.afterLines = 2, .count = kLines, .line = numbered}};
    CTickerSock socket;
    CheckingWindow window{socket, 0};
};

TEST_F(TickerLinkBehind, AWindowThatFallsBehindHoldsTheReaderAtTheQueuesBound)
{
    // The reader waits at the bound; the rest stays with the kernel and the peer.
    ASSERT_TRUE(QueueFull());
    EXPECT_LE(socket.WaitingBytes(), CTickerSock::kMaxWaitingBytes);
    EXPECT_GT(peer.clientReceiveQueue(), 0);
    // Once the window takes its lines the reader goes on: every line, in order.
    EXPECT_TRUE(TakeMessagesUntil([&] { return window.lines == kLines; }, 60000))
        << window.lines << " of " << kLines;
    EXPECT_EQ(window.outOfOrder, 0);
    EXPECT_EQ(socket.WaitingBytes(), 0u);
    // The first wake took the whole queue, not one line.
    EXPECT_GT(window.firstTake * lineBytes, long(CTickerSock::kMaxWaitingBytes / 2));
    socket.Disconnect();
}

TEST_F(TickerLinkBehind, ClosingWhileTheReaderWaitsForRoomEndsItAtOnce)
{
    ASSERT_TRUE(QueueFull());
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(socket.Disconnect());
    EXPECT_LT(closing.elapsed(), 5000);
}

TEST(TickerLinkPeers, APeerClosingInTheMiddleOfALineEndsTheLinkWithAWord)
{
    halvtest::FloodPeer peer({.afterLines = 2, .closeMidLine = true, .count = 1000, .line = numbered});
    CTickerSock socket;
    CheckingWindow window(socket, 0);
    ASSERT_TRUE(socket.CreateSocket());
    ASSERT_TRUE(socket.StartConnect(peer.port(), window.handle.hwnd()));
    socket.SendRequest("S,KEY,H\n", window.handle.hwnd(), WM_FEED_QUOTE_LINE);
    EXPECT_TRUE(TakeMessagesUntil([&] { return window.lost; }, 30000));
    EXPECT_EQ(window.lines, 1000);
    EXPECT_EQ(window.outOfOrder, 0);
    socket.Disconnect();
}

// A peer that accepts and never reads: no request waits for it, what waits
// for it stays bounded, and the link is dropped and its end told. Either all
// at once (one list's watches) or request by request until the bound.
struct NeverReadCase {
    const char* name;
    bool oneRequest;
};

class TickerLinkNeverRead : public testing::TestWithParam<NeverReadCase> {};

TEST_P(TickerLinkNeverRead, SendsReturnTheBacklogStaysBoundedAndTheStallIsTold)
{
    constexpr int kWatches = 100000;
    halvtest::FloodPeer peer({.reads = false});
    CTickerSock socket;
    socket.SetStallAfter(std::chrono::milliseconds(500));
    CheckingWindow window(socket, 0);
    ASSERT_TRUE(socket.CreateSocket());
    ASSERT_TRUE(socket.StartConnect(peer.port(), window.handle.hwnd()));
    ASSERT_TRUE(TakeMessagesUntil([&] { return window.connected; }, 30000));

    const auto watch = [](int i) {
        char text[24];
        std::snprintf(text, sizeof text, "wS%07d\n", i);
        return std::string(text);
    };
    std::size_t largest = 0;
    if (GetParam().oneRequest) {
        std::string request;
        for (int i = 0; i < kWatches; ++i)
            request += watch(i);
        EXPECT_TRUE(socket.SendRequest(request, window.handle.hwnd(), WM_FEED_QUOTE_LINE));
        largest = request.size();
    } else {
        // Ten times the watches, so the backlog meets its bound.
        int refused = -1;
        for (int i = 0; i < 10 * kWatches && refused < 0; ++i)
            if (!socket.SendRequest(watch(i), window.handle.hwnd(), WM_FEED_QUOTE_LINE))
                refused = i;
        EXPECT_GT(refused, 0);
        EXPECT_TRUE(socket.Stalled());
    }
    EXPECT_LE(socket.UnsentBytes(), std::max(kMaxUnsentBytes, largest));

    EXPECT_TRUE(TakeMessagesUntil([&] { return window.lost; }, 30000));
    EXPECT_TRUE(socket.Stalled());
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(socket.SendRequest(watch(0), window.handle.hwnd(), WM_FEED_QUOTE_LINE));
    EXPECT_TRUE(socket.Disconnect());
    EXPECT_EQ(socket.UnsentBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sends, TickerLinkNeverRead,
                         testing::Values(NeverReadCase{"OneListOfWatches", true},
                                         NeverReadCase{"WatchByWatch", false}),
                         [](const testing::TestParamInfo<NeverReadCase>& info) { return info.param.name; });

} // namespace
