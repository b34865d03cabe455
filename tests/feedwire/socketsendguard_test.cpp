// A guarded link's silence, over real TCP on loopback: a quiet peer is
// asked, never dropped; one that answers is never shown stale, also when
// its owner reads every answer straight from the descriptor before Qt sees
// it; one that tells the time but answers nothing is kept, one that hangs is
// told as unanswered and as live again at its next line, and a link without
// a question asks nothing. A client held still for several silences asks
// once when it goes on.
#include "feedwire/socketsendguard.h"
#include "feedwire/suiteconstants.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

using namespace halv;
using namespace std::chrono_literals;

namespace {

// Short for the tests.
const FeedSilence::Times kQuick{300ms, 600ms, 200ms};
const QByteArray kTimeLine = "T,20240105 16:30:00\n";
const QByteArray kStatsLine = "S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n";

// A client socket with its guard, linked to a peer that answers the
// question or not.
struct GuardedLink {
    std::vector<int> lost;
    std::vector<int> quiet; // what onQuiet told, in order
    QTcpSocket client;
    SocketSendGuard guard{[this](int error) { lost.push_back(error); }};
    std::unique_ptr<QTcpSocket> peer;
    bool answers = false;
    // The owner reads every byte straight from the descriptor the moment it
    // lands, before Qt's event loop can see it (as a window that reads on a
    // timer of its own may).
    bool readsFirst = false;
    QByteArray heard; // what the peer received
    std::vector<std::chrono::steady_clock::time_point> askedAt; // each question the guard took

    bool Open(QTcpServer& server, bool asks)
    {
        guard.SetQuietTimes(kQuick);
        if (asks)
            guard.AskWhenQuiet(
                [this] {
                    askedAt.push_back(std::chrono::steady_clock::now());
                    return std::string(kRequestStatsLine);
                },
                [this](int seconds) { quiet.push_back(seconds); });
        guard.Attach(&client);
        if (!readsFirst)
            QObject::connect(&client, &QTcpSocket::readyRead, [this] { client.readAll(); });
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); },
                             halvtest::kWaitLimitMs))
            return false;
        peer.reset(server.nextPendingConnection());
        if (!peer)
            return false;
        QObject::connect(peer.get(), &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = peer->readAll();
            heard += bytes;
            if (answers && bytes.contains("S,REQUEST STATS"))
                Send(kStatsLine);
        });
        return true;
    }
    void Send(const QByteArray& line)
    {
        peer->write(line);
        peer->flush();
        if (readsFirst)
            TakeStraight(line.size());
    }
    // The owner's read: what the peer sent, straight from the descriptor.
    void TakeStraight(qsizetype expected)
    {
        const int fd = int(client.socketDescriptor());
        char buffer[4096];
        for (qsizetype got = 0; got < expected;) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, halvtest::kWaitLimitMs) <= 0)
                return;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return;
            got += n;
        }
    }
    bool Stale() const { return !quiet.empty() && quiet.back() > 0; }
    bool Up() const { return lost.empty() && client.state() == QAbstractSocket::ConnectedState && !guard.Failed(); }
};

} // namespace

// Four links at once, for some twenty of their silences: the one whose peer
// answers and the one without a question are never told anything; the one
// whose peer tells the time more slowly than the question's silence but
// answers nothing is asked and kept; the one whose peer hangs is told
// unanswered, its seconds growing, and live again at once when the peer
// sends a line. None is lost.
TEST(SocketSendGuardQuiet, AQuietPeerIsAskedShownAndKeptNeverDropped)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink answering, readFirst, timeOnly, hung, unasked;
    answering.answers = true;
    readFirst.answers = true;
    readFirst.readsFirst = true;
    ASSERT_TRUE(answering.Open(server, true));
    ASSERT_TRUE(readFirst.Open(server, true));
    ASSERT_TRUE(timeOnly.Open(server, true));
    ASSERT_TRUE(hung.Open(server, true));
    ASSERT_TRUE(unasked.Open(server, false));

    QElapsedTimer clock, paceClock;
    clock.start();
    paceClock.start();
    QElapsedTimer hungSince;
    hungSince.start();
    qint64 staleAfter = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (paceClock.elapsed() >= 450) { // past the question's silence, short of unanswered
                timeOnly.Send(kTimeLine);
                paceClock.restart();
            }
            if (staleAfter < 0 && hung.Stale())
                staleAfter = hungSince.elapsed();
            return clock.elapsed() >= 20 * kQuick.askAfter.count();
        },
        halvtest::kWaitLimitMs));
    for (GuardedLink* link : {&answering, &readFirst, &timeOnly, &hung, &unasked})
        EXPECT_TRUE(link->Up());
    for (GuardedLink* link : {&answering, &readFirst}) {
        EXPECT_TRUE(link->quiet.empty());
        EXPECT_FALSE(link->guard.IsUnanswered());
        EXPECT_GE(link->guard.QuestionsSent(), 5);
    }
    EXPECT_TRUE(timeOnly.quiet.empty());
    EXPECT_GE(timeOnly.guard.QuestionsSent(), 5);
    EXPECT_TRUE(timeOnly.heard.contains("S,REQUEST STATS\r\n"));
    EXPECT_EQ(unasked.guard.QuestionsSent(), 0);
    EXPECT_TRUE(unasked.quiet.empty());
    EXPECT_TRUE(unasked.heard.isEmpty());

    // The hung peer: stale after its question, told again as the seconds
    // grow, a question each silence and never a flood.
    ASSERT_GE(staleAfter, 0);
    EXPECT_LE(staleAfter, kQuick.unansweredAfter.count() + 1500);
    EXPECT_TRUE(hung.guard.IsUnanswered());
    EXPECT_GE(hung.quiet.size(), 3u);
    EXPECT_LE(hung.guard.QuestionsSent(), 21);
    EXPECT_GE(hung.guard.QuestionsSent(), 10);

    // It goes on: live again at once, with the same link.
    hung.Send(kTimeLine);
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hung.Stale(); }, halvtest::kWaitLimitMs));
    EXPECT_LT(back.elapsed(), 2000);
    EXPECT_EQ(hung.quiet.back(), 0);
    EXPECT_FALSE(hung.guard.IsUnanswered());
    EXPECT_TRUE(hung.Up());
}

// A new link starts answered: Reset clears an unanswered question.
TEST(SocketSendGuardQuiet, ANewLinkStartsAnswered)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink link;
    ASSERT_TRUE(link.Open(server, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.guard.IsUnanswered(); }, halvtest::kWaitLimitMs));
    link.guard.Reset();
    EXPECT_FALSE(link.guard.IsUnanswered());
    EXPECT_TRUE(link.Up());
}

// A client held still for five silences and more (its process stopped, then
// continued) beside a peer that answers nothing: one question when it goes
// on, never one for each silence it missed, and none closer than a silence
// to the next.
TEST(SocketSendGuardQuiet, AClientHeldStillAsksOnceWhenItGoesOn)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    GuardedLink link;
    ASSERT_TRUE(link.Open(server, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.guard.QuestionsSent() >= 1; }, halvtest::kWaitLimitMs));
    const long before = link.guard.QuestionsSent();
    // The stop itself: no event loop runs for 5.5 silences.
    std::this_thread::sleep_for(kQuick.askAfter * 11 / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.guard.QuestionsSent() > before; }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.guard.QuestionsSent() >= before + 3; }, halvtest::kWaitLimitMs));
    ASSERT_EQ(link.askedAt.size(), std::size_t(link.guard.QuestionsSent()));
    for (std::size_t i = 1; i < link.askedAt.size(); ++i)
        EXPECT_GE(link.askedAt[i] - link.askedAt[i - 1], kQuick.askAfter / 2) << "question " << i;
    EXPECT_TRUE(link.guard.IsUnanswered());
    EXPECT_TRUE(link.Up());
}
