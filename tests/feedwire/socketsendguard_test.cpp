// The idle limit of a guarded link, over real TCP on loopback: it holds only
// once the owner has seen its peer's schedule, and an idle limit of zero is
// off, whatever else the link has seen.
#include "feedwire/socketsendguard.h"
#include "platform/socketerrors.h"
#include "support/testenv.h"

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

// A client socket with its guard, linked to a peer that sends nothing.
struct GuardedLink {
    std::vector<int> lost;
    QTcpSocket client;
    SocketSendGuard guard{[this](int error) { lost.push_back(error); }};
    std::unique_ptr<QTcpSocket> peer;

    bool Open(QTcpServer& server)
    {
        guard.Attach(&client);
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); },
                             halvtest::kWaitLimitMs))
            return false;
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }
};

} // namespace

// Three links to silent peers at once: one whose schedule was seen with a
// short limit (lost), one whose schedule was never seen (kept), and one whose
// schedule was seen with a limit of zero (kept: zero is off). The first one's
// loss is the clock: by then the others would have gone too.
TEST(SocketSendGuardIdle, HoldsOnlyOnceTheScheduleIsSeenAndZeroIsOff)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink told, untold, off;
    EXPECT_EQ(told.guard.IdleLimit(), std::chrono::milliseconds(0));
    told.guard.SetIdleLimit(kIdle);
    untold.guard.SetIdleLimit(kIdle);
    off.guard.SetIdleLimit(std::chrono::milliseconds(0));
    for (GuardedLink* link : {&told, &untold, &off})
        ASSERT_TRUE(link->Open(server));
    told.guard.ScheduleSeen();
    off.guard.ScheduleSeen();
    EXPECT_TRUE(told.guard.IsScheduleSeen());
    EXPECT_FALSE(untold.guard.IsScheduleSeen());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.lost.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(told.lost, std::vector<int>{kWsaETimedOut});
    EXPECT_TRUE(told.guard.Silent());
    // Three limits more, in case a report is on its way.
    const bool anyOtherLost =
        QTest::qWaitFor([&] { return !untold.lost.empty() || !off.lost.empty(); }, int(3 * kIdle.count()));
    EXPECT_FALSE(anyOtherLost);
    EXPECT_FALSE(untold.guard.Failed());
    EXPECT_FALSE(off.guard.Failed());
    EXPECT_EQ(off.guard.IdleLimit(), std::chrono::milliseconds(0));
}

// A new link starts without a schedule seen; a negative limit is off too.
TEST(SocketSendGuardIdle, ANewLinkForgetsTheScheduleAndANegativeLimitIsOff)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink link;
    link.guard.SetIdleLimit(std::chrono::milliseconds(-5));
    EXPECT_EQ(link.guard.IdleLimit(), std::chrono::milliseconds(0));
    ASSERT_TRUE(link.Open(server));
    link.guard.ScheduleSeen();
    EXPECT_TRUE(link.guard.IsScheduleSeen());
    link.guard.Reset();
    EXPECT_FALSE(link.guard.IsScheduleSeen());
}
