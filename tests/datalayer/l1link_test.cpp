// The level-1 store over a real TCP link to a scripted peer: the key
// exchange, Connect's wait and use count, the exact watch lines, the re-watch
// on "S,SERVER CONNECTED", and the connect-status broadcasts.
#include "datalayer/l1datastore.h"
#include "support/l1relay.h"
#include "l1testlines.h"
#include "support/testenv.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QCoreApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace l1test;

namespace {


std::string SelectionLine()
{
    std::string line = "S,SELECT UPDATE FIELDS";
    for (std::string_view name : L1UpdateFields) {
        line += ',';
        line += name;
    }
    return line + "\n";
}

class L1Link : public ::testing::Test {
protected:
    void SetUp() override { usePort(relay.port()); }
    void usePort(quint16 port)
    {
        halvtest::writeFeedPorts(port, halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    }
    void connectStore()
    {
        ASSERT_EQ(store.Connect(), store.StatusToken());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !relay.clientLines().empty() && relay.clientBytes().find("S,KEY,") != std::string::npos; }, halvtest::kWaitLimitMs));
    }
    // Waits until the peer has seen every line up to a watch of a marker
    // symbol, and returns the lines before it. The marker is unwatched again
    // and its "r" line waited for too.
    std::vector<std::string> linesUntilMarker()
    {
        store.Watch("MARK", marker.hwnd());
        EXPECT_TRUE(QTest::qWaitFor([&] { return relay.clientBytes().find("wMARK\n") != std::string::npos; }, halvtest::kWaitLimitMs));
        std::vector<std::string> lines = relay.clientLines();
        lines.erase(std::find(lines.begin(), lines.end(), "wMARK\n"), lines.end());
        store.Unwatch("MARK", marker.hwnd());
        EXPECT_TRUE(QTest::qWaitFor([&] { return relay.clientBytes().find("rMARK\n") != std::string::npos; }, halvtest::kWaitLimitMs));
        return lines;
    }
    std::vector<Posted> statusPosts(const RecordingWindow& w) const
    {
        return w.of(ConnectStatusMessage());
    }

    L1Relay relay;
    FakeNames names;
    CL1DataStore store;
    RecordingWindow winA, winB, marker;
};

} // namespace

TEST_F(L1Link, ConnectExchangesTheKeyAndAnnouncesTheLink)
{
    store.Socket().SetNameResolver(&names);
    // Connect runs only its own socket: a message posted before it waits.
    postMessage(winA.hwnd(), WM_USER + 1);
    const LParam token = store.Connect();
    EXPECT_TRUE(winA.got.empty());
    EXPECT_NE(token, 0);
    EXPECT_EQ(token, store.StatusToken());
    EXPECT_EQ(uint64_t(token) >> 32, uint64_t(QCoreApplication::applicationPid()));
    EXPECT_EQ(uint32_t(token), currentThreadId());
    EXPECT_EQ(store.UseCount(), 1);
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_EQ(relay.clientLines(), (std::vector<std::string>{"S,SET CLIENT NAME,NYRO DOCS LIB\n",
                                                             "S,SET PROTOCOL,5.2\n", SelectionLine(),
                                                             "S,KEY,H\r\n"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !statusPosts(winA).empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(statusPosts(winA).front().wParam, 1u);
    EXPECT_EQ(statusPosts(winA).front().lParam, token);
    EXPECT_EQ(winA.count(WM_USER + 1), 1);

    // More users share the link; the last one closes it.
    EXPECT_EQ(store.Connect(), token);
    EXPECT_EQ(store.UseCount(), 2);
    store.Release();
    EXPECT_EQ(store.UseCount(), 1);
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    store.Release();
    EXPECT_EQ(store.UseCount(), 0);
    EXPECT_FALSE(store.Socket().IsKeyAccepted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusPosts(winA).size() == 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(statusPosts(winA).back().wParam, 0u);
    EXPECT_EQ(statusPosts(winA).back().lParam, token);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !relay.clientConnected(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(relay.connections(), 1);
}

TEST_F(L1Link, ClientNameAndKeyAnswerAreSent)
{
    RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("KeyAnswer"), QStringLiteral("K"));
    connectStore();
    EXPECT_NE(relay.clientBytes().find("S,KEY,K\r\n"), std::string::npos);
    EXPECT_TRUE(store.Socket().SetClientName("HalvNyro QUOTEBOARD"));
    EXPECT_FALSE(store.Socket().SetClientName("X\r\nS,DISCONNECT"));
    EXPECT_EQ(store.Socket().ClientName(), "HalvNyro QUOTEBOARD");
    const std::vector<std::string> lines = linesUntilMarker();
    EXPECT_EQ(lines.back(), "S,SET CLIENT NAME,HalvNyro QUOTEBOARD\n");
}

TEST_F(L1Link, RefusedConnectionFailsAtOnce)
{
    usePort(halvtest::freePort());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(store.Connect(), 0);
    // The full wait is 24 tries of 250 ms: well inside half of it.
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(store.UseCount(), 0);
    EXPECT_FALSE(store.Socket().IsKeyAccepted());
}

TEST(L1LinkWait, ConnectWaitsAsLongAsItIsSet)
{
    L1Relay silent(0, false);
    halvtest::writeFeedPorts(silent.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    CL1DataStore store;
    store.SetConnectWait(3, 40);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(store.Connect(), 0);
    EXPECT_GE(timer.elapsed(), 110);
    EXPECT_LT(timer.elapsed(), 3000); // not the default 24 x 250 ms
    EXPECT_EQ(store.UseCount(), 0);
}

TEST(L1LinkWait, TriesRunOutAndTheKeyMayStillComeLater)
{
    L1Relay silent(0, false);
    CL1DataStore store;
    RecordingWindow win;
    EXPECT_FALSE(store.Socket().ConnectAndWait(silent.port(), 2, 50));
    EXPECT_FALSE(store.Socket().IsKeyAccepted());
    // Waiting again keeps the link that is on its way.
    EXPECT_FALSE(store.Socket().ConnectAndWait(silent.port(), 1, 20));
    silent.sendToClient("S,KEYOK\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Socket().IsKeyAccepted(); }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.count(ConnectStatusMessage()) == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(win.of(ConnectStatusMessage()).front().wParam, 1u);
    EXPECT_EQ(silent.connections(), 1);
}

TEST_F(L1Link, WatchAndUnwatchSendTheirLinesOnce)
{
    store.Socket().SetNameResolver(&names);
    connectStore();
    relay.clearClientBytes();
    EXPECT_TRUE(store.Watch("IBM", winA.hwnd()));
    EXPECT_TRUE(store.Watch("IBM", winB.hwnd()));
    EXPECT_TRUE(store.Watch("IBM", winA.hwnd()));
    store.Unwatch("IBM", winB.hwnd());
    store.Unwatch("IBM", winA.hwnd()); // both of its entries
    // A regional symbol of a base not stored yet.
    EXPECT_TRUE(store.Watch("MSFT--PSE", winB.hwnd()));
    EXPECT_TRUE(store.Watch("MSFT", winA.hwnd()));
    store.Unwatch("MSFT", winA.hwnd()); // its regional window still watches
    store.Unwatch("GE", winA.hwnd());   // never watched
    EXPECT_FALSE(store.Watch("A,B", winA.hwnd()));
    EXPECT_FALSE(store.Watch("IBM\nS,DISCONNECT", winA.hwnd()));
    store.Unwatch("MSFT--PSE", winB.hwnd());
    EXPECT_EQ(linesUntilMarker(),
              (std::vector<std::string>{"wIBM\n", "rIBM\n", "wMSFT\n", "S,REGON,MSFT\n", "rMSFT\n"}));
    EXPECT_EQ(store.SymbolCount(), 0u);
    EXPECT_EQ(relay.connections(), 1);
}

// A quote still under way after the unwatch stores the symbol again, with no
// window: watching it again must ask the feed, which has stopped sending it.
TEST_F(L1Link, WatchingAgainAfterLateLinesAsksTheFeedAgain)
{
    store.Socket().SetNameResolver(&names);
    connectStore();
    relay.clearClientBytes();
    store.Watch("IBM", winA.hwnd());
    store.Unwatch("IBM", winA.hwnd());
    relay.sendToClient(UpdateLine('Q', "IBM", {{"Bid", "120"}}) + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.SymbolCount() == 1; }, halvtest::kWaitLimitMs));
    store.Watch("IBM", winA.hwnd());
    EXPECT_EQ(linesUntilMarker(), (std::vector<std::string>{"wIBM\n", "rIBM\n", "wIBM\n"}));
}

TEST_F(L1Link, PaintPostsReachTheWatchingWindows)
{
    store.Socket().SetNameResolver(&names);
    connectStore();
    store.Watch("IBM", winA.hwnd());
    store.Watch("IBM--CHX", winB.hwnd());
    const MsgId paint = PaintMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return winA.count(paint) == 1 && winB.count(paint) == 1; }, halvtest::kWaitLimitMs));
    // The base's line reaches the regional symbol's window too: it shows
    // values of the base.
    relay.sendToClient(UpdateLine('Q', "IBM", {{"Bid", "120"}}) + "\n"
                       + "R,IBM,CHX,121.25,300,09:30:01,121.5,200,09:30:02,12,2,8,\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return winA.count(paint) == 2 && winB.count(paint) == 3; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(winA.of(paint).back().wParam, 1u);
    EXPECT_EQ(uint32_t(winA.of(paint).back().lParam), CSymbolRec::HashSymbol("IBM"));
    EXPECT_EQ(uint32_t(winB.of(paint).back().lParam), CSymbolRec::HashSymbol("IBM--CHX"));
}

TEST_F(L1Link, ServerConnectedRewatchesWhatWindowsHold)
{
    store.Socket().SetNameResolver(&names);
    connectStore();
    store.Watch("IBM", winA.hwnd());
    store.Watch("MSFT", winA.hwnd());
    store.Watch("IBM--CHX", winB.hwnd());
    // A line after its unwatch leaves a record that no window holds.
    store.Watch("DELL", winA.hwnd());
    store.Unwatch("DELL", winA.hwnd());
    relay.sendToClient(UpdateLine('Q', "DELL", {{"Bid", "20"}}) + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.SymbolCount() == 3; }, halvtest::kWaitLimitMs));
    linesUntilMarker();
    relay.clearClientBytes();
    relay.sendToClient("S,SERVER CONNECTED\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.clientLines().size() >= 3; }, halvtest::kWaitLimitMs));
    std::vector<std::string> lines = linesUntilMarker();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "S,REQUEST STATS\r\n");
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "wIBM\n");
    EXPECT_EQ(lines[2], "wMSFT\n");
    // Dropped rather than streamed to nobody.
    EXPECT_EQ(store.SymbolCount(), 2u);
    sQuoteRec dell;
    EXPECT_FALSE(store.GetQuote("DELL", dell));
}

TEST_F(L1Link, WatchesOfABatchGoOutTogetherAtItsEnd)
{
    // A batch begun before the link: the key exchange still goes at once.
    store.Socket().BeginBatch();
    ASSERT_TRUE(store.Watch("IBM", winA.hwnd()));
    ASSERT_TRUE(store.Socket().IsKeyAccepted());
    std::string expected = "wIBM\n";
    for (int i = 0; i < 5000; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        ASSERT_TRUE(store.Watch(symbol, winA.hwnd()));
        expected += "w" + symbol + "\n";
    }
    // Nested batches end with the outermost; till then nothing is handed over.
    store.Socket().BeginBatch();
    store.Socket().EndBatch();
    EXPECT_EQ(store.Socket().bytesToWrite(), 0);
    EXPECT_EQ(relay.clientBytes().find("wIBM"), std::string::npos);
    store.Socket().EndBatch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.clientBytes().find("wS4999\n") != std::string::npos; }, halvtest::kWaitLimitMs));
    const std::string bytes = relay.clientBytes();
    ASSERT_NE(bytes.find("S,KEY,"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.find("wIBM\n")), expected);
    // Out of a batch, a watch goes at once again.
    store.Watch("MSFT", winA.hwnd());
    EXPECT_TRUE(QTest::qWaitFor([&] { return relay.clientBytes().find("wMSFT\n") != std::string::npos; }, halvtest::kWaitLimitMs));
}

TEST_F(L1Link, LostLinkIsAnnouncedAndTheNextWatchReconnects)
{
    connectStore();
    store.Watch("IBM", winA.hwnd());
    relay.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.Socket().IsKeyAccepted(); }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto posts = statusPosts(winA);
            return !posts.empty() && posts.back().wParam == 0;
        },
        halvtest::kWaitLimitMs));
    EXPECT_EQ(statusPosts(winA).back().lParam, store.StatusToken());
    relay.clearClientBytes();
    EXPECT_TRUE(store.Watch("MSFT", winA.hwnd()));
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_EQ(relay.connections(), 2);
    const std::vector<std::string> lines = linesUntilMarker();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "S,SET CLIENT NAME,NYRO DOCS LIB\n");
    EXPECT_EQ(lines.back(), "wMSFT\n");
}
