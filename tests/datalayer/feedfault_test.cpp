// The data layer's two links against a feed at fault, over real TCP: one
// that takes the key exchange and then never reads, and one that sends a
// line of 10 MB with no end. Either way the link is dropped within a bound,
// the store's lost-link state says so, and the test's own thread never
// blocks (it runs its event loop throughout).
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"
#include "support/casename.h"
#include "support/floodpeer.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace halv;

namespace {

constexpr std::chrono::milliseconds kStall(1000);
constexpr int kSymbols = 50000; // some 450 KB of watches: more than a peer's kernel takes unread
const Hwnd kWindow{0x1001};

struct FaultCase {
    const char* name;
    bool level2;
    bool hung; // never reads; otherwise it sends a line of 10 MB with no end
};

struct DataLayerFeedFault : ::testing::TestWithParam<FaultCase> {};

halvtest::FloodPeer::Options PeerFor(const FaultCase& c)
{
    halvtest::FloodPeer::Options options{.greeting = c.level2 ? "O\n" : "S,KEYOK\n", .reads = !c.hung};
    if (!c.hung) {
        options.count = 1;
        options.line = [](long) { return std::string(10 << 20, 'Q'); };
    }
    return options;
}

// Waits for the lost state; the time it took, or -1.
qint64 WaitLost(FeedLinkState& state)
{
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return state.state() == FeedLinkState::State::Lost; }, 15000))
        return -1;
    return clock.elapsed();
}

} // namespace

TEST_P(DataLayerFeedFault, TheLinkIsDroppedAndSaidLost)
{
    const FaultCase& c = GetParam();
    halvtest::FloodPeer peer(PeerFor(c));
    const quint16 none = halvtest::freePort();
    if (c.level2) {
        halvtest::writeFeedPorts(none, peer.port(), none, none);
        CL2DataStore store;
        store.GetSocket().SetStallAfter(kStall);
        ASSERT_NE(store.Connect(), 0);
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.hung)
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow, false));
        const qint64 took = WaitLost(store.LinkState());
        ASSERT_GE(took, 0);
        EXPECT_LT(took, kStall.count() + 5000);
        EXPECT_EQ(store.GetSocket().IsStalled(), c.hung);
        EXPECT_FALSE(store.GetSocket().IsConnected());
        EXPECT_EQ(store.GetSocket().Send("wIBM\r\n"), -1);
    } else {
        halvtest::writeFeedPorts(peer.port(), none, none, none);
        CL1DataStore store;
        store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        store.Socket().SetStallAfter(kStall);
        ASSERT_EQ(store.Connect(), store.StatusToken());
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.hung) {
            store.Socket().BeginBatch();
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow));
            store.Socket().EndBatch();
        }
        const qint64 took = WaitLost(store.LinkState());
        ASSERT_GE(took, 0);
        EXPECT_LT(took, kStall.count() + 5000);
        EXPECT_EQ(store.Socket().IsStalled(), c.hung);
        EXPECT_EQ(store.Socket().OverlongLineCount(), c.hung ? 0u : 1u);
        EXPECT_FALSE(store.Socket().IsKeyAccepted());
    }
}

INSTANTIATE_TEST_SUITE_P(DataLayerFeedFault, DataLayerFeedFault,
                         ::testing::Values(FaultCase{"Level1PeerNeverReads", false, true},
                                           FaultCase{"Level1LineOfTenMegabytes", false, false},
                                           FaultCase{"Level2PeerNeverReads", true, true},
                                           FaultCase{"Level2LineOfTenMegabytes", true, false}),
                         halvtest::CaseName());
