// The send queue against a real socket that fills up, and a connection that
// gives up its client while its owner is busy.
#include "nyrolink/lineconnection.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/sendqueue.h"
#include "nyrolink/socketwriter.h"
#include "support/testenv.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nyro;

namespace {

// A connected pair of stream sockets whose writing end holds little.
struct SocketPair {
    int writer = -1, reader = -1;
    SocketPair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return;
        writer = fds[0];
        reader = fds[1];
        const int small = 16 * 1024;
        ::setsockopt(writer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) | O_NONBLOCK);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) | O_NONBLOCK);
    }
    ~SocketPair()
    {
        if (writer >= 0)
            ::close(writer);
        if (reader >= 0)
            ::close(reader);
    }
    // Up to `most` bytes that wait at the reading end.
    std::string read(size_t most)
    {
        std::string got(most, '\0');
        const ssize_t n = ::read(reader, got.data(), most);
        got.resize(n > 0 ? size_t(n) : 0);
        return got;
    }
};

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the stream ends inside a line";
    return lines;
}

// Checks what a client received: whole lines, updates ("Q,<n>,xxx") rising,
// every system line ("S,<n>") there in order. Returns the updates seen.
uint64_t checkStream(const std::string& text, int systemsSent, int lastUpdate)
{
    uint64_t updates = 0;
    int previous = -1, nextSystem = 0;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        EXPECT_GE(line.size(), 3u) << line;
        if (line.size() < 3)
            continue;
        const int n = std::stoi(line.substr(2));
        if (line[0] == 'S') {
            EXPECT_EQ(n, nextSystem++) << line;
            continue;
        }
        EXPECT_EQ(line[0], 'Q') << line;
        EXPECT_GT(n, previous) << line;
        previous = n;
        ++updates;
        const size_t comma = line.find(',', 2);
        EXPECT_EQ(line.substr(comma + 1), std::string(line.size() - comma - 1, 'x')) << line;
    }
    EXPECT_EQ(start, text.size()) << "the stream ends inside a line";
    EXPECT_EQ(nextSystem, systemsSent);
    EXPECT_EQ(previous, lastUpdate) << "the latest update arrives";
    return updates;
}

std::string update(int n) { return "Q," + std::to_string(n) + "," + std::string(size_t(n * 13 % 97), 'x') + "\n"; }

} // namespace

TEST(SendQueueWrite, ASlowReaderGetsWholeLinesInOrderEverySystemLineAndEveryTimeLine)
{
    SocketPair pair;
    ASSERT_GE(pair.writer, 0);
    auto budget = std::make_shared<SendBudget>(256 * 1024);
    SendQueue q(128 * 1024);
    q.setBudget(budget);

    // Updates of uneven length, so writes stop inside lines; a system line now
    // and then, and a time line among the updates every round, kept where
    // it stands when the updates around it go. The reader takes a little at
    // a time, far less than is made.
    std::string received;
    int updates = 0, systems = 0;
    std::vector<int> updatesBeforeTime; // of each time line, the updates pushed before it
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 40; ++i) {
            const std::string line = "Q," + std::to_string(updates++) + "," + std::string(size_t(i * 7 % 90), 'x') + "\n";
            q.push(line, true);
            if (i == 20) {
                q.pushKept("T," + std::to_string(updatesBeforeTime.size()) + "\n");
                updatesBeforeTime.push_back(updates);
            }
        }
        if (round % 25 == 0)
            q.push("S," + std::to_string(systems++) + "\n", false);
        ASSERT_NE(q.writeTo(pair.writer), SendQueue::WriteResult::Failed);
        received += pair.read(1500);
    }
    EXPECT_GT(q.droppedLines(), 0u);
    EXPECT_EQ(budget->total(), q.queuedBytes());

    for (int guard = 0; guard < 100000; ++guard) {
        const SendQueue::WriteResult r = q.writeTo(pair.writer);
        ASSERT_NE(r, SendQueue::WriteResult::Failed);
        const std::string more = pair.read(1 << 16);
        received += more;
        if (r == SendQueue::WriteResult::Drained && more.empty())
            break;
    }
    EXPECT_EQ(q.queuedBytes(), 0u);
    EXPECT_EQ(budget->total(), 0u);

    int lastUpdate = -1, nextSystem = 0;
    size_t nextTime = 0;
    uint64_t updatesSeen = 0;
    for (const std::string& line : splitLines(received)) {
        ASSERT_GE(line.size(), 3u) << line;
        const int n = std::stoi(line.substr(2));
        if (line[0] == 'T') {
            ASSERT_EQ(size_t(n), nextTime++) << "a time line lost or out of order";
            EXPECT_LT(lastUpdate, updatesBeforeTime[size_t(n)]) << "a time line after updates pushed behind it";
        } else if (line[0] == 'S') {
            EXPECT_EQ(n, nextSystem++);
            EXPECT_EQ(line, "S," + std::to_string(n));
        } else {
            ASSERT_EQ(line[0], 'Q') << line;
            EXPECT_GT(n, lastUpdate);
            if (nextTime > 0) {
                EXPECT_GE(n, updatesBeforeTime[nextTime - 1]) << "an update before the time line it came after";
            }
            lastUpdate = n;
            ++updatesSeen;
            const size_t comma = line.find(',', 2);
            ASSERT_NE(comma, std::string::npos) << line;
            EXPECT_EQ(line.substr(comma + 1), std::string(line.size() - comma - 1, 'x')) << line;
        }
    }
    EXPECT_EQ(nextSystem, systems);
    EXPECT_EQ(nextTime, updatesBeforeTime.size());
    EXPECT_EQ(lastUpdate, updates - 1); // the latest prices arrive
    EXPECT_EQ(updatesSeen + q.droppedLines(), uint64_t(updates));
}

TEST(SendQueueWrite, APeerThatIsGoneFailsTheWriteWithoutASignal)
{
    SocketPair pair;
    ASSERT_GE(pair.reader, 0);
    ::close(pair.reader);
    pair.reader = -1;
    SendQueue q(1 << 20);
    q.push("S,KEYOK\n", false);
    EXPECT_EQ(q.writeTo(pair.writer), SendQueue::WriteResult::Failed);
}

TEST(LineConnectionTest, AClientGivenUpIsReportedClosedAfterTheSenderReturns)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.setReadBufferSize(1024);
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(server.waitForNewConnection(halvtest::kWaitLimitMs));
    auto* conn = new LineConnection(server.nextPendingConnection(), 4096, 4096, &server);
    int closed = 0;
    conn->onClosed = [&closed] { ++closed; };

    // More than four times the cap that may not be dropped, with nobody reading.
    const std::string summary(1000, 's');
    for (int i = 0; i < 20 && conn->isOpen(); ++i) {
        conn->send(summary + "\n");
        EXPECT_EQ(closed, 0); // an owner walking its clients must not see them vanish
    }
    EXPECT_FALSE(conn->isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, halvtest::kWaitLimitMs));
}

// One thread fills the queue, dropping as a slow reader falls behind,
// while another writes it: the reader still gets whole lines in order,
// every system line and the latest update.
TEST(SendQueueThreads, FilledOnOneThreadWrittenOnAnother)
{
    SocketPair pair;
    ASSERT_GE(pair.writer, 0);
    auto budget = std::make_shared<SendBudget>(512 * 1024);
    SendQueue q(96 * 1024);
    q.setBudget(budget);

    std::atomic<bool> done{false};
    std::atomic<int> handedOver{0};
    std::thread writer([&] {
        // Writes whenever something new was handed over, until told to stop
        // and all of it went.
        int seen = -1;
        for (;;) {
            const bool finishing = done.load();
            const int now = handedOver.load();
            if (now != seen || finishing) {
                seen = now;
                const SendQueue::WriteResult r = q.writeHandedOver(pair.writer);
                ASSERT_NE(r, SendQueue::WriteResult::Failed);
                if (finishing && r == SendQueue::WriteResult::Drained)
                    return;
                if (r == SendQueue::WriteResult::Blocked) {
                    pollfd p{pair.writer, POLLOUT, 0};
                    ::poll(&p, 1, 10);
                    seen = -1;
                }
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::string received;
    ::fcntl(pair.reader, F_SETFL, ::fcntl(pair.reader, F_GETFL) & ~O_NONBLOCK); // read until the end
    std::thread reader([&] {
        char buf[300]; // a little at a time: slower than the queue fills
        for (;;) {
            const ssize_t n = ::read(pair.reader, buf, sizeof buf);
            if (n <= 0)
                return;
            received.append(buf, size_t(n));
        }
    });

    int updates = 0, systems = 0;
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 30; ++i)
            q.push(update(updates++), true);
        if (round % 50 == 0)
            q.push("S," + std::to_string(systems++) + "\n", false);
        if (q.handOver())
            handedOver.fetch_add(1);
        ASSERT_FALSE(q.overHardLimit());
    }
    done = true;
    writer.join();
    ::shutdown(pair.writer, SHUT_WR);
    reader.join();

    EXPECT_GT(q.droppedLines(), 0u);
    EXPECT_EQ(q.queuedBytes(), 0u);
    EXPECT_EQ(budget->total(), 0u);
    const uint64_t seen = checkStream(received, systems, updates - 1);
    EXPECT_EQ(seen + q.droppedLines(), uint64_t(updates));
}

// The writer threads: each client gets its own lines in order, a filler
// waiting for room hears of it, a client whose peer is gone is reported,
// and detaching leaves the socket open for its owner.
TEST(SocketWriterTest, WritesEachClientInOrderReportsRoomAndAPeerThatIsGone)
{
    SocketWriter writer(2);
    constexpr int kClients = 5;
    SocketPair pairs[kClients];
    std::vector<std::unique_ptr<SendQueue>> queues;
    std::vector<std::shared_ptr<SocketWriter::Target>> targets;
    std::atomic<int> failed{0}, rooms{0};
    for (int c = 0; c < kClients; ++c) {
        ASSERT_GE(pairs[c].writer, 0);
        queues.push_back(std::make_unique<SendQueue>(1 << 20));
        targets.push_back(writer.attach(pairs[c].writer, *queues.back(), [&](SocketWriter::Event e) {
            ++(e == SocketWriter::Event::Failed ? failed : rooms);
        }));
        ASSERT_TRUE(targets.back());
    }
    std::vector<std::string> received(kClients);
    constexpr int kLines = 3000;
    for (int n = 0; n < kLines; ++n) {
        for (int c = 0; c < kClients; ++c) {
            queues[size_t(c)]->push(update(n), false);
            if (n % 100 == 99 && queues[size_t(c)]->handOver())
                writer.wake(targets[size_t(c)]);
        }
        for (int c = 0; c < kClients; ++c) {
            char buf[8192];
            const ssize_t got = ::recv(pairs[c].reader, buf, sizeof buf, MSG_DONTWAIT);
            if (got > 0)
                received[size_t(c)].append(buf, size_t(got));
        }
    }
    const std::string last = update(kLines - 1);
    for (int c = 0; c < kClients; ++c) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(received[size_t(c)].size() >= last.size() &&
                 received[size_t(c)].compare(received[size_t(c)].size() - last.size(), last.size(), last) == 0) &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{pairs[c].reader, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[8192];
                const ssize_t got = ::recv(pairs[c].reader, buf, sizeof buf, MSG_DONTWAIT);
                if (got > 0)
                    received[size_t(c)].append(buf, size_t(got));
            }
        }
        EXPECT_EQ(checkStream(received[size_t(c)], 0, kLines - 1), uint64_t(kLines)) << "client " << c;
    }

    // A filler that found a queue full hears once the writer has made room.
    EXPECT_EQ(rooms.load(), 0);
    SendQueue& full = *queues[2];
    for (int n = 0; full.canTakeMore(); ++n)
        full.push(update(n), true);
    SocketWriter::askForRoom(*targets[2]);
    full.handOver();
    writer.wake(targets[2]);
    const auto roomBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rooms.load() == 0 && std::chrono::steady_clock::now() < roomBy) {
        char buf[65536];
        if (::recv(pairs[2].reader, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
            pollfd p{pairs[2].reader, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
    }
    EXPECT_EQ(rooms.load(), 1);
    EXPECT_TRUE(full.canTakeMore());

    // Detached, the owner's descriptor still works.
    writer.detach(targets[0]);
    ASSERT_EQ(::write(pairs[0].writer, "S,0\n", 4), 4);

    // A peer that is gone fails its writes, once reported.
    ::close(pairs[1].reader);
    pairs[1].reader = -1;
    queues[1]->push("S,LOST\n", false);
    queues[1]->handOver();
    writer.wake(targets[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (failed.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(failed.load(), 1);
    for (int c = 1; c < kClients; ++c)
        writer.detach(targets[size_t(c)]);
}
