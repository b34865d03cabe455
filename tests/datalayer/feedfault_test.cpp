// The data layer's two links against a feed at fault, over real TCP: one
// that takes the key exchange and then never reads, one that sends a line
// of 10 MB with no end or one a byte too long, one that tells the time and
// then goes silent, and one that tells the time, sends half a line and
// hangs. Either way the link is dropped within a bound, the store's
// lost-link state says so, and the test's own thread never blocks (it runs
// its event loop throughout). Feeds that keep the pace of their time lines,
// every second as nyrolink does also while its clock stands or every 30 s
// as a quiet market's feed may, keep their links.
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"
#include "feedwire/suiteconstants.h"
#include "support/casename.h"
#include "support/floodpeer.h"
#include "support/l1relay.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

using namespace halv;

namespace {

constexpr std::chrono::milliseconds kStall(1000);
// Short for the tests: the feeds tell the time every second.
constexpr std::chrono::milliseconds kIdle(2500);
constexpr int kSymbols = 50000; // some 450 KB of watches: more than a peer's kernel takes unread
const Hwnd kWindow{0x1001};

enum class Fault {
    NeverReads,    // takes the key exchange, then reads nothing
    LongLine,      // a line of 10 MB with no end
    OneByteLonger, // a line one byte longer than the level-1 buffer keeps, with its end
    Silent,        // takes the key exchange, reads, and sends nothing more
    HalfLineHangs, // half a line after the key exchange, then nothing
};

struct FaultCase {
    const char* name;
    bool level2;
    Fault fault;
};

struct DataLayerFeedFault : ::testing::TestWithParam<FaultCase> {};

halvtest::FloodPeer::Options PeerFor(const FaultCase& c)
{
    halvtest::FloodPeer::Options options{.greeting = c.level2 ? "O\n" : "S,KEYOK\n",
                                         .reads = c.fault != Fault::NeverReads};
    if (c.fault == Fault::LongLine) {
        options.count = 1;
        options.line = [](long) { return std::string(10 << 20, 'Q'); };
    }
    if (c.fault == Fault::OneByteLonger) {
        options.count = 1;
        options.line = [](long) { return std::string(kMaxFeedLineBytes + 1, 'Q') + "\n"; };
    }
    // A feed that hangs has shown its pace first (two time lines): one that
    // told the time once or never is not held to any limit.
    if (c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs)
        options.greeting += "T,20240105 16:30:00\nT,20240105 16:30:00\n";
    if (c.fault == Fault::HalfLineHangs)
        options.greeting += c.level2 ? "2,IBM,NSDQ,121.5" : "Q,IBM,121.5";
    return options;
}

// Waits for the lost state; the time it took, or -1.
qint64 WaitLost(FeedLinkState& state)
{
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return state.state() == FeedLinkState::State::Lost; }, halvtest::kWaitLimitMs))
        return -1;
    return clock.elapsed();
}

// The bound a link is dropped within, from the moment it is live.
qint64 BoundFor(const FaultCase& c)
{
    return (c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs ? kIdle : kStall).count() + 5000;
}

} // namespace

TEST_P(DataLayerFeedFault, TheLinkIsDroppedAndSaidLost)
{
    const FaultCase& c = GetParam();
    const bool idles = c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs;
    halvtest::FloodPeer peer(PeerFor(c));
    const quint16 none = halvtest::freePort();
    if (c.level2) {
        halvtest::writeFeedPorts(none, peer.port(), none, none);
        CL2DataStore store;
        EXPECT_EQ(store.GetSocket().IdleLimit(), std::chrono::milliseconds(kReceiveIdleMs));
        store.GetSocket().SetStallAfter(kStall);
        if (idles)
            store.GetSocket().SetIdleLimit(kIdle);
        ASSERT_NE(store.Connect(), 0);
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.fault == Fault::NeverReads) {
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow, false));
        }
        const qint64 took = WaitLost(store.LinkState());
        ASSERT_GE(took, 0);
        EXPECT_LT(took, BoundFor(c));
        EXPECT_EQ(store.GetSocket().IsStalled(), c.fault == Fault::NeverReads);
        EXPECT_FALSE(store.GetSocket().IsConnected());
        EXPECT_EQ(store.GetSocket().Send("wIBM\r\n"), -1);
    } else {
        halvtest::writeFeedPorts(peer.port(), none, none, none);
        CL1DataStore store;
        store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        EXPECT_EQ(store.Socket().IdleLimit(), std::chrono::milliseconds(kReceiveIdleMs));
        store.Socket().SetStallAfter(kStall);
        if (idles)
            store.Socket().SetIdleLimit(kIdle);
        ASSERT_EQ(store.Connect(), store.StatusToken());
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.fault == Fault::NeverReads) {
            store.Socket().BeginBatch();
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow));
            store.Socket().EndBatch();
        }
        const qint64 took = WaitLost(store.LinkState());
        ASSERT_GE(took, 0);
        EXPECT_LT(took, BoundFor(c));
        EXPECT_EQ(store.Socket().IsStalled(), c.fault == Fault::NeverReads);
        const bool overlong = c.fault == Fault::LongLine || c.fault == Fault::OneByteLonger;
        EXPECT_EQ(store.Socket().OverlongLineCount(), overlong ? 1u : 0u);
        EXPECT_FALSE(store.Socket().IsKeyAccepted());
    }
}

INSTANTIATE_TEST_SUITE_P(DataLayerFeedFault, DataLayerFeedFault,
                         ::testing::Values(FaultCase{"Level1PeerNeverReads", false, Fault::NeverReads},
                                           FaultCase{"Level1LineOfTenMegabytes", false, Fault::LongLine},
                                           FaultCase{"Level1LineOneByteTooLong", false, Fault::OneByteLonger},
                                           FaultCase{"Level1PeerGoesSilent", false, Fault::Silent},
                                           FaultCase{"Level1HalfALineThenNothing", false, Fault::HalfLineHangs},
                                           FaultCase{"Level2PeerNeverReads", true, Fault::NeverReads},
                                           FaultCase{"Level2LineOfTenMegabytes", true, Fault::LongLine},
                                           FaultCase{"Level2PeerGoesSilent", true, Fault::Silent},
                                           FaultCase{"Level2HalfALineThenNothing", true, Fault::HalfLineHangs}),
                         halvtest::CaseName());

// Feeds that send nothing but their time line once a second: nyrolink with
// its clock standing (--manual-clock, no steps), and a peer that sends only
// time lines. Both links stay up well past the idle limit.
struct KeptCase {
    const char* name;
    bool nyrolink; // else a peer that sends only time lines
};

struct DataLayerFeedKept : ::testing::TestWithParam<KeptCase> {};

TEST_P(DataLayerFeedKept, TimeLinesKeepBothLinks)
{
    const KeptCase& c = GetParam();
    std::unique_ptr<halvtest::TestFeed> feed;
    std::unique_ptr<halvtest::FloodPeer> level1, level2;
    if (c.nyrolink) {
        feed = std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process,
                                                    QStringList{"--manual-clock", "--news-interval", "0"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    } else {
        const auto timeLines = [](const char* greeting) {
            return halvtest::FloodPeer::Options{.greeting = greeting,
                                                .count = 1000,
                                                .perSecond = 1,
                                                .line = [](long) { return std::string("T,20240105 16:30:00\n"); }};
        };
        level1 = std::make_unique<halvtest::FloodPeer>(timeLines("S,KEYOK\n"));
        level2 = std::make_unique<halvtest::FloodPeer>(timeLines("C\n"));
        const quint16 none = halvtest::freePort();
        halvtest::writeFeedPorts(level1->port(), level2->port(), none, none);
    }
    CL1DataStore store;
    store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
    store.Socket().SetIdleLimit(kIdle);
    CL2DataStore depth;
    depth.GetSocket().SetIdleLimit(kIdle);
    ASSERT_EQ(store.Connect(), store.StatusToken());
    ASSERT_NE(depth.Connect(), 0);
    // Until the links have outlived the limit twice, or one is lost.
    const std::uint64_t from = store.Socket().LineCount();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.LinkState().IsDown() || depth.LinkState().IsDown() || clock.elapsed() >= 2 * kIdle.count(); },
        int(kIdle.count()) * 4));
    EXPECT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
    EXPECT_EQ(depth.LinkState().state(), FeedLinkState::State::Live);
    // The time lines came meanwhile, one a second.
    EXPECT_GE(store.Socket().LineCount(), from + std::uint64_t(2 * kIdle.count() / 1000 - 1));
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_TRUE(depth.GetSocket().IsConnected());
}

INSTANTIATE_TEST_SUITE_P(DataLayerFeedKept, DataLayerFeedKept,
                         ::testing::Values(KeptCase{"NyrolinkWithItsClockStanding", true},
                                           KeptCase{"APeerThatSendsOnlyTimeLines", false}),
                         halvtest::CaseName());

// A feed that sends only what a level-1 feed must (the key prompt and its
// answer, the account line, the server list, "S,SERVER CONNECTED", and the
// summary, update and fundamental lines of a watched symbol) and never tells
// the time, or tells it once, keeps both links of the data layer through
// 45 s of quiet, under the real idle limit, as does a level-2 feed that
// sends its book once. One that told the time twice at once and then hangs
// is lost in about the limit.
TEST(DataLayerQuietFeed, OneThatToldTheTimeOnceOrNeverIsKeptOneThatShowedItsPaceAndHangsIsLost)
{
    constexpr qint64 kQuietMs = 45000;
    const std::string quotes = "P,IBM,121.50,121.40,121.60,100,200\nQ,IBM,121.55,121.45,121.60,100,300\n"
                               "Q,IBM,121.60,121.50,121.70,100,400\nF,IBM,,,,,,,,,,,,,,,INTL BUSINESS MACHINES\n";
    const std::string greeting = "S,CUST,real_time,127.0.0.1,60002,halvtest,4.9,0,0,\n"
                                 "S,IP,127.0.0.1 60001,,,,,,,,,,,\nS,SERVER CONNECTED\n";
    L1Relay quiet, once, told;
    halvtest::FloodPeer book({.greeting = "O\n2,IBM,NSDQ,121.5,121.6,100,200,09:30:00.000000,2024-01-05,52,"
                                          "09:30:00.000000,T,T\n"});
    const quint16 none = halvtest::freePort();
    struct Link {
        L1Relay& relay;
        int timeLines;
        std::unique_ptr<CL1DataStore> store = std::make_unique<CL1DataStore>();
    };
    Link links[] = {{quiet, 0}, {once, 1}, {told, 2}};
    for (Link& link : links) {
        halvtest::writeFeedPorts(link.relay.port(), book.port(), none, none);
        link.store->SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        EXPECT_EQ(link.store->Socket().IdleLimit(), std::chrono::milliseconds(kReceiveIdleMs));
        ASSERT_EQ(link.store->Connect(), link.store->StatusToken());
        ASSERT_TRUE(link.store->Watch("IBM", kWindow));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.relay.clientBytes().find("wIBM") != std::string::npos; }, halvtest::kWaitLimitMs));
        std::string timeLines;
        for (int i = 0; i < link.timeLines; ++i)
            timeLines += "T,20240105 16:30:00\n";
        link.relay.sendToClient(greeting + timeLines + quotes);
    }
    CL2DataStore depth;
    ASSERT_NE(depth.Connect(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(std::begin(links), std::end(links), [](const Link& link) {
                return link.store->Socket().LineCount() >= std::uint64_t(9 + link.timeLines);
            });
        },
        halvtest::kWaitLimitMs));
    EXPECT_FALSE(links[0].store->Socket().IsTimeTold());
    EXPECT_TRUE(links[1].store->Socket().IsTimeTold());
    EXPECT_EQ(links[1].store->Socket().SilenceLimit(), std::chrono::milliseconds(0));
    EXPECT_EQ(links[2].store->Socket().SilenceLimit(), std::chrono::milliseconds(kReceiveIdleMs));

    // Quiet from here on. Until 45 s have passed or a link that must stay is lost.
    QElapsedTimer clock;
    clock.start();
    qint64 toldLostAt = -1;
    const auto live = [](FeedLinkState& state) { return state.state() == FeedLinkState::State::Live; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (toldLostAt < 0 && links[2].store->LinkState().state() == FeedLinkState::State::Lost)
                toldLostAt = clock.elapsed();
            return !live(links[0].store->LinkState()) || !live(links[1].store->LinkState()) || !live(depth.LinkState())
                || clock.elapsed() >= kQuietMs;
        },
        int(kQuietMs) + 15000));
    EXPECT_GE(clock.elapsed(), kQuietMs);
    for (int i : {0, 1}) {
        EXPECT_EQ(links[i].store->LinkState().state(), FeedLinkState::State::Live);
        EXPECT_TRUE(links[i].store->Socket().IsKeyAccepted());
    }
    EXPECT_EQ(depth.LinkState().state(), FeedLinkState::State::Live);
    EXPECT_TRUE(depth.GetSocket().IsConnected());
    EXPECT_EQ(quiet.connections(), 1);
    EXPECT_EQ(once.connections(), 1);
    // Lost through the one lost-link state, in about the limit.
    EXPECT_GE(toldLostAt, kReceiveIdleMs - 1000);
    EXPECT_LT(toldLostAt, kReceiveIdleMs + 10000);
    EXPECT_FALSE(links[2].store->Socket().IsKeyAccepted());
}

// Under the real limits, all at once: a stand-in that sends nothing but a
// time line every 30 s (a quiet market) keeps both links through 90 s and
// its third time line; one that tells the time every second and then hangs
// loses each link in about kReceiveIdleMs after its last line.
TEST(DataLayerFeedPace, ThirtySecondsIsKeptOneSecondThenAHangIsLost)
{
    constexpr long kSlowMs = 30000;
    constexpr long kSlowLines = 3;
    constexpr long kBusyLines = 5;
    const auto timeLines = [](const char* greeting, long everyMs, long count) {
        return std::make_unique<halvtest::FloodPeer>(halvtest::FloodPeer::Options{
            .greeting = greeting, .count = count, .everyMs = everyMs, .line = [](long) {
                return std::string("T,20240105 16:30:00\n");
            }});
    };
    struct Pair {
        std::unique_ptr<halvtest::FloodPeer> level1, level2;
        CL1DataStore store;
        CL2DataStore depth;
        qint64 lastLineAt[2] = {-1, -1}; // level 1, level 2: when the peer wrote its last line
        qint64 lostAt[2] = {-1, -1};
    };
    Pair slow, busy;
    slow.level1 = timeLines("S,KEYOK\n", kSlowMs, kSlowLines);
    slow.level2 = timeLines("C\n", kSlowMs, kSlowLines);
    busy.level1 = timeLines("S,KEYOK\n", 1000, kBusyLines);
    busy.level2 = timeLines("C\n", 1000, kBusyLines);
    const quint16 none = halvtest::freePort();
    for (Pair* pair : {&slow, &busy}) {
        halvtest::writeFeedPorts(pair->level1->port(), pair->level2->port(), none, none);
        pair->store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        ASSERT_EQ(pair->store.Connect(), pair->store.StatusToken());
        ASSERT_NE(pair->depth.Connect(), 0);
    }
    QElapsedTimer clock;
    clock.start();
    const auto look = [&] {
        for (Pair* pair : {&slow, &busy}) {
            const halvtest::FloodPeer* peers[2] = {pair->level1.get(), pair->level2.get()};
            FeedLinkState* states[2] = {&pair->store.LinkState(), &pair->depth.LinkState()};
            for (int i = 0; i < 2; ++i) {
                if (pair->lastLineAt[i] < 0 && peers[i]->done())
                    pair->lastLineAt[i] = clock.elapsed();
                if (pair->lostAt[i] < 0 && states[i]->IsDown())
                    pair->lostAt[i] = clock.elapsed();
            }
        }
    };
    // Until the slow feed's last line has come and 2 s more, or it is lost.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            const bool slowDone = slow.lastLineAt[0] >= 0 && slow.lastLineAt[1] >= 0
                && clock.elapsed() >= std::max(slow.lastLineAt[0], slow.lastLineAt[1]) + 2000;
            return slow.lostAt[0] >= 0 || slow.lostAt[1] >= 0 || (slowDone && busy.lostAt[0] >= 0 && busy.lostAt[1] >= 0);
        },
        int(kSlowMs * kSlowLines) + 20000));
    EXPECT_GE(clock.elapsed(), kSlowMs * kSlowLines);
    EXPECT_EQ(slow.store.LinkState().state(), FeedLinkState::State::Live);
    EXPECT_EQ(slow.depth.LinkState().state(), FeedLinkState::State::Live);
    EXPECT_TRUE(slow.store.Socket().IsKeyAccepted());
    EXPECT_TRUE(slow.depth.GetSocket().IsConnected());
    // Held to three of its gaps (each some 30 s, as it reached the client).
    EXPECT_GE(slow.store.Socket().SilenceLimit(), std::chrono::milliseconds(3 * (kSlowMs - 1000)));
    EXPECT_GE(slow.depth.GetSocket().SilenceLimit(), std::chrono::milliseconds(3 * (kSlowMs - 1000)));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "level 1" : "level 2");
        ASSERT_GE(busy.lastLineAt[i], 0);
        ASSERT_GE(busy.lostAt[i], 0);
        EXPECT_GE(busy.lostAt[i] - busy.lastLineAt[i], kReceiveIdleMs - 1000);
        EXPECT_LT(busy.lostAt[i] - busy.lastLineAt[i], kReceiveIdleMs + 10000);
    }
}
