// The silence limit of a guarded link, over real TCP on loopback: it holds
// only once two time lines have come, follows the peer's own pace, and an
// idle limit of zero is off, whatever else the link has seen.
#include "feedwire/socketsendguard.h"
#include "platform/socketerrors.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace halv;

namespace {

constexpr std::chrono::milliseconds kIdle(300);
const QByteArray kTimeLine = "T,20240105 16:30:00\n";

// A client socket with its guard, linked to a peer; the client reads what
// comes and tells the guard of each time line, as an owner does.
struct GuardedLink {
    std::vector<int> lost;
    QTcpSocket client;
    SocketSendGuard guard{[this](int error) { lost.push_back(error); }};
    std::unique_ptr<QTcpSocket> peer;
    QByteArray pending;

    bool Open(QTcpServer& server)
    {
        guard.Attach(&client);
        QObject::connect(&client, &QTcpSocket::readyRead, [this] {
            pending += client.readAll();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                if (pending.startsWith("T,"))
                    guard.TimeLineSeen();
        });
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); },
                             halvtest::kWaitLimitMs))
            return false;
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }
    void TellTime()
    {
        peer->write(kTimeLine);
        peer->flush();
    }
};

} // namespace

// Four links at once, each with a peer of its own kind: one that told the
// time twice at once and then hangs (lost in about the floor), one that told
// it once (kept), one with a limit of zero (kept: zero is off), and one that
// tells it at a pace slower than the floor (kept while it keeps it; then,
// hanging, lost no sooner than three of its gaps). The first one's loss is
// the clock: by then the old fixed limit would have taken the others.
TEST(SocketSendGuardIdle, HoldsOnlyOnceTwoTimeLinesCameAndFollowsTheirPace)
{
    constexpr std::chrono::milliseconds kGap(500);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink twice, once, off, paced;
    EXPECT_EQ(twice.guard.IdleLimit(), std::chrono::milliseconds(0));
    for (GuardedLink* link : {&twice, &once, &paced})
        link->guard.SetIdleLimit(kIdle);
    off.guard.SetIdleLimit(std::chrono::milliseconds(0));
    for (GuardedLink* link : {&twice, &once, &off, &paced})
        ASSERT_TRUE(link->Open(server));
    twice.TellTime();
    twice.TellTime();
    once.TellTime();
    off.TellTime();
    off.TellTime();
    paced.TellTime();
    QElapsedTimer paceClock;
    paceClock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return twice.guard.IsPaceHeld() && once.guard.IsTimeTold() && off.guard.IsPaceHeld(); },
                                5000));
    EXPECT_FALSE(once.guard.IsPaceHeld());
    EXPECT_EQ(once.guard.SilenceLimit(), std::chrono::milliseconds(0));
    EXPECT_EQ(off.guard.SilenceLimit(), std::chrono::milliseconds(0));
    EXPECT_EQ(twice.guard.SilenceLimit(), kIdle);

    // The paced peer tells the time every kGap until the busy one is lost,
    // and some more: its link is held to three gaps, past the floor.
    int told = 1;
    const auto keepPace = [&] {
        if (paceClock.elapsed() >= kGap.count()) {
            paced.TellTime();
            ++told;
            paceClock.restart();
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { keepPace(); return !twice.lost.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(twice.lost, std::vector<int>{kWsaETimedOut});
    EXPECT_TRUE(twice.guard.Silent());
    QElapsedTimer after;
    after.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keepPace();
            return !once.lost.empty() || !off.lost.empty() || !paced.lost.empty()
                || (after.elapsed() > 6 * kIdle.count() && told >= 4);
        },
        halvtest::kWaitLimitMs));
    EXPECT_TRUE(once.lost.empty());
    EXPECT_TRUE(off.lost.empty());
    EXPECT_TRUE(paced.lost.empty());
    EXPECT_GE(paced.guard.SilenceLimit(), 3 * kGap);

    // The paced peer hangs: lost, no sooner than three of its gaps after
    // its last time line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paced.lost.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_GE(paceClock.elapsed(), 3 * kGap.count() - 50);
    EXPECT_EQ(paced.lost, std::vector<int>{kWsaETimedOut});
    EXPECT_FALSE(once.guard.Failed());
    EXPECT_FALSE(off.guard.Failed());
}

// A new link starts with no time line seen; a negative limit is off too.
TEST(SocketSendGuardIdle, ANewLinkForgetsItsPaceAndANegativeLimitIsOff)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink link;
    link.guard.SetIdleLimit(std::chrono::milliseconds(-5));
    EXPECT_EQ(link.guard.IdleLimit(), std::chrono::milliseconds(0));
    ASSERT_TRUE(link.Open(server));
    link.guard.TimeLineSeen();
    link.guard.TimeLineSeen();
    EXPECT_TRUE(link.guard.IsPaceHeld());
    EXPECT_EQ(link.guard.SilenceLimit(), std::chrono::milliseconds(0));
    link.guard.Reset();
    EXPECT_FALSE(link.guard.IsTimeTold());
    EXPECT_FALSE(link.guard.IsPaceHeld());
}
