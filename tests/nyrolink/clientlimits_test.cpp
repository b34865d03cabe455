// nyrolink's limits over all its clients, on the program itself: the open
// files it may hold, and the memory its lookup clients may keep.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/universe.h"

#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kLimitMs = 60000;

// The resident size of a process, from /proc; 0 when unknown.
long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Clients past the open-file limit are refused and said; those it has keep
// being served, and once some go it takes new ones again.
TEST(ClientLimits, LevelOneClientsPastTheOpenFileLimitAreRefusedAndTheOthersKeepTheirs)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--max-files", "64"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    std::vector<std::unique_ptr<FeedClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<FeedClient>());
        ASSERT_TRUE(clients.back()->connectTo(feed.level1));
    }
    const auto served = [](FeedClient& c) { return c.has([](const std::string& l) { return l.rfind("S,KEY", 0) == 0; }); };
    const auto refused = [](FeedClient& c) { return c.socket.state() == QAbstractSocket::UnconnectedState; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(clients.begin(), clients.end(), [&](const auto& c) { return served(*c) || refused(*c); });
        },
        kLimitMs));
    const auto count = [&](auto pred) {
        return std::count_if(clients.begin(), clients.end(), [&](const auto& c) { return pred(*c); });
    };
    const long servedCount = count(served);
    EXPECT_GT(servedCount, 2);
    EXPECT_GT(count(refused), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return feed.process().readAllStandardError().contains("a level-1 client was refused"); }, kLimitMs));

    // A client it kept still gets its answers.
    FeedClient& first = *clients.front();
    ASSERT_TRUE(served(first));
    first.send("wIBM\n");
    EXPECT_GE(first.waitForPrefix("P,IBM,", kLimitMs), 0);

    // The kept ones go; a new client is served again.
    clients.clear();
    FeedClient again;
    bool servedAgain = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (again.socket.state() == QAbstractSocket::UnconnectedState)
                again.connectTo(feed.level1);
            servedAgain = served(again);
            return servedAgain;
        },
        kLimitMs));
}

// Forty lookup clients that never read, each asking a hundred histories:
// what nyrolink holds for them stays within its total (--lookup-mb), and
// after they close it returns near its size before them.
TEST(ClientLimits, LookupClientsThatNeverReadStayWithinTheTotalAndLeaveNothing)
{
    constexpr int kBoundMb = 64;
    constexpr int kClients = 40;
    constexpr int kRequests = 100;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--lookup-mb", QString::number(kBoundMb)});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const qint64 pid = feed.process().processId();
    // Histories of many symbols, so that few replies share the rows of a day.
    std::vector<std::string> symbols;
    const nyro::Universe universe(0);
    for (const nyro::Instrument& in : universe.instruments())
        if (in.kind == nyro::InstrumentKind::Equity && symbols.size() < 400)
            symbols.push_back(in.symbol);
    const auto request = [&](int client, int r) {
        return "HTX," + symbols[size_t(client * 37 + r) % symbols.size()] + ",100000,1," +
               std::to_string(1000 + client * kRequests + r) + "\n";
    };
    // A short history of each, read whole first: the session's trades the
    // feed keeps for them are in the idle size.
    {
        FeedClient warm;
        ASSERT_TRUE(warm.connectTo(feed.lookup));
        for (size_t i = 0; i < symbols.size(); ++i)
            warm.send("HTX," + symbols[i] + ",10,1," + std::to_string(i) + "\n");
        ASSERT_GE(warm.waitForLine(std::to_string(symbols.size() - 1) + ",!ENDMSG!,\r", kLimitMs), 0);
    }
    const long idleKb = residentKb(pid);
    ASSERT_GT(idleKb, 0);

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int c = 0; c < kClients; ++c) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(1); // takes the first byte, then nothing
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        socket->connectToHost(QHostAddress::LocalHost, feed.lookup);
        ASSERT_TRUE(socket->waitForConnected(halvtest::kWaitLimitMs));
        std::string lines;
        for (int r = 0; r < kRequests; ++r)
            lines += request(c, r);
        socket->write(lines.data(), qint64(lines.size()));
        socket->flush();
        clients.push_back(std::move(socket));
    }
    // A client that reads gets its reply meanwhile, behind all those requests.
    long peakKb = 0;
    FeedClient reader;
    ASSERT_TRUE(reader.connectTo(feed.lookup));
    reader.send("HTX,IBM,100,1,9\n");
    EXPECT_GE(reader.waitFor(
                  [&](const std::string& l) {
                      peakKb = std::max(peakKb, residentKb(pid));
                      return l == "9,!ENDMSG!,\r";
                  },
                  kLimitMs),
              0);
    // Every client has had the start of its replies, or was given up.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            peakKb = std::max(peakKb, residentKb(pid));
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) {
                return c->bytesAvailable() > 0 || c->state() != QAbstractSocket::ConnectedState;
            });
        },
        kLimitMs));
    // The bound, with room for the allocator's own and the feed's moving parts.
    EXPECT_LT(peakKb - idleKb, (kBoundMb + 32) * 1024L) << "idle " << idleKb << " kB, peak " << peakKb << " kB";

    reader.socket.abort();
    clients.clear();
    long afterKb = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            afterKb = residentKb(pid);
            return afterKb < idleKb + 16 * 1024;
        },
        kLimitMs))
        << "idle " << idleKb << " kB, after " << afterKb << " kB";
}

} // namespace
