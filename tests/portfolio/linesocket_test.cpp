// The line socket: the ring on its own, then over TCP against the feed
// client and against a server of the test's own that sends exactly what a
// case needs.
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/linesocket/brxsock.h"
#include "controls/linesocket/circularbuffer.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogscript.h"
#include "platform/messagethread.h"
#include "platform/windowhandle.h"
#include "nyrolinklog.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "support/takemessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace halv;
using namespace halv::portfolio;

namespace {

constexpr int kLimitMs = 30000;

// A window that keeps every message it gets, with a copy of the line.
struct TestWindow {
    struct Got {
        MsgId msg;
        WParam wParam;
        std::string line;
    };
    TestWindow()
    {
        handle.setProcedure([this](MsgId msg, WParam wParam, LParam lParam) -> LResult {
            const bool isLine = msg == WM_FEED_QUOTE_LINE || msg == WM_FEED_OTHER_LINE
                                || msg == portfolio::WM_FEED_CHECKED_SYMBOLS;
            got.push_back({msg, wParam, isLine ? std::string(reinterpret_cast<const char*>(lParam)) : std::string()});
            return 0;
        });
    }
    int Count(MsgId msg) const
    {
        int n = 0;
        for (const Got& g : got)
            n += g.msg == msg;
        return n;
    }
    bool Has(MsgId msg, const std::string& prefix) const
    {
        for (const Got& g : got)
            if (g.msg == msg && g.line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    Hwnd hwnd() const { return handle.hwnd(); }
    std::vector<Got> got;
    WindowHandle handle;
};

// A loopback listener of the test's own, driven with plain calls.
struct Listener {
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (peer >= 0)
            ::close(peer);
        ::close(fd);
    }
    void Accept() { peer = ::accept(fd, nullptr, nullptr); }
    void Send(const std::string& bytes) { ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void ClosePeer()
    {
        ::close(peer);
        peer = -1;
    }
    // The bytes the client sent so far, waiting up to the limit for want.
    std::string Received(const std::string& want)
    {
        QElapsedTimer timer;
        timer.start();
        while (received.find(want) == std::string::npos && timer.elapsed() < kLimitMs) {
            char buf[4096];
            const ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                received.append(buf, std::size_t(n));
            else
                QTest::qWait(1); // hands the event loop a turn while waiting
        }
        return received;
    }
    // Takes what the client sent, without waiting; its questions so far.
    int Questions()
    {
        char buf[4096];
        for (ssize_t n; (n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            received.append(buf, std::size_t(n));
        int count = 0;
        for (size_t at = 0; (at = received.find("S,REQUEST STATS\r\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }
    int fd = -1;
    int peer = -1;
    quint16 port = 0;
    std::string received;
};

// What the window was told of the link's quiet, in order.
std::vector<WParam> QuietTold(const TestWindow& window)
{
    std::vector<WParam> told;
    for (const TestWindow::Got& g : window.got)
        if (g.msg == WM_FEED_QUIET)
            told.push_back(g.wParam);
    return told;
}

} // namespace

TEST(CircularBuffer, LinesComeOutWholeWhateverTheWrites)
{
    CCircularBuffer ring(16, '\n');
    char line[16];
    ASSERT_TRUE(ring.Write("Q,AB", 4));
    EXPECT_FALSE(ring.ReadLine(line, 16));
    EXPECT_STREQ(line, "");
    ASSERT_TRUE(ring.Write("C\r\nP", 4));
    ASSERT_TRUE(ring.ReadLine(line, 16));
    EXPECT_STREQ(line, "Q,ABC\r"); // the CR stays
    EXPECT_FALSE(ring.ReadLine(line, 16));
    // Wrapping round the end of the storage.
    ASSERT_TRUE(ring.Write("1234567\n", 8));
    ASSERT_TRUE(ring.ReadLine(line, 16));
    EXPECT_STREQ(line, "P1234567");
    // A line must fit maxLength with its delimiter; a longer one stays.
    ASSERT_TRUE(ring.Write("abcd\n", 5));
    EXPECT_FALSE(ring.ReadLine(line, 4));
    ASSERT_TRUE(ring.ReadLine(line, 5));
    EXPECT_STREQ(line, "abcd");
    // A full ring drops its oldest line.
    ASSERT_TRUE(ring.Write("old\nnew", 7));
    EXPECT_FALSE(ring.Write("-and-more\n", 10));
    ASSERT_TRUE(ring.ReadLine(line, 16));
    EXPECT_STREQ(line, "new-and-more");
    EXPECT_TRUE(ring.IsEmpty());
}

class LineSocketFeed : public testing::Test {
protected:
    LineSocketFeed()
        : logPath(halvtest::tempRoot() + QStringLiteral("/nyrolink-portfolio.log")),
          feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0", "--log", logPath})
    {
    }
    void SetUp() override
    {
        QFile::remove(logPath);
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.StartConnect(feed.level1, window.hwnd()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_CONNECT_RESULT) == 1; }, kLimitMs));
        EXPECT_EQ(window.got.front().wParam, 1u);
    }
    // The level-1 lines of the log, without their port and connection.
    QList<QByteArray> Logged() const { return halvtest::LoggedLines(logPath, feed.level1); }
    QString logPath;
    halvtest::TestFeed feed;
    TestWindow window;
    CBrxSock socket;
};

TEST_F(LineSocketFeed, NamesItselfFirstAndTheLogMarksTheLinksEnds)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().size() >= 2; }, kLimitMs));
    EXPECT_EQ(Logged().mid(0, 2), (QList<QByteArray>{"+", "S,SET CLIENT NAME,HalvNyro Ticker"}));
    EXPECT_TRUE(socket.Disconnect());
    EXPECT_FALSE(socket.Disconnect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("-"); }, kLimitMs));
}

TEST_F(LineSocketFeed, QuotesAndTheFeedsListOfUnknownSymbols)
{
    ASSERT_TRUE(socket.SendRequest("wIBM\nwMSFT\nwNOSUCHSYM\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window.Has(WM_FEED_QUOTE_LINE, "P,IBM,") && window.Has(WM_FEED_QUOTE_LINE, "P,MSFT,")
                   && window.Has(portfolio::WM_FEED_CHECKED_SYMBOLS, "r99,");
        },
        kLimitMs));
    for (const TestWindow::Got& g : window.got) {
        if (g.msg == WM_FEED_CONNECT_RESULT)
            continue;
        EXPECT_EQ(g.wParam, reinterpret_cast<WParam>(&socket));
        if (g.line.rfind("r99,", 0) == 0) {
            EXPECT_EQ(CheckedSymbolsText(g.line),
                      QStringLiteral("The following symbols are invalid: NOSUCHSYM\n\n"
                                     "They will not be shown with a current price."));
        }
        QString symbol, price;
        if (g.msg == WM_FEED_QUOTE_LINE && ParseQuoteLine(g.line, symbol, price)) {
            EXPECT_TRUE(symbol == QLatin1String("IBM") || symbol == QLatin1String("MSFT")) << g.line;
            EXPECT_GE(price.size() - price.indexOf(QLatin1Char('.')), 5) << g.line;
        }
    }
}

TEST_F(LineSocketFeed, AcknowledgesAfterThe99thCountedLine)
{
    ASSERT_TRUE(socket.SendRequest("wIBM\nwMSFT\nwINTC\nwCSCO\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (window.Count(WM_FEED_QUOTE_LINE) < CBrxSock::kLinesPerAck)
                feed.step(1);
            return window.Count(WM_FEED_QUOTE_LINE) >= CBrxSock::kLinesPerAck;
        },
        kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("A"); }, kLimitMs));
}

TEST_F(LineSocketFeed, AClockThatStandsKeepsTheLinkLiveAndUnasked)
{
    ASSERT_TRUE(socket.SendRequest("wIBM\n", window.hwnd(), WM_FEED_OTHER_LINE));
    const auto timeLines = [&] {
        int n = 0;
        for (const TestWindow::Got& g : window.got)
            n += g.msg == WM_FEED_OTHER_LINE && g.line.rfind("T,", 0) == 0;
        return n;
    };
    // The feed tells its standing time every second: nothing to ask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeLines() >= 4; }, kLimitMs));
    EXPECT_EQ(window.Count(WM_FEED_LINK_STATUS), 0);
    EXPECT_EQ(window.Count(WM_FEED_QUIET), 0);
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_EQ(socket.QuestionsSent(), 0);
}

TEST(LineSocket, ALineSplitAcrossReceivesArrivesOnce)
{
    Listener server;
    TestWindow window;
    CBrxSock socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.StartConnect(server.port, window.hwnd()));
    server.Accept();
    ASSERT_NE(server.Received("HalvNyro Ticker\n").find("S,SET CLIENT NAME,HalvNyro Ticker\n"), std::string::npos);
    ASSERT_TRUE(socket.SendRequest("wAB\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    server.Received("wAB\n");
    server.Send("Q,AB,1,12.");
    ASSERT_TRUE(socket.SendRequest("wCD\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    server.Received("wCD\n"); // the first part has had its time to arrive
    server.Send("5,x\r\nE,CD,Not Found,\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(portfolio::WM_FEED_CHECKED_SYMBOLS) == 1; }, kLimitMs));
    ASSERT_EQ(window.Count(WM_FEED_QUOTE_LINE), 1);
    EXPECT_TRUE(window.Has(WM_FEED_QUOTE_LINE, "Q,AB,1,12.5,x\r"));
    EXPECT_TRUE(socket.Acknowledges());
}

TEST(LineSocket, AFastStreamLosesNoLine)
{
    Listener server;
    TestWindow window;
    CBrxSock socket;
    socket.SetAcknowledge(false);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.StartConnect(server.port, window.hwnd()));
    server.Accept();
    ASSERT_TRUE(socket.SendRequest("wIBM\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    constexpr int kLines = 5000; // several full receives
    std::string stream;
    for (int i = 0; i < kLines; ++i)
        stream += "Q,IBM," + std::to_string(i) + ",121.50,0.22,6200000,17,121.49,121.51,300,500\r\n";
    std::thread writer([&] { server.Send(stream); });
    const bool all = TakeMessagesUntil([&] { return window.Count(WM_FEED_QUOTE_LINE) == kLines; }, kLimitMs);
    writer.join();
    ASSERT_TRUE(all) << window.Count(WM_FEED_QUOTE_LINE);
    EXPECT_EQ(window.got.back().line, "Q,IBM," + std::to_string(kLines - 1) + ",121.50,0.22,6200000,17,121.49,121.51,300,500\r");
}

TEST(LineSocket, AClosedPortPostsTheFailureThenSaysWhy)
{
    Listener unused;
    const quint16 port = unused.port;
    ::close(unused.fd);
    unused.fd = ::socket(AF_INET, SOCK_STREAM, 0); // nothing listens on port now
    DialogScript script;
    TestWindow window;
    CBrxSock socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.StartConnect(port, window.hwnd()));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, QStringLiteral("Asynchronous Socket Error"));
    EXPECT_EQ(script.last()->text, QStringLiteral("Socket Connect Error - Error Number 10061"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_CONNECT_RESULT) == 1; }, kLimitMs));
    EXPECT_EQ(window.got.front().wParam, 0u);
    EXPECT_FALSE(socket.IsConnected());
    // Requests on a link that is not there fail without a word.
    EXPECT_FALSE(socket.SendRequest("wIBM\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
}

TEST(LineSocket, DisconnectEndsAWaitingReaderAndTheEndIsPosted)
{
    // A reader that waits in its receive, and one that waits for this very
    // thread to take a line: both end, and are waited for.
    for (const bool linesWaiting : {false, true}) {
        SCOPED_TRACE(linesWaiting ? "waiting to hand over a line" : "waiting in a receive");
        Listener server;
        TestWindow window;
        auto socket = std::make_unique<CBrxSock>();
        ASSERT_TRUE(socket->Create());
        ASSERT_TRUE(socket->StartConnect(server.port, window.hwnd()));
        server.Accept();
        if (linesWaiting) {
            ASSERT_TRUE(socket->SendRequest("wAB\n", window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
            server.Send("Q,AB,1,2\nQ,AB,1,3\nQ,AB,1,4\n");
            // This thread takes no messages until the socket is gone.
            server.Received("wAB\n");
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(socket->Disconnect());
        socket.reset();
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_LINK_STATUS) == 1; }, kLimitMs));
    }
}

TEST(LineSocket, TheFeedClosingTheLinkIsReported)
{
    Listener server;
    TestWindow window;
    CBrxSock socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.StartConnect(server.port, window.hwnd()));
    server.Accept();
    server.ClosePeer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_LINK_STATUS) == 1; }, kLimitMs));
    // The link stays marked connected until Disconnect, as a retry expects.
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_TRUE(socket.Disconnect());
}

// Silence never ends the link. A feed that falls silent (after the time,
// half a line or quotes) is asked and its window told it does not answer,
// the link kept; one that tells the time more often than the question's
// silence is never asked; one that answers is never shown stale, and when it
// hangs and goes on, its window is told it answers again.
TEST(LineSocket, ASilentFeedIsAskedShownAndKept)
{
    const FeedSilence::Times kQuick{std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                                    std::chrono::milliseconds(200)};
    enum class Feed { Silent, HalfALineThenSilent, TimeLinesOnly, QuotesWithoutTime, AnswersThenHangs };
    for (const Feed kind : {Feed::Silent, Feed::HalfALineThenSilent, Feed::TimeLinesOnly, Feed::QuotesWithoutTime,
                            Feed::AnswersThenHangs}) {
        SCOPED_TRACE(int(kind));
        Listener server;
        TestWindow window;
        CBrxSock socket;
        socket.SetQuietTimes(kQuick);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.StartConnect(server.port, window.hwnd()));
        server.Accept();
        ASSERT_TRUE(socket.SendRequest("wAB\n", window.hwnd(), WM_FEED_OTHER_LINE));
        if (kind == Feed::QuotesWithoutTime) {
            server.Send("S,KEYOK\nP,AB,1,12.5\nQ,AB,1,12.6\nQ,AB,1,12.7\n");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_QUOTE_LINE) == 3; }, kLimitMs));
        } else {
            server.Send("T,20261216 10:00:00\n");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.Count(WM_FEED_OTHER_LINE) == 1; }, kLimitMs));
        }
        if (kind == Feed::HalfALineThenSilent)
            server.Send("Q,AB,1,");
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { server.Send("T,20261216 10:00:00\n"); });
        if (kind == Feed::TimeLinesOnly)
            clock.start(200);
        // Some ten of the question's silences; the answering feed answers each.
        int answered = 0;
        QElapsedTimer span;
        span.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (kind == Feed::AnswersThenHangs)
                    for (const int asked = server.Questions(); answered < asked; ++answered)
                        server.Send("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n");
                return window.Count(WM_FEED_LINK_STATUS) > 0 || span.elapsed() >= 10 * kQuick.askAfter.count();
            },
            kLimitMs));
        EXPECT_EQ(window.Count(WM_FEED_LINK_STATUS), 0);
        EXPECT_TRUE(socket.IsConnected());
        const bool stale = kind != Feed::TimeLinesOnly && kind != Feed::AnswersThenHangs;
        EXPECT_EQ(socket.IsUnanswered(), stale);
        EXPECT_EQ(!QuietTold(window).empty(), stale);
        if (stale)
            EXPECT_GT(QuietTold(window).back(), 0u);
        EXPECT_EQ(socket.QuestionsSent() > 0, kind != Feed::TimeLinesOnly);
        EXPECT_TRUE(socket.SendRequest("wIBM\n", window.hwnd(), WM_FEED_OTHER_LINE));
        if (kind == Feed::AnswersThenHangs) {
            EXPECT_GT(answered, 0);
            // It hangs: told; then goes on: told again at once.
            ASSERT_TRUE(QTest::qWaitFor([&] { return socket.IsUnanswered(); }, kLimitMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !QuietTold(window).empty(); }, kLimitMs));
            EXPECT_GT(QuietTold(window).back(), 0u);
            server.Send("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n");
            QElapsedTimer back;
            back.start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QuietTold(window).back() == 0; }, kLimitMs));
            EXPECT_LT(back.elapsed(), 2000);
            EXPECT_FALSE(socket.IsUnanswered());
            EXPECT_EQ(window.Count(WM_FEED_LINK_STATUS), 0);
        }
        socket.Disconnect();
    }
}

// Under the real question times: a feed that sends only what a level-1 feed
// must (the key prompt and its answer, the account line, the server list, "S,SERVER
// CONNECTED" and a watched symbol's summary, update and fundamental lines),
// tells the time never, once or twice, and then answers nothing, is asked,
// shown unanswered within 45 s of its last line, and keeps the link through
// 50 s: it still takes requests.
TEST(LineSocket, AQuietFeedThatAnswersNothingIsShownUnansweredAndKept)
{
    constexpr qint64 kQuietMs = 50000;
    struct Link {
        int timeLines;
        Listener server;
        TestWindow window;
        CBrxSock socket;
        qint64 staleAt = -1;
    };
    Link quiet{0}, once{1}, told{2};
    for (Link* link : {&quiet, &once, &told}) {
        ASSERT_TRUE(link->socket.Create());
        ASSERT_TRUE(link->socket.StartConnect(link->server.port, link->window.hwnd()));
        link->server.Accept();
        link->server.Send("S,KEY,NYRO\nS,KEYOK\nS,CUST,real_time,127.0.0.1,60002,halvtest,4.9,0,0,\n"
                          "S,IP,127.0.0.1 60001,,,,,,,,,,,\nS,SERVER CONNECTED\n");
        ASSERT_TRUE(link->socket.SendRequest("wIBM\n", link->window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
        ASSERT_NE(link->server.Received("wIBM\n").find("wIBM\n"), std::string::npos);
        std::string timeLines;
        for (int i = 0; i < link->timeLines; ++i)
            timeLines += "T,20261216 10:00:00\n";
        link->server.Send(timeLines + "P,IBM,121.50,121.40,121.60\nQ,IBM,121.55,121.45,121.60\n"
                                      "Q,IBM,121.60,121.50,121.70\nF,IBM,,,,,,,,,,,,,,,INTL BUSINESS MACHINES\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->window.Count(WM_FEED_QUOTE_LINE) == 4; }, kLimitMs));
    }
    // Quiet from here on. Until 50 s have passed or a link is lost.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool lost = false;
            for (Link* link : {&quiet, &once, &told}) {
                if (link->staleAt < 0 && !QuietTold(link->window).empty() && QuietTold(link->window).back() > 0)
                    link->staleAt = clock.elapsed();
                lost |= link->window.Count(WM_FEED_LINK_STATUS) > 0;
            }
            return lost || clock.elapsed() >= kQuietMs;
        },
        int(kQuietMs) + 15000));
    EXPECT_GE(clock.elapsed(), kQuietMs);
    for (Link* link : {&quiet, &once, &told}) {
        SCOPED_TRACE(link->timeLines);
        EXPECT_EQ(link->window.Count(WM_FEED_LINK_STATUS), 0);
        EXPECT_TRUE(link->socket.IsConnected());
        EXPECT_TRUE(link->socket.IsUnanswered());
        EXPECT_GE(link->staleAt, kQuietAskMs);
        EXPECT_LE(link->staleAt, 45000);
        EXPECT_NE(link->server.Received("S,REQUEST STATS\r\n").find("S,REQUEST STATS\r\n"), std::string::npos);
        EXPECT_TRUE(link->socket.SendRequest("wMSFT\n", link->window.hwnd(), portfolio::WM_FEED_CHECKED_SYMBOLS));
        EXPECT_NE(link->server.Received("wMSFT\n").find("wMSFT\n"), std::string::npos);
    }
    for (Link* link : {&quiet, &once, &told})
        link->socket.Disconnect();
}
