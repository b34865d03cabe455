// The data layer's two links against a feed at fault, over real TCP: one
// that takes the key exchange and then never reads, one that sends a line
// of 10 MB with no end or one a byte too long: the link is dropped within a
// bound, the store's lost-link state says so, and the test's own thread
// never blocks (it runs its event loop throughout). One that tells the time
// and then goes silent, and one that tells the time, sends half a line and
// hangs, answer no question: the link is kept and shown unanswered. Feeds
// that tell the time every second, as nyrolink does also while its clock
// stands, keep their links live.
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
// Short for the tests: the feeds that tell the time do it every second.
const FeedSilence::Times kQuick{std::chrono::milliseconds(1500), std::chrono::milliseconds(3000),
                                std::chrono::milliseconds(500)};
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
    // A feed that hangs has told the time first, and a level-2 one has
    // shown a maker, whose name the link asks.
    if (c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs)
        options.greeting += "T,20240105 16:30:00\nT,20240105 16:30:00\n";
    if (c.level2 && (c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs))
        options.greeting += "2,XYZ,NSDQ,121.5,121.6,100,200,09:30:00.000000,2024-01-05,52,09:30:00.000000,T,T\n";
    if (c.fault == Fault::HalfLineHangs)
        options.greeting += c.level2 ? "2,IBM,NSDQ,121.5" : "Q,IBM,121.5";
    return options;
}

// Waits for the state (lost, or unanswered for a silent feed); the time it
// took, or -1. A silent feed's link must not be lost meanwhile.
qint64 WaitFor(FeedLinkState& state, FeedLinkState::State wanted)
{
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return state.state() == wanted || state.IsDown(); }, halvtest::kWaitLimitMs)
        || state.state() != wanted)
        return -1;
    return clock.elapsed();
}

// The bound a link is dropped (or shown unanswered) within, from the moment
// it is live.
qint64 BoundFor(const FaultCase& c)
{
    return (c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs ? kQuick.unansweredAfter : kStall).count() + 5000;
}

} // namespace

TEST_P(DataLayerFeedFault, TheLinkIsDroppedAndSaidLostOrKeptAndSaidUnanswered)
{
    const FaultCase& c = GetParam();
    const bool idles = c.fault == Fault::Silent || c.fault == Fault::HalfLineHangs;
    const FeedLinkState::State wanted = idles ? FeedLinkState::State::Unanswered : FeedLinkState::State::Lost;
    halvtest::FloodPeer peer(PeerFor(c));
    const quint16 none = halvtest::freePort();
    if (c.level2) {
        halvtest::writeFeedPorts(none, peer.port(), none, none);
        CL2DataStore store;
        EXPECT_EQ(store.GetSocket().QuietTimes().askAfter, std::chrono::milliseconds(kQuietAskMs));
        store.GetSocket().SetStallAfter(kStall);
        store.GetSocket().SetQuietTimes(kQuick);
        ASSERT_NE(store.Connect(), 0);
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.fault == Fault::NeverReads) {
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow, false));
        }
        const qint64 took = WaitFor(store.LinkState(), wanted);
        ASSERT_GE(took, 0);
        EXPECT_LT(took, BoundFor(c));
        EXPECT_EQ(store.GetSocket().IsStalled(), c.fault == Fault::NeverReads);
        EXPECT_EQ(store.GetSocket().IsConnected(), idles);
        EXPECT_EQ(store.GetSocket().Send("wIBM\r\n") > 0, idles);
        if (idles)
            EXPECT_NE(peer.received().find("mNSDQ\n"), std::string::npos);
    } else {
        halvtest::writeFeedPorts(peer.port(), none, none, none);
        CL1DataStore store;
        store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        EXPECT_EQ(store.Socket().QuietTimes().askAfter, std::chrono::milliseconds(kQuietAskMs));
        store.Socket().SetStallAfter(kStall);
        store.Socket().SetQuietTimes(kQuick);
        ASSERT_EQ(store.Connect(), store.StatusToken());
        ASSERT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
        if (c.fault == Fault::NeverReads) {
            store.Socket().BeginBatch();
            for (int i = 0; i < kSymbols; ++i)
                ASSERT_TRUE(store.Watch("S" + std::to_string(i), kWindow));
            store.Socket().EndBatch();
        }
        const qint64 took = WaitFor(store.LinkState(), wanted);
        ASSERT_GE(took, 0);
        EXPECT_LT(took, BoundFor(c));
        EXPECT_EQ(store.Socket().IsStalled(), c.fault == Fault::NeverReads);
        const bool overlong = c.fault == Fault::LongLine || c.fault == Fault::OneByteLonger;
        EXPECT_EQ(store.Socket().OverlongLineCount(), overlong ? 1u : 0u);
        EXPECT_EQ(store.Socket().IsKeyAccepted(), idles);
        if (idles)
            EXPECT_NE(peer.received().find("S,REQUEST STATS\r\n"), std::string::npos);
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
// time lines. Both links stay live well past the question's silence: a line
// a second leaves nothing to ask.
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
    store.Socket().SetQuietTimes(kQuick);
    CL2DataStore depth;
    depth.GetSocket().SetQuietTimes(kQuick);
    ASSERT_EQ(store.Connect(), store.StatusToken());
    ASSERT_NE(depth.Connect(), 0);
    // Until the links have outlived the question's wait twice, or one is not live.
    const std::uint64_t from = store.Socket().LineCount();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return store.LinkState().IsStale() || depth.LinkState().IsStale()
                || clock.elapsed() >= 2 * kQuick.unansweredAfter.count();
        },
        int(kQuick.unansweredAfter.count()) * 4));
    EXPECT_EQ(store.LinkState().state(), FeedLinkState::State::Live);
    EXPECT_EQ(depth.LinkState().state(), FeedLinkState::State::Live);
    // The time lines came meanwhile, one a second.
    EXPECT_GE(store.Socket().LineCount(), from + std::uint64_t(2 * kQuick.unansweredAfter.count() / 1000 - 1));
    EXPECT_TRUE(store.Socket().IsKeyAccepted());
    EXPECT_TRUE(depth.GetSocket().IsConnected());
}

INSTANTIATE_TEST_SUITE_P(DataLayerFeedKept, DataLayerFeedKept,
                         ::testing::Values(KeptCase{"NyrolinkWithItsClockStanding", true},
                                           KeptCase{"APeerThatSendsOnlyTimeLines", false}),
                         halvtest::CaseName());

// A feed that sends only what a level-1 feed must (the key prompt and its
// answer, the account line, the server list, "S,SERVER CONNECTED", and the
// summary, update and fundamental lines of a watched symbol), never, once or
// twice tells the time, and then answers no question: under the real
// question times each link is asked, shown unanswered within 45 s of its
// last line, and kept through 50 s; so is a level-2 feed that sends its book
// once and leaves its maker's name unanswered.
TEST(DataLayerQuietFeed, OneThatAnswersNoQuestionIsShownUnansweredAndKept)
{
    constexpr qint64 kQuietMs = 50000;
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
        qint64 staleAt = -1;
    };
    Link links[] = {{quiet, 0}, {once, 1}, {told, 2}};
    for (Link& link : links) {
        halvtest::writeFeedPorts(link.relay.port(), book.port(), none, none);
        link.store->SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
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

    // Quiet from here on, until kQuietMs have passed or a link is down.
    QElapsedTimer clock;
    clock.start();
    qint64 depthStaleAt = -1;
    const auto stale = [](FeedLinkState& state) { return state.state() == FeedLinkState::State::Unanswered; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (Link& link : links)
                if (link.staleAt < 0 && stale(link.store->LinkState()))
                    link.staleAt = clock.elapsed();
            if (depthStaleAt < 0 && stale(depth.LinkState()))
                depthStaleAt = clock.elapsed();
            return std::any_of(std::begin(links), std::end(links), [](const Link& link) { return link.store->LinkState().IsDown(); })
                || depth.LinkState().IsDown() || clock.elapsed() >= kQuietMs;
        },
        int(kQuietMs) + 15000));
    EXPECT_GE(clock.elapsed(), kQuietMs);
    for (Link& link : links) {
        SCOPED_TRACE(link.timeLines);
        EXPECT_EQ(link.store->LinkState().state(), FeedLinkState::State::Unanswered);
        EXPECT_TRUE(link.store->Socket().IsKeyAccepted());
        EXPECT_EQ(link.relay.connections(), 1);
        EXPECT_GE(link.staleAt, kQuietAskMs);
        EXPECT_LE(link.staleAt, 45000);
        EXPECT_NE(link.relay.clientBytes().find("S,REQUEST STATS\r\n"), std::string::npos);
    }
    EXPECT_EQ(depth.LinkState().state(), FeedLinkState::State::Unanswered);
    EXPECT_TRUE(depth.GetSocket().IsConnected());
    EXPECT_GE(depthStaleAt, 0);
    EXPECT_LE(depthStaleAt, 45000);
    EXPECT_NE(book.received().find("mNSDQ\n"), std::string::npos);
}
