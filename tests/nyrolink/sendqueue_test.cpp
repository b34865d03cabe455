// The send queue against a real socket that fills up, and a connection that
// gives up its client while its owner is busy.
#include "nyrolink/lineconnection.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/sendqueue.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/socket.h>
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

} // namespace

TEST(SendQueueWrite, ASlowReaderGetsWholeLinesInOrderAndEverySystemLine)
{
    SocketPair pair;
    ASSERT_GE(pair.writer, 0);
    auto budget = std::make_shared<SendBudget>(256 * 1024);
    SendQueue q(128 * 1024);
    q.setBudget(budget);

    // Updates of uneven length, so writes stop inside lines; a system line now
    // and then. The reader takes a little at a time, far less than is made.
    std::string received;
    int updates = 0, systems = 0;
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 40; ++i) {
            const std::string line = "Q," + std::to_string(updates++) + "," + std::string(size_t(i * 7 % 90), 'x') + "\n";
            q.push(line, true);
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
    uint64_t updatesSeen = 0;
    for (const std::string& line : splitLines(received)) {
        ASSERT_GE(line.size(), 3u) << line;
        const int n = std::stoi(line.substr(2));
        if (line[0] == 'S') {
            EXPECT_EQ(n, nextSystem++);
            EXPECT_EQ(line, "S," + std::to_string(n));
        } else {
            ASSERT_EQ(line[0], 'Q') << line;
            EXPECT_GT(n, lastUpdate);
            lastUpdate = n;
            ++updatesSeen;
            const size_t comma = line.find(',', 2);
            ASSERT_NE(comma, std::string::npos) << line;
            EXPECT_EQ(line.substr(comma + 1), std::string(line.size() - comma - 1, 'x')) << line;
        }
    }
    EXPECT_EQ(nextSystem, systems);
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
    ASSERT_TRUE(server.waitForNewConnection(5000));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
}
