#include "common/nyfstreamsocket.h"
#include "feedwire/suiteconstants.h"
#include "platform/socketerrors.h"
#include "support/casename.h"
#include "support/floodpeer.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Records what the base hands to a subclass.
class RecordingSocket : public CNYFStreamSocket {
public:
    Lines lines;
    std::vector<int> connects;
    std::vector<int> closes;
    int closeAfterLines = -1; // Close from inside OnMessage after this many lines

    void OnMessage(const char* line) override
    {
        lines.emplace_back(line);
        if (static_cast<int>(lines.size()) == closeAfterLines)
            Close();
    }
    void OnConnect(int error) override
    {
        connects.push_back(error);
        CNYFStreamSocket::OnConnect(error);
    }
    void OnClose(int error) override
    {
        closes.push_back(error);
        CNYFStreamSocket::OnClose(error);
    }

    // One receive of these bytes, placed as OnReceive places them.
    void Feed(std::string_view chunk)
    {
        ASSERT_LE(static_cast<int>(chunk.size()), m_lines.Room());
        std::memcpy(m_lines.ReceiveAt(), chunk.data(), chunk.size());
        ProcessReceivedData(static_cast<int>(chunk.size()));
    }
    int Fill() const { return m_lines.Kept(); }
};

// Serves receives from a script instead of the network, through the real
// OnReceive path.
class ScriptedSocket : public RecordingSocket {
public:
    std::string pending;     // bytes waiting "in the network"
    std::vector<int> asked;  // lengths OnReceive asked for
    int maxChunk = 1 << 30;  // most bytes one receive returns

    int Receive(void* buffer, int length, int) override
    {
        asked.push_back(length);
        if (pending.empty()) {
            m_lastError = halv::kWsaEWouldBlock;
            return kSocketError;
        }
        const int n = std::min({length, maxChunk, static_cast<int>(pending.size())});
        std::memcpy(buffer, pending.data(), static_cast<size_t>(n));
        pending.erase(0, static_cast<size_t>(n));
        m_statistics->bytesReceived.value += n;
        return n;
    }
    // Receives until the script is empty; false if a receive was asked for 0 bytes.
    bool Drain()
    {
        for (int guard = 0; !pending.empty() && guard < 100000; ++guard) {
            OnReceive(0);
            if (asked.back() < 1)
                return false;
        }
        return pending.empty();
    }
};

// A fixed stream with every awkward kind of line end, and its lines.
const std::string kStream = "QIBM,1.5,2\r\nQMSFT,3\r\n\r\nPAAPL\nFX,,\r\r\nS,KEYOK\n\rn,ZZZ\r\n\nT,9\r";
const Lines kStreamLines = {"QIBM,1.5,2", "QMSFT,3", "PAAPL", "FX,,", "S,KEYOK", "n,ZZZ", "T,9"};

// Runs the event loop until everything posted so far has been handled.
bool runPostedEvents()
{
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; }, halvtest::kWaitLimitMs);
}

} // namespace

TEST(NYFStreamSocketLines, EverySplitOfTheStreamGivesTheSameLines)
{
    for (size_t a = 0; a <= kStream.size(); ++a) {
        for (size_t b = a; b <= kStream.size(); ++b) {
            RecordingSocket s;
            s.Feed(std::string_view(kStream).substr(0, a));
            s.Feed(std::string_view(kStream).substr(a, b - a));
            s.Feed(std::string_view(kStream).substr(b));
            ASSERT_EQ(s.lines, kStreamLines) << "split at " << a << " and " << b;
            EXPECT_EQ(s.Fill(), 0);
            EXPECT_EQ(s.GetStatistics().messagesReceived.value, 7);
        }
    }
    RecordingSocket bytes;
    for (char c : kStream)
        bytes.Feed(std::string_view(&c, 1));
    EXPECT_EQ(bytes.lines, kStreamLines);
}

// Plain reference: split at runs of CR and LF, drop empty lines.
static Lines referenceLines(const std::string& stream)
{
    Lines out;
    std::string line;
    for (char c : stream) {
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return out;
}

TEST(NYFStreamSocketLines, LongStreamsMatchAPlainSplitter)
{
    // Lines of every length up to past two blocks of the scan, ended by runs
    // of every shape (also runs longer than a block), so that line ends fall
    // on and across every block boundary.
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
    const std::string longRun(70, '\n');
    std::string stream;
    for (int len = 1; len < 140; ++len) {
        stream += std::string(static_cast<size_t>(len), static_cast<char>('a' + len % 26));
        stream += len % 6 == 5 ? longRun : std::string(ends[len % 5]);
    }
    const Lines expected = referenceLines(stream);
    ASSERT_EQ(expected.size(), 139u);
    for (int chunk : {1, 3, 63, 64, 65, 127, 1000, 4095}) {
        ScriptedSocket s;
        s.maxChunk = chunk;
        s.pending = stream;
        ASSERT_TRUE(s.Drain());
        EXPECT_EQ(s.lines, expected) << "receives of " << chunk;
    }
}

namespace {

struct ReceiveCase {
    const char* name;
    std::vector<std::string> receives;
    Lines lines;
    int fill;
};

struct NYFStreamSocketReceives : ::testing::TestWithParam<ReceiveCase> {};

} // namespace

TEST_P(NYFStreamSocketReceives, AwkwardReceives)
{
    const ReceiveCase& c = GetParam();
    RecordingSocket s;
    for (const std::string& r : c.receives)
        s.Feed(r);
    EXPECT_EQ(s.lines, c.lines);
    EXPECT_EQ(s.Fill(), c.fill);
}

INSTANTIATE_TEST_SUITE_P(NYFStreamSocketLines, NYFStreamSocketReceives,
                         ::testing::Values(
                             ReceiveCase{"TwoCRLFLinesInOneReceive", {"ONE\r\nTWO\r\n"}, {"ONE", "TWO"}, 0},
                             ReceiveCase{"CREndsOneReceiveLFOpensTheNext", {"ONE\r", "\nTWO\r\n"}, {"ONE", "TWO"}, 0},
                             ReceiveCase{"LineWithoutAnEndIsKept", {"ONE\r\nTW", "O"}, {"ONE"}, 3},
                             ReceiveCase{"KeptLineCompletedLater", {"ONE\r\nTW", "O", "\n"}, {"ONE", "TWO"}, 0},
                             ReceiveCase{"OnlyLineEnds", {"\r\n", "\r", "\n\n", "\r\r\n"}, {}, 0},
                             ReceiveCase{"LineEndsAroundALine", {"\n\r\nX\r\n\r"}, {"X"}, 0},
                             ReceiveCase{"EmptyReceive", {"ON", "", "E\n"}, {"ONE"}, 0},
                             ReceiveCase{"NULCutsALinesText", {std::string("AB\0CD\r\n", 7), "EF\r\n"}, {"AB", "EF"}, 0},
                             ReceiveCase{"NULBeforeTheLineEnd", {std::string("A\0\r\nB\n", 6)}, {"A", "B"}, 0},
                             ReceiveCase{"NULAtTheStartDropsTheLine", {std::string("\0Z\r\nC\n", 6)}, {"C"}, 0}),
                         halvtest::CaseName());

TEST(NYFStreamSocketLines, CountsLinesAndStampsTheLastOne)
{
    RecordingSocket s;
    const CSocketStatistics& st = s.GetStatistics();
    EXPECT_FALSE(st.lastMessageTime.IsValid());
    EXPECT_FALSE(st.connectTime.IsValid());
    EXPECT_EQ(st.status.value, "Not Connected");

    s.Feed("\r\n\r\n");
    EXPECT_EQ(st.messagesReceived.value, 0);
    EXPECT_FALSE(st.lastMessageTime.IsValid());

    const halv::OleDateTime before = halv::OleDateTime::GetCurrentTime();
    s.Feed("A\r\nB\nC");
    EXPECT_EQ(st.messagesReceived.value, 2);
    ASSERT_TRUE(st.lastMessageTime.IsValid());
    EXPECT_GE(st.lastMessageTime, before);
    EXPECT_LE(st.lastMessageTime, halv::OleDateTime::GetCurrentTime());
    EXPECT_EQ(st.messagesSent.value, 0);

    // Nothing happens for a count below 1.
    s.ProcessReceivedData(0);
    s.ProcessReceivedData(-1);
    EXPECT_EQ(s.Fill(), 1);
    EXPECT_EQ(st.messagesReceived.value, 2);
}

TEST(NYFStreamSocketLines, CloseInsideOnMessageStopsTheRest)
{
    RecordingSocket s;
    s.closeAfterLines = 2;
    s.Feed("A\nB\nC\nD");
    EXPECT_EQ(s.lines, (Lines{"A", "B"}));
    EXPECT_EQ(s.closes, std::vector<int>{0});
    EXPECT_EQ(s.Fill(), 0);
    s.Feed("E\n");
    EXPECT_EQ(s.lines, (Lines{"A", "B", "E"}));
}

TEST(NYFStreamSocketReceive, AsksForTheRoomLeftBehindTheKeptLine)
{
    ScriptedSocket s;
    s.pending = "0123456789";
    s.OnReceive(0);
    EXPECT_EQ(s.asked.back(), 4095);
    EXPECT_EQ(s.GetLastReceiveCount(), 10);
    s.pending = "\nX";
    s.OnReceive(0);
    EXPECT_EQ(s.asked.back(), 4085);
    EXPECT_EQ(s.lines, Lines{"0123456789"});

    // A failed receive and a reported error change nothing.
    s.OnReceive(0);
    EXPECT_EQ(s.GetLastReceiveCount(), CNYFStreamSocket::kSocketError);
    s.OnReceive(halv::kWsaEConnReset);
    EXPECT_EQ(s.GetLastError(), halv::kWsaEConnReset);
    EXPECT_EQ(s.Fill(), 1);
}

namespace {

const std::string kMax(4094, 'm');     // the longest line that fits
const std::string kTooLong(4095, 't'); // fills the buffer without its end

struct OverlongCase {
    const char* name;
    std::string stream;
    Lines lines;
};

struct NYFStreamSocketOverlong : ::testing::TestWithParam<OverlongCase> {};

} // namespace

TEST_P(NYFStreamSocketOverlong, WithoutALinkTheCutterSkipsItToItsEnd)
{
    const OverlongCase& c = GetParam();
    for (int chunk : {1, 7, 100, 4095, 1 << 20}) {
        ScriptedSocket s;
        s.maxChunk = chunk;
        s.pending = c.stream;
        EXPECT_TRUE(s.Drain()) << "receives of " << chunk;
        EXPECT_EQ(s.lines, c.lines) << "receives of " << chunk;
        EXPECT_EQ(s.Fill(), 0) << "receives of " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(NYFStreamSocketReceive, NYFStreamSocketOverlong,
                         ::testing::Values(
                             OverlongCase{"LongestLineKept", "A\r\n" + kMax + "\r\nB\r\n", {"A", kMax, "B"}},
                             OverlongCase{"LineOf4095Skipped", "A\r\n" + kTooLong + "\r\nB\r\n", {"A", "B"}},
                             OverlongCase{"VeryLongLineSkipped", std::string(20000, 'x') + "\nB\nC\n", {"B", "C"}},
                             OverlongCase{"EndsAsTheBufferFills", std::string(4095, 'y') + "\r\n\r\nB\n", {"B"}},
                             OverlongCase{"TwoLongLinesInARow", std::string(9000, 'p') + "\n" + std::string(5000, 'q') + "\r\nZ\n", {"Z"}}),
                         halvtest::CaseName());

// --- over real TCP -----------------------------------------------------

class NYFStreamSocketTcp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }

    // Connects s and returns the server's side of the link.
    QTcpSocket* connectClient(RecordingSocket& s)
    {
        const size_t before = s.connects.size();
        EXPECT_FALSE(s.Connect("127.0.0.1", server.serverPort()));
        EXPECT_EQ(s.GetLastError(), halv::kWsaEWouldBlock);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.connects.size() > before; }, halvtest::kWaitLimitMs));
        EXPECT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(5000));
        return server.nextPendingConnection();
    }

    // Writes bytes and waits until s has received them, so each write is a
    // receive of its own.
    static void deliver(QTcpSocket* peer, RecordingSocket& s, const std::string& bytes)
    {
        const auto target = s.GetStatistics().bytesReceived.value + static_cast<qint64>(bytes.size());
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.GetStatistics().bytesReceived.value >= target; }, halvtest::kWaitLimitMs));
    }

    QTcpServer server;
};

TEST_F(NYFStreamSocketTcp, ConnectsAsynchronouslyAndCutsLinesAcrossReceives)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(s.connects, std::vector<int>{0});
    EXPECT_TRUE(s.IsConnected());
    EXPECT_EQ(s.GetStatistics().status.value, "Connected");
    EXPECT_TRUE(s.GetStatistics().connectTime.IsValid());

    deliver(peer, s, "ONE\r");
    deliver(peer, s, "\nTWO\r\nTH");
    deliver(peer, s, "");
    deliver(peer, s, "REE");
    deliver(peer, s, "\r\n\r\n");
    deliver(peer, s, "\n\r");
    deliver(peer, s, "FOUR\r\nFIVE\r\n");
    EXPECT_EQ(s.lines, (Lines{"ONE", "TWO", "THREE", "FOUR", "FIVE"}));

    const CSocketStatistics& st = s.GetStatistics();
    EXPECT_EQ(st.messagesReceived.value, 5);
    EXPECT_EQ(st.bytesReceived.value, 33);
    EXPECT_TRUE(st.lastMessageTime.IsValid());
}

TEST_F(NYFStreamSocketTcp, ManyLinesInOneBurstAllArrive)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    std::string burst;
    for (int i = 0; i < 5000; ++i)
        burst += "Q,SYM" + std::to_string(i) + ",1.25,100\r\n";
    deliver(peer, s, burst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.lines.size() == 5000; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(s.lines.front(), "Q,SYM0,1.25,100");
    EXPECT_EQ(s.lines.back(), "Q,SYM4999,1.25,100");
}

TEST_F(NYFStreamSocketTcp, AnOverlongLineDropsTheLinkAsALostOne)
{
    // The longest line the buffer keeps is taken and the link stays; one
    // byte more, past the buffer with an end and a line behind it, or 10 MB
    // with no end at all drop it: the lines before it count, nothing after
    // it does.
    struct Case {
        const char* name;
        size_t length;
        bool ended;
        bool dropped;
    };
    const size_t longest = size_t(halv::kMaxFeedLineBytes);
    for (const Case& c : {Case{"the longest line", longest, true, false},
                          Case{"one byte longer", longest + 1, true, true},
                          Case{"past the buffer", 10000, true, true},
                          Case{"10 MB with no end", size_t(10 << 20), false, true}}) {
        SCOPED_TRACE(c.name);
        RecordingSocket s;
        QTcpSocket* peer = connectClient(s);
        ASSERT_NE(peer, nullptr);
        const std::string line(c.length, 'x');
        peer->write(QByteArray::fromStdString("BEFORE\r\n" + line + (c.ended ? "\r\nAFTER\r\n" : "")));
        if (!c.dropped) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return s.lines.size() == 3; }, halvtest::kWaitLimitMs));
            EXPECT_EQ(s.lines, (Lines{"BEFORE", line, "AFTER"}));
            EXPECT_TRUE(s.closes.empty());
            EXPECT_TRUE(s.IsConnected());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty(); }, halvtest::kWaitLimitMs));
        EXPECT_EQ(s.closes, std::vector<int>{halv::kWsaEMsgSize});
        EXPECT_EQ(s.lines, Lines{"BEFORE"});
        EXPECT_EQ(s.GetOverlongLines(), 1);
        EXPECT_FALSE(s.IsConnected());
        EXPECT_FALSE(s.IsStalled());
    }
}

// Silence never loses a link. With a question, a silent peer is asked and
// shown unanswered (the link kept); one that answers, one that sends now
// and then, and bytes that wait for a reader that reads on its own time are
// never shown stale. Without a question (the default) nothing is asked.
TEST_F(NYFStreamSocketTcp, ASilentPeerIsAskedAndShownNeverLost)
{
    class LaterReader : public RecordingSocket {
    public:
        bool later = false;
        std::vector<int> quiet;
        void OnReceive(int error) override
        {
            if (!later)
                RecordingSocket::OnReceive(error);
        }
    };
    const halv::FeedSilence::Times kQuick{std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                                          std::chrono::milliseconds(200)};
    struct Case {
        const char* name;
        bool asks;      // the link has a question
        bool answers;   // the peer answers it
        bool paced;     // a line every 200 ms, shorter than the question's silence
        bool readLater; // one line, never read
        bool stale;
    };
    for (const Case& c : {Case{"silent", true, false, false, false, true},
                          Case{"answers", true, true, false, false, false},
                          Case{"paced", true, false, true, false, false},
                          Case{"read later", true, false, false, true, false},
                          Case{"no question", false, false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        LaterReader s;
        s.later = c.readLater;
        s.SetQuietTimes(kQuick);
        if (c.asks)
            s.AskWhenQuiet([] { return std::string(halv::kRequestStatsLine); },
                           [&s](int seconds) { s.quiet.push_back(seconds); });
        QTcpSocket* peer = connectClient(s);
        ASSERT_NE(peer, nullptr);
        QByteArray heard;
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
            const QByteArray bytes = peer->readAll();
            heard += bytes;
            if (c.answers && bytes.contains("S,REQUEST STATS")) {
                peer->write("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n");
                peer->flush();
            }
        });
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, peer, [peer] {
            peer->write("T,20240105 09:30:00\r\n");
            peer->flush();
        });
        if (c.paced)
            pace.start(200);
        if (c.readLater) {
            peer->write("WAITING\r\n");
            peer->flush();
        }
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty() || clock.elapsed() >= 4 * kQuick.unansweredAfter.count(); },
                                    halvtest::kWaitLimitMs));
        EXPECT_TRUE(s.closes.empty());
        EXPECT_TRUE(s.IsConnected());
        EXPECT_EQ(s.IsUnanswered(), c.stale);
        EXPECT_EQ(!s.quiet.empty() && s.quiet.back() > 0, c.stale);
        EXPECT_EQ(s.QuestionsSent() > 0, c.stale || c.answers);
        EXPECT_EQ(heard.contains("S,REQUEST STATS\r\n"), c.stale || c.answers);
    }
}

TEST_F(NYFStreamSocketTcp, SendCountsBytesOnly)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    const char hello[] = "S,SET CLIENT NAME,HalvNyro.exe\n";
    EXPECT_EQ(s.Send(hello, static_cast<int>(std::strlen(hello))), 31);
    EXPECT_EQ(s.GetLastError(), 0);
    EXPECT_EQ(s.GetStatistics().bytesSent.value, 31);
    EXPECT_EQ(s.GetStatistics().messagesSent.value, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->bytesAvailable() >= 31; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(peer->readAll(), QByteArray(hello));

    // A second connect on a connected socket is refused.
    EXPECT_FALSE(s.Connect("127.0.0.1", server.serverPort()));
    EXPECT_EQ(s.GetLastError(), halv::kWsaEIsConn);
}

TEST_F(NYFStreamSocketTcp, CloseReportsOnCloseAndTheLinkCanBeMadeAgain)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    deliver(peer, s, "A\r\nPART");
    ASSERT_EQ(s.Send("BYE\n", 4), 4);
    s.Close();
    EXPECT_EQ(s.closes, std::vector<int>{0});
    EXPECT_EQ(s.GetLastError(), 0);
    EXPECT_EQ(s.Fill(), 0);
    EXPECT_FALSE(s.IsConnected());
    EXPECT_EQ(s.GetStatistics().status.value, "Not Connected");
    // The peer gets what was sent, then the end of the link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(peer->readAll(), QByteArray("BYE\n"));

    EXPECT_EQ(s.Send("X", 1), CNYFStreamSocket::kSocketError);
    EXPECT_EQ(s.GetLastError(), halv::kWsaENotSock);

    // Statistics live on across a new link.
    QTcpSocket* again = connectClient(s);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(s.connects, (std::vector<int>{0, 0}));
    deliver(again, s, "B\r\n");
    EXPECT_EQ(s.lines, (Lines{"A", "B"}));
    EXPECT_EQ(s.GetStatistics().messagesReceived.value, 2);
    EXPECT_EQ(s.GetStatistics().bytesReceived.value, 10);
    EXPECT_EQ(s.GetStatistics().bytesSent.value, 4);
    EXPECT_EQ(s.GetStatistics().status.value, "Connected");
}

TEST_F(NYFStreamSocketTcp, PeerCloseDeliversTheLastLinesFirst)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    peer->write("LAST\r\nUNFINISHED");
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(s.lines, Lines{"LAST"});
    EXPECT_EQ(s.closes, std::vector<int>{0});
    EXPECT_EQ(s.GetStatistics().status.value, "Not Connected");
    char buf[8];
    EXPECT_EQ(s.Receive(buf, sizeof buf), 0); // the end of the stream
}

TEST_F(NYFStreamSocketTcp, ShutDownThenCloseLetsThePeerReadEverything)
{
    RecordingSocket s;
    QTcpSocket* peer = connectClient(s);
    ASSERT_NE(peer, nullptr);
    const std::string big(1 << 20, 'z');
    ASSERT_EQ(s.Send(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    EXPECT_TRUE(s.ShutDown(2));
    s.Close();
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += peer->readAll();
            return got.size() == static_cast<qsizetype>(big.size())
                   && peer->state() == QAbstractSocket::UnconnectedState;
        },
        halvtest::kWaitLimitMs));
    EXPECT_EQ(s.closes, std::vector<int>{0});
}

// Reconnects from inside OnConnect, as a link to a feed client that is still
// starting does.
class RetryingSocket : public RecordingSocket {
public:
    quint16 port = 0;
    void OnConnect(int error) override
    {
        RecordingSocket::OnConnect(error);
        if (error != 0 && connects.size() < 1000)
            Connect("127.0.0.1", port);
    }
};

TEST(NYFStreamSocketConnect, RefusedConnectIsReportedInOnConnect)
{
    RecordingSocket s;
    const quint16 port = halvtest::freePort();
    EXPECT_FALSE(s.Connect("127.0.0.1", port));
    EXPECT_EQ(s.GetLastError(), halv::kWsaEWouldBlock);
    EXPECT_TRUE(s.connects.empty()); // never from inside Connect
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.connects.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(s.connects, std::vector<int>{halv::kWsaEConnRefused});
    EXPECT_EQ(s.GetLastError(), halv::kWsaEConnRefused);
    EXPECT_EQ(s.GetStatistics().status.value, "Not Connected");
    EXPECT_FALSE(s.GetStatistics().connectTime.IsValid());
    EXPECT_TRUE(s.closes.empty());
}

TEST(NYFStreamSocketConnect, ReconnectFromOnConnectReachesALateServer)
{
    RetryingSocket s;
    s.port = halvtest::freePort();
    s.Connect("127.0.0.1", s.port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.connects.empty(); }, halvtest::kWaitLimitMs));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, s.port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.connects.empty() && s.connects.back() == 0; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(s.IsConnected());
    EXPECT_EQ(s.GetStatistics().status.value, "Connected");
}

TEST(NYFStreamSocketConnect, CloseWhileConnectingReportsNoConnect)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    RecordingSocket s;
    s.Connect("127.0.0.1", server.serverPort());
    s.Close();
    EXPECT_EQ(s.closes, std::vector<int>{0});
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(s.connects.empty());
    EXPECT_EQ(s.Send("x", 1), CNYFStreamSocket::kSocketError);
}

TEST(NYFStreamSocketConnect, DestroyedSocketGetsNoLateCalls)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto* s = new RecordingSocket;
    s->Connect("127.0.0.1", server.serverPort());
    delete s; // a queued outcome must not reach the freed object
    ASSERT_TRUE(server.waitForNewConnection(halvtest::kWaitLimitMs));
    QTcpSocket* peer = server.nextPendingConnection();
    peer->write("LINE\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(runPostedEvents());
}

// --- a peer that takes nothing -----------------------------------------

TEST(NYFStreamSocketStall, APeerThatTakesNothingIsDroppedAsALostLink)
{
    // 100,000 watches in one send, or one by one until the bound: no send
    // waits, what waits stays bounded, and the link ends as a lost one.
    for (const bool oneSend : {true, false}) {
        SCOPED_TRACE(oneSend ? "one send" : "watch by watch");
        halvtest::FloodPeer peer({.reads = false});
        RecordingSocket s;
        s.SetStallAfter(std::chrono::milliseconds(500));
        EXPECT_FALSE(s.Connect("127.0.0.1", peer.port()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.connects == std::vector<int>{0}; }, halvtest::kWaitLimitMs));
        const auto watch = [](int i) { return "wS" + std::to_string(i) + "\n"; };
        if (oneSend) {
            std::string watches;
            for (int i = 0; i < 100000; ++i)
                watches += watch(i);
            EXPECT_EQ(s.Send(watches.data(), int(watches.size())), int(watches.size()));
        } else {
            int refused = -1;
            for (int i = 0; i < 1000000 && refused < 0; ++i) {
                const std::string line = watch(i);
                if (s.Send(line.data(), int(line.size())) != int(line.size()))
                    refused = i;
            }
            EXPECT_GT(refused, 0);
            EXPECT_EQ(s.GetLastError(), halv::kWsaENoBufs);
            EXPECT_LE(s.GetStatistics().bytesSent.value, qint64(halv::kMaxUnsentBytes) * 4);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty(); }, 30000));
        EXPECT_EQ(s.closes, std::vector<int>{halv::kWsaETimedOut});
        EXPECT_TRUE(s.IsStalled());
        EXPECT_FALSE(s.IsConnected());
        EXPECT_EQ(s.Send("wIBM\n", 5), CNYFStreamSocket::kSocketError);
    }
}

// A peer that never reads, with a send every interval from the moment
// bytes wait: the sends are no progress, and the link is dropped once bytes
// have waited the stall time with none taken.
TEST(NYFStreamSocketStall, SmallSendsEveryTwoSecondsDoNotKeepAHungPeersLinkUp)
{
    halvtest::FloodPeer peer({.reads = false});
    RecordingSocket s;
    s.Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.connects == std::vector<int>{0}; }, halvtest::kWaitLimitMs));
    // More than the peer's kernel takes: some of it waits from here on.
    const std::string fill(1 << 20, 'f');
    ASSERT_EQ(s.Send(fill.data(), int(fill.size())), int(fill.size()));
    QElapsedTimer waited;
    waited.start();
    const std::string small(1024, 's');
    QTimer sends;
    int sent = 0;
    QObject::connect(&sends, &QTimer::timeout, [&] { sent += s.Send(small.data(), int(small.size())) > 0; });
    sends.start(2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty(); }, halv::kSendStallMs + 5000))
        << "still up after " << waited.elapsed() << " ms and " << sent << " sends";
    EXPECT_LE(waited.elapsed(), halv::kSendStallMs + 2500);
    EXPECT_GE(sent, 3);
    EXPECT_EQ(s.closes, std::vector<int>{halv::kWsaETimedOut});
    EXPECT_TRUE(s.IsStalled());
}

namespace {

// A peer of the test's own, served on the test's thread. Qt keeps at most a
// byte of what it has not read, so the rest stays in the kernel.
struct PeerCase {
    const char* name;
    int readEveryMs;  // one byte each time; 0: never
    bool closes;      // closes while the client's bytes wait
    bool stalled;     // the client drops the link as stalled
};

struct NYFStreamSocketSlowPeer : ::testing::TestWithParam<PeerCase> {};

} // namespace

TEST_P(NYFStreamSocketSlowPeer, OnlyBytesTakenCountAsProgress)
{
    const PeerCase& c = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    RecordingSocket s;
    s.SetStallAfter(std::chrono::milliseconds(1500));
    s.Connect("127.0.0.1", server.serverPort());
    ASSERT_TRUE(server.waitForNewConnection(halvtest::kWaitLimitMs));
    QTcpSocket* peer = server.nextPendingConnection();
    peer->setReadBufferSize(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.connects == std::vector<int>{0}; }, halvtest::kWaitLimitMs));
    const std::string waiting(4 << 20, 'w'); // 4 MB: most of it waits
    ASSERT_EQ(s.Send(waiting.data(), int(waiting.size())), int(waiting.size()));
    QTimer reads;
    QObject::connect(&reads, &QTimer::timeout, [&] { peer->read(1); });
    if (c.readEveryMs > 0)
        reads.start(c.readEveryMs);
    if (c.closes) {
        // Unread bytes in its queue: the close resets the link.
        ASSERT_TRUE(runPostedEvents());
        peer->abort();
    }
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.closes.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(s.IsStalled(), c.stalled);
    EXPECT_FALSE(s.IsConnected());
    if (c.stalled)
        EXPECT_EQ(s.closes, std::vector<int>{halv::kWsaETimedOut});
    else
        EXPECT_LT(clock.elapsed(), halv::kSendStallMs / 2); // told at once, not by the stall clock
}

INSTANTIATE_TEST_SUITE_P(NYFStreamSocketStall, NYFStreamSocketSlowPeer,
                         ::testing::Values(PeerCase{"NeverReads", 0, false, true},
                                           // Its window stays shut: nothing leaves our queue.
                                           PeerCase{"ReadsAByteASecond", 1000, false, true},
                                           PeerCase{"ClosesWhileFourMegabytesWait", 0, true, false}),
                         halvtest::CaseName());

// --- a peer that never pauses ------------------------------------------

TEST(NYFStreamSocketFlood, TheEventLoopRunsWhileEveryLineIsReadInOrder)
{
    // Counts the lines and checks their order without keeping them; each
    // line costs some work, as a window's does, so the peer stays ahead.
    class CountingSocket : public CNYFStreamSocket {
    public:
        long count = 0;
        long outOfOrder = 0;
        void OnMessage(const char* line) override
        {
            outOfOrder += std::to_string(count) != line;
            ++count;
            volatile unsigned work = 0;
            for (unsigned k = 0; k < 20000; ++k)
                work = work + k;
        }
    };
    constexpr long kLines = 60000;
    halvtest::FloodPeer peer({.count = kLines, .line = [](long i) { return std::to_string(i) + "\n"; }});
    CountingSocket s;
    // A timer due at every turn of the event loop: it must keep firing while
    // the flood runs, not only once it is read to its end.
    int turnsDuringFlood = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { turnsDuringFlood += s.count > 0 && s.count < kLines; });
    turns.start(0);
    s.Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.count >= kLines; }, 60000));
    EXPECT_GE(turnsDuringFlood, 10);
    EXPECT_EQ(s.count, kLines);
    EXPECT_EQ(s.outOfOrder, 0);
}

TEST(NYFStreamSocketFlood, AnEventLoopInsideAHandlerNeverEntersTheReadAgain)
{
    // A handler that runs an event loop now and then, as a modal box does,
    // while reads go on from queued turns: the lines still come once each,
    // in order, never from inside one another.
    class NestingSocket : public CNYFStreamSocket {
    public:
        long count = 0;
        long outOfOrder = 0;
        int depth = 0;
        int deepest = 0;
        void OnMessage(const char* line) override
        {
            deepest = std::max(deepest, ++depth);
            outOfOrder += std::to_string(count) != line;
            ++count;
            volatile unsigned work = 0;
            for (unsigned k = 0; k < 20000; ++k)
                work = work + k;
            if (count % 100 == 0)
                QCoreApplication::processEvents();
            --depth;
        }
    };
    constexpr long kLines = 20000;
    halvtest::FloodPeer peer({.count = kLines, .line = [](long i) { return std::to_string(i) + "\n"; }});
    NestingSocket s;
    s.Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.count >= kLines; }, 60000));
    EXPECT_EQ(s.deepest, 1);
    EXPECT_EQ(s.count, kLines);
    EXPECT_EQ(s.outOfOrder, 0);
}

// A subclass that reads on its own time (from a timer, in budgets) against a
// peer that sends without pause: Qt keeps only a bounded part of what came,
// the rest waits in the kernel, so the peer is paced to the reader; all of it
// is read, in order, once the reader takes it.
TEST(NYFStreamSocketLaterReader, WhatItHasNotReadWaitsInTheKernelNotInMemory)
{
    class LaterReader : public CNYFStreamSocket {
    public:
        void OnReceive(int) override {} // the owner's timer reads
        long bytes = 0;
        bool inOrder = true;
        // One turn of the owner's timer: up to budget bytes.
        bool ReadSome(long budget)
        {
            char buffer[8192];
            for (long taken = 0; taken < budget;) {
                const int n = Receive(buffer, int(sizeof buffer));
                if (n <= 0)
                    return false;
                for (int i = 0; i < n; ++i, ++bytes)
                    inOrder = inOrder && buffer[i] == char('0' + bytes % 100 / 10);
                taken += n;
            }
            return true;
        }
    };
    constexpr long kLines = 300000; // 30 MB of 100-byte lines
    halvtest::FloodPeer peer({.count = kLines, .line = [](long i) {
        std::string line;
        for (int k = 0; k < 99; ++k)
            line += char('0' + (i * 100 + k) % 100 / 10);
        return line + char('0' + (i * 100 + 99) % 100 / 10);
    }});
    LaterReader s;
    s.Connect("127.0.0.1", peer.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.IsConnected(); }, halvtest::kWaitLimitMs));
    // Nothing read yet: once Qt holds its share, the kernel's queue fills.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.clientReceiveQueue() > 512 * 1024; }, halvtest::kWaitLimitMs))
        << "the client's kernel queue stays at " << peer.clientReceiveQueue() << " bytes: Qt takes it all in";
    EXPECT_FALSE(peer.done());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        s.ReadSome(1 << 20);
        return s.bytes >= kLines * 100;
    }, 60000)) << s.bytes;
    EXPECT_EQ(s.bytes, kLines * 100);
    EXPECT_TRUE(s.inOrder);
}
