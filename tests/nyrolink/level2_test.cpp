// The level-2 port over real TCP: the open line on connect, the book lines
// and their field layout, names, time lines, spread books, determinism.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/level2server.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace nyro;

namespace {

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// One maker as the client keeps it, from the '2' and 'Z' lines.
struct Maker {
    double bid = 0, ask = 0;
    bool bidQuoted = false, askQuoted = false;
    std::string cond;
};

class Level2 : public ::testing::Test {
protected:
    void Start(const QString& start = {}, uint64_t seed = 1)
    {
        QStringList args{"--manual-clock", "--news-interval", "0", "--seed", QString::number(seed)};
        if (!start.isEmpty())
            args << "--start" << start;
        feed = std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::InProcess, args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        service = &feed->service();
    }
    // The book of one symbol from every line seen so far.
    static void Apply(FeedClient& c, std::map<std::string, Maker>& book, const std::string& symbol)
    {
        c.pump();
        book.clear();
        for (const std::string& l : c.lines) {
            if (!startsWith(l, "2," + symbol + ",") && !startsWith(l, "Z," + symbol + ","))
                continue;
            const auto f = splitFields(l);
            Maker& m = book[f[2]];
            m.bid = std::stod(f[3]);
            m.ask = std::stod(f[4]);
            m.cond = f[9];
            m.bidQuoted = f[11] != "F";
            m.askQuoted = f[12] != "F";
        }
    }
    // Best quoting bid and ask of the makers that are not closed positions.
    static std::pair<double, double> Best(const std::map<std::string, Maker>& book)
    {
        double bid = -1e9, ask = 1e9;
        for (const auto& [id, m] : book) {
            if (m.cond == "4C")
                continue;
            if (m.bidQuoted)
                bid = std::max(bid, m.bid);
            if (m.askQuoted)
                ask = std::min(ask, m.ask);
        }
        return {bid, ask};
    }
    bool MatchesEngine(FeedClient& c, std::map<std::string, Maker>& book, const std::string& symbol)
    {
        Apply(c, book, symbol);
        const QuoteState& s = service->engine().quoteUpToNow(service->engine().universe().find(symbol));
        const auto [bid, ask] = Best(book);
        return std::fabs(bid - s.bid) < 1e-6 && std::fabs(ask - s.ask) < 1e-6;
    }
    std::unique_ptr<halvtest::TestFeed> feed;
    FeedService* service = nullptr;
};

// The lines of a run without the time lines that only repeat the session's
// time: the feed tells it every wall-clock second while its clock stands.
std::vector<std::string> SteppedLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::string told = "T,20240105 09:30:00"; // the manual clock's start
    for (const std::string& l : lines) {
        if (startsWith(l, "T,")) {
            if (l == told)
                continue;
            told = l;
        }
        out.push_back(l);
    }
    return out;
}

} // namespace

TEST_F(Level2, OpenLineAtOnceThenBooksNamesAndErrors)
{
    Start();
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed->level2));
    ASSERT_EQ(c.waitFor([](const std::string&) { return true; }), 0);
    EXPECT_EQ(c.lines[0], "O,MARKET OPEN");

    c.send("S,SET CLIENT NAME,NYRO MARKET DEPTH OCX\nS,SET PROTOCOL,5.2\nwIBM\r\n");
    EXPECT_GE(c.waitForLine("S,CURRENT PROTOCOL,5.2"), 0);
    ASSERT_GE(c.waitForPrefix("Z,IBM,"), 0);
    std::map<std::string, Maker> book;
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesEngine(c, book, "IBM"); }, halvtest::kWaitLimitMs));
    EXPECT_GE(book.size(), 6u);
    int closed = 0;
    for (const std::string& l : c.lines) {
        if (!startsWith(l, "Z,"))
            continue;
        const auto f = splitFields(l);
        ASSERT_EQ(f.size(), 14u) << l; // 13 fields and the trailing comma
        EXPECT_LE(f[2].size(), 4u) << l;
        EXPECT_EQ(f[7].size(), 15u) << l;  // HH:MM:SS.ffffff
        EXPECT_EQ(f[7].substr(0, 8), "09:30:00") << l;
        EXPECT_EQ(f[8], "2024-01-05") << l;
        EXPECT_EQ(f[10].size(), 15u) << l;
        EXPECT_TRUE(f[9] == "4F" || f[9] == "4C") << l;
        EXPECT_TRUE(f[11] == "T" || f[11] == "F") << l;
        if (f[9] == "4C") {
            ++closed;
            EXPECT_EQ(f[4], "0.00") << l; // a closed position quotes no ask
            EXPECT_EQ(f[12], "F") << l;
        }
        EXPECT_TRUE(f.back().empty());
    }
    EXPECT_EQ(closed, 1);

    const std::string id = book.begin()->first;
    c.send("m" + id + "\nmQQQQ\nm\nwNOSUCH\r\nwSPX\r\nx\n");
    const int named = c.waitForPrefix("M," + id + ",");
    ASSERT_GE(named, 0);
    EXPECT_GT(c.lines[size_t(named)].size(), id.size() + 4);
    EXPECT_GE(c.waitForLine("M,QQQQ,"), 0);
    EXPECT_GE(c.waitForLine("n,NOSUCH,"), 0);
    EXPECT_GE(c.waitForLine("n,SPX,"), 0);
    EXPECT_GE(c.waitForLine("E,!SYNTAX_ERROR!,"), 0);
}

TEST_F(Level2, BooksFollowTheLevelOneQuoteStepByStep)
{
    Start();
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed->level2));
    c.send("wIBM\r\nwMSFT\r\n");
    std::map<std::string, Maker> ibm;
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesEngine(c, ibm, "IBM"); }, halvtest::kWaitLimitMs));
    int updates = 0;
    std::string reply;
    for (int step = 1; step <= 30; ++step) {
        const size_t before = c.lines.size();
        ASSERT_TRUE(service->runSteps("1", &reply));
        char t[32];
        std::snprintf(t, sizeof t, "T,20240105 09:30:%02d", step);
        ASSERT_GE(c.waitForLine(t), 0) << step;
        // The time line's text from index 11 is "HH:MM:SS".
        EXPECT_EQ(std::string(t).substr(11).size(), 8u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesEngine(c, ibm, "IBM"); }, halvtest::kWaitLimitMs)) << step;
        for (size_t i = before; i < c.lines.size(); ++i)
            updates += startsWith(c.lines[i], "2,IBM,");
    }
    EXPECT_GT(updates, 10);
    // A side a maker does not quote is sent as such, on either side: no
    // quoted side stands at a price of 0, so no depth view shows a 0 level.
    int unquoted[2] = {0, 0};
    for (const std::string& l : c.lines) {
        if (!startsWith(l, "2,") && !startsWith(l, "Z,"))
            continue;
        const auto f = splitFields(l);
        for (int side = 0; side < 2; ++side) {
            const bool quoted = f[size_t(11 + side)] == "T";
            EXPECT_EQ(quoted, std::stod(f[size_t(3 + side)]) > 0) << l;
            unquoted[side] += !quoted;
        }
    }
    EXPECT_GT(unquoted[1], 0); // the closed positions' asks at least
    // An unwatched book stops.
    c.send("rIBM\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->engine().isWatched(service->engine().universe().find("IBM")); },
                                halvtest::kWaitLimitMs));
    EXPECT_TRUE(service->engine().isWatched(service->engine().universe().find("MSFT")));
}

// A clock that stands (manual, no steps) still tells its time every
// wall-clock second on both data ports: clients take a link that tells
// nothing for long as lost.
TEST(TimeLine, BothPortsTellTheStandingTimeEverySecond)
{
    halvtest::TestFeed feed; // a manual clock
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient level1, level2;
    ASSERT_TRUE(level1.connectTo(feed.level1));
    ASSERT_TRUE(level2.connectTo(feed.level2));
    level1.send("S,SET CLIENT NAME,NYRO DOCS LIB\nS,KEY,H\n");
    const auto timeLines = [](FeedClient& c) {
        c.pump();
        return std::count(c.lines.begin(), c.lines.end(), std::string("T,20240105 09:30:00"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeLines(level1) >= 2 && timeLines(level2) >= 2; }, halvtest::kWaitLimitMs))
        << timeLines(level1) << " time lines on level 1, " << timeLines(level2) << " on level 2";
}

TEST_F(Level2, MarketCloseIsAnnouncedAndClosedClientsHearC)
{
    Start(QStringLiteral("2024-01-05 15:59:58"));
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed->level2));
    ASSERT_GE(c.waitForLine("O,MARKET OPEN"), 0);
    std::string reply;
    ASSERT_TRUE(service->runSteps("3", &reply));
    EXPECT_GE(c.waitForLine("C,MARKET CLOSED"), 0);
    FeedClient late;
    ASSERT_TRUE(late.connectTo(feed->level2));
    ASSERT_EQ(late.waitFor([](const std::string&) { return true; }), 0);
    EXPECT_EQ(late.lines[0], "C,MARKET CLOSED");
}

TEST_F(Level2, SpreadBooksHaveNoClosedMakersAndKeepPulledPrices)
{
    Start();
    std::string spread;
    for (const auto& in : service->engine().universe().instruments())
        if (in.kind == InstrumentKind::Spread) {
            spread = in.symbol;
            break;
        }
    ASSERT_FALSE(spread.empty());
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed->level2));
    c.send("w" + spread + "\r\n");
    std::map<std::string, Maker> book;
    ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesEngine(c, book, spread); }, halvtest::kWaitLimitMs));
    std::string reply;
    for (int step = 0; step < 60; ++step) {
        ASSERT_TRUE(service->runSteps("1", &reply));
        ASSERT_TRUE(QTest::qWaitFor([&] { return MatchesEngine(c, book, spread); }, halvtest::kWaitLimitMs)) << step;
    }
    for (const std::string& l : c.lines) {
        if (!startsWith(l, "2,") && !startsWith(l, "Z,"))
            continue;
        const auto f = splitFields(l);
        EXPECT_EQ(f[9], "4F") << l;
        // A pulled side keeps its price in a spread book.
        if (f[12] == "F") {
            EXPECT_NE(f[4], "0.00") << l;
        }
    }
}

TEST_F(Level2, TheSameSeedAndStepsGiveTheSameLines)
{
    std::vector<std::string> runs[2];
    for (auto& run : runs) {
        Start({}, 42);
        FeedClient c;
        ASSERT_TRUE(c.connectTo(feed->level2));
        c.send("wIBM\r\nwAAPL\r\n");
        ASSERT_GE(c.waitForPrefix("Z,AAPL,"), 0);
        std::string reply;
        for (int step = 1; step <= 10; ++step) {
            ASSERT_TRUE(service->runSteps("1", &reply));
            char t[32];
            std::snprintf(t, sizeof t, "T,20240105 09:30:%02d", step);
            ASSERT_GE(c.waitForLine(t), 0);
        }
        run = SteppedLines(c.lines);
        feed.reset();
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_GT(runs[0].size(), 20u);
}

// At the full rate, beside a level-1 client that reads as fast as it can, a
// depth client that reads slowly keeps its link far past four times its
// queue's cap, and once the market stops ends with the feed's own book.
TEST(Level2Pace, ASlowReaderAtTheFullRateKeepsItsLinkAndATrueBook)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess,
                            {"--rate", "0", "--news-interval", "0", "--max-queue", "65536"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    auto fast = std::make_unique<FeedClient>();
    ASSERT_TRUE(fast->connectTo(feed.level1));
    fast->send("S,SET CLIENT NAME,fast\nwIBM\nwMSFT\nwAAPL\n");

    // The slow reader: a few KB every few milliseconds, the socket holding no more.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, feed.level2);
    ASSERT_TRUE(slow.waitForConnected(halvtest::kWaitLimitMs));
    slow.setReadBufferSize(4096);
    slow.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16384);
    slow.write("S,SET CLIENT NAME,slow\nwIBM\n");
    std::map<std::string, std::string> book; // maker -> its line after the kind
    std::string pending;
    uint64_t read = 0;
    bool errors = false;
    auto take = [&](qint64 limit) {
        const QByteArray b = slow.read(limit);
        read += uint64_t(b.size());
        pending.append(b.constData(), size_t(b.size()));
        size_t from = 0, pos;
        while ((pos = pending.find('\n', from)) != std::string::npos) {
            const std::string l = pending.substr(from, pos - from);
            from = pos + 1;
            if (startsWith(l, "E,"))
                errors = true;
            if (startsWith(l, "2,IBM,") || startsWith(l, "Z,IBM,"))
                book[splitFields(l)[2]] = l.substr(1);
        }
        pending.erase(0, from);
    };
    qint64 most = 2048;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] { take(most); });
    pace.start(5);
    const uint64_t cap = 65536;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        fast->socket.readAll();
        return read > 12 * cap || slow.state() != QAbstractSocket::ConnectedState;
    }, 120000)) << read;
    ASSERT_EQ(slow.state(), QAbstractSocket::ConnectedState) << "after " << read << " bytes";
    ASSERT_EQ(feed.service().level2().sessionCount(), 1) << "the feed gave the reader up after " << read << " bytes";
    EXPECT_FALSE(errors);

    // The market stops (the feed loses its servers), and the level-1 client
    // goes. The slow reader, reading on (faster now), comes to the book a new
    // watcher is given.
    feed.service().setServiceConnected(false);
    fast.reset();
    most = 1 << 20;
    slow.setReadBufferSize(0);
    FeedClient fresh;
    std::map<std::string, std::string> whole;
    ASSERT_TRUE(fresh.connectTo(feed.level2));
    fresh.send("wIBM\n");
    ASSERT_GE(fresh.waitForPrefix("Z,IBM,"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        fresh.pump();
        whole.clear();
        for (const std::string& l : fresh.lines)
            if (startsWith(l, "Z,IBM,"))
                whole[splitFields(l)[2]] = l.substr(1);
        return !whole.empty() && book == whole;
    }, 30000)) << book.size() << " makers read, " << whole.size() << " in the feed's book";
    EXPECT_EQ(slow.state(), QAbstractSocket::ConnectedState);
}
