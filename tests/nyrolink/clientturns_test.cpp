// One client never holds the others: a burst of requests is answered in
// turns while every other client's time lines keep coming, and a client
// that reads slowly loses updates, never a second's time line.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/level1server.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

bool isTime(const std::string& l) { return l.rfind("T,", 0) == 0; }

// The second of the day a time line "T,YYYYMMDD HH:MM:SS" tells; -1 when none.
int secondOf(const std::string& l)
{
    const size_t space = l.find(' ');
    if (!isTime(l) || space == std::string::npos || l.size() < space + 9)
        return -1;
    const auto two = [&](size_t at) { return (l[at] - '0') * 10 + (l[at + 1] - '0'); };
    return two(space + 1) * 3600 + two(space + 4) * 60 + two(space + 7);
}

const char* const kSymbols[] = {"IBM", "MSFT", "INTC", "CSCO", "ORCL", "DELL", "AAPL", "GE", "XOM", "WMT"};

// A raw client that reads only when asked (through a small receive buffer
// when slow) and keeps of its lines only the seconds of its time lines and
// the count of its updates (or of other lines that begin alike): a fast
// reader at full speed gets millions.
struct CountingReader {
    int fd = -1;
    std::string pending;
    std::string counted = "Q,";
    std::vector<int> seconds;
    std::vector<size_t> updatesBefore; // of each time line
    size_t updates = 0;
    ~CountingReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool connectTo(quint16 port, bool slow)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (slow) {
            const int small = 8192;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void send(const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
    // Up to most bytes of what has come; all that has come with no most.
    void read(size_t most = SIZE_MAX)
    {
        char buf[65536];
        for (size_t got = 0; got < most;) {
            const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, most - got), MSG_DONTWAIT);
            if (n <= 0)
                break;
            got += size_t(n);
            pending.append(buf, size_t(n));
        }
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(pending.data() + start, end - start);
            if (line.rfind(counted, 0) == 0) {
                ++updates;
            } else if (const int s = secondOf(std::string(line)); s >= 0) {
                seconds.push_back(s);
                updatesBefore.push_back(updates);
            }
        }
        pending.erase(0, start);
    }
};

std::string watchAll()
{
    std::string text;
    for (const char* s : kSymbols)
        text += std::string("w") + s + '\n';
    return text;
}

// Lines that select count field layouts, each another.
std::string distinctSelections(int count)
{
    // Names of fields a selection picks from: every selection another list.
    static const std::vector<std::string> names = {
        "Last", "Bid", "Ask", "Bid Size", "Ask Size", "Total Volume", "High", "Low", "Open", "Close",
        "Most Recent Trade", "Most Recent Trade Size", "Most Recent Trade Time", "Bid Time", "Ask Time",
        "TickID", "VWAP", "Number of Trades Today", "Message Contents", "Most Recent Trade Conditions",
        "Change", "Percent Change", "Tick", "Range", "Open Interest", "Spread", "Settle", "Delay",
        "Extended Trade", "Extended Trade Time", "Last Date", "Previous Day Volume", "Volatility",
        "Market Capitalization", "Decimal Precision", "Days to Expiration", "Bid Market Center",
        "Ask Market Center", "Open Range 1", "Close Range 1"};
    std::set<std::string> distinct;
    std::string text;
    const size_t n = names.size();
    for (int i = 0; i < count && size_t(i) < n * 64; ++i) {
        // Rotated by one count, and some of the six names after the first
        // left out by another: all distinct.
        const size_t rotate = size_t(i) % n, leftOut = size_t(i) / n;
        std::string line = "S,SELECT UPDATE FIELDS";
        for (size_t k = 0; k < n; ++k)
            if (k == 0 || k > 6 || !(leftOut >> (k - 1) & 1))
                line += ',' + names[(k + rotate) % n];
        distinct.insert(line);
        text += line + '\n';
    }
    EXPECT_EQ(distinct.size(), size_t(count));
    return text;
}

} // namespace

TEST(ClientTurns, ABurstOfRequestsNeverHoldsAnotherClientsTimeLines)
{
    // Each burst took the feed a dozen seconds or more in one go before.
    constexpr int kSearches = 150000;
    constexpr int kSelections = 2000;
    struct Burst {
        const char* name;
        bool lookup; // else on the level-1 port
    };
    for (const Burst& burst : {Burst{"symbol searches", true}, Burst{"field selections", false}}) {
        SCOPED_TRACE(burst.name);
        // Its own process, so this thread reads on while the feed works.
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                QStringList{"--news-interval", "0", "--hours", "demo"});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        CountingReader busy;
        busy.counted = burst.lookup ? "!ENDMSG!" : "S,CURRENT UPDATE FIELDNAMES,";
        FeedClient watcher;
        ASSERT_TRUE(busy.connectTo(burst.lookup ? feed.lookup : feed.level1, false));
        ASSERT_TRUE(watcher.connectTo(feed.level1));
        watcher.send("S,SET CLIENT NAME,watcher\n" + watchAll());
        ASSERT_GE(watcher.waitFor(isTime, 10000), 0);

        std::string text;
        size_t asked = 0;
        if (burst.lookup) {
            // Names nothing has: each walks the whole universe for no row.
            for (int i = 0; i < kSearches; ++i)
                text += "SSS,d,,,zq" + std::to_string(i) + "\r\n";
            asked = kSearches;
        } else {
            busy.send("S,SET CLIENT NAME,busy\n" + watchAll());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    busy.read();
                    return !busy.seconds.empty();
                },
                10000));
            text = distinctSelections(kSelections);
            asked = kSelections;
        }
        busy.send(text);

        // A stall of the feed fails here, not after it has caught up.
        constexpr qint64 kMostGapMs = 5000; // a missed second or two on a loaded machine, not a stall
        size_t seen = watcher.lines.size();
        QElapsedTimer since;
        since.start();
        qint64 longest = 0;
        const bool done = QTest::qWaitFor(
            [&] {
                watcher.pump();
                longest = std::max(longest, since.elapsed());
                for (; seen < watcher.lines.size(); ++seen)
                    if (isTime(watcher.lines[seen]))
                        since.restart();
                busy.read();
                return busy.updates == asked || longest > kMostGapMs;
            },
            300000);
        EXPECT_TRUE(done);
        EXPECT_EQ(busy.updates, asked) << "answers";
        EXPECT_LE(longest, kMostGapMs) << "the other client was told no time for " << longest << " ms";
        EXPECT_EQ(watcher.socket.state(), QAbstractSocket::ConnectedState);
    }
}

TEST(ClientTurns, ASlowReaderAtFullSpeedGetsEverySecondsTimeLine)
{
    // As fast as the clients read, with little room per client: a reader that
    // falls behind loses updates at once.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            QStringList{"--news-interval", "0", "--hours", "demo", "--rate", "0", "--max-queue", "65536"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    CountingReader fast, slow;
    ASSERT_TRUE(fast.connectTo(feed.level1, false));
    ASSERT_TRUE(slow.connectTo(feed.level1, true));
    fast.send("S,SET CLIENT NAME,fast\n" + watchAll());
    slow.send("S,SET CLIENT NAME,slow\n" + watchAll());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fast.read();
            return !fast.seconds.empty();
        },
        10000));

    // Some ten seconds of the slow one reading 2 KB at a time now and then.
    QElapsedTimer slowly;
    slowly.start();
    while (slowly.elapsed() < 10000) {
        QTest::qWait(50);
        fast.read();
        slow.read(2048);
    }
    // Then it reads all it can, until it has the time the fast one had then.
    fast.read();
    const int target = fast.seconds.back();
    const bool caughtUp = QTest::qWaitFor(
        [&] {
            fast.read();
            slow.read();
            return !slow.seconds.empty() && slow.seconds.back() >= target;
        },
        120000);
    ASSERT_TRUE(caughtUp) << "the slow reader never reached the time the fast one had";

    // Every second the fast one was told, from the slow one's first time on,
    // the slow one was told too, in order; and it did fall behind.
    const std::vector<int>& told = slow.seconds;
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    std::vector<int> missing;
    size_t fastUpdates = 0;
    for (size_t k = 0; k < fast.seconds.size() && fast.seconds[k] <= target; ++k) {
        const int s = fast.seconds[k];
        fastUpdates = fast.updatesBefore[k];
        if (s >= told.front() && !std::binary_search(told.begin(), told.end(), s))
            missing.push_back(s);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " seconds missing, the first at " << missing.front();
    EXPECT_GE(std::set<int>(told.begin(), told.end()).size(), 8u);
    EXPECT_LT(slow.updatesBefore.back(), fastUpdates) << "the slow reader never fell behind: nothing was dropped";
}

TEST(ClientTurns, AFieldSelectionIsKeptOnlyWhileAClientUsesIt)
{
    // Every selection a client ever made was kept for good before.
    halvtest::TestFeed feed;
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    nyro::Level1Server& level1 = feed.service().level1();
    FeedClient a, b;
    ASSERT_TRUE(a.connectTo(feed.level1));
    ASSERT_TRUE(b.connectTo(feed.level1));
    a.send("S,SET CLIENT NAME,a\n" + watchAll() + distinctSelections(500));
    const auto named = [](const std::string& l) { return l.rfind("S,CURRENT UPDATE FIELDNAMES,", 0) == 0; };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        a.pump();
        return std::count_if(a.lines.begin(), a.lines.end(), named) == 500;
    }, 60000));
    // The default layout, and the one a uses now.
    EXPECT_EQ(level1.layoutsHeld(), 2u);
    // b takes the same last one: shared, and kept while either uses it.
    const std::string all = distinctSelections(500);
    const std::string last = all.substr(all.rfind("S,SELECT", all.size() - 2));
    b.send(last);
    ASSERT_GE(b.waitFor(named), 0);
    EXPECT_EQ(level1.layoutsHeld(), 2u);
    a.socket.disconnectFromHost();
    b.send(watchAll());
    ASSERT_GE(b.waitForPrefix("P,"), 0) << "b's quotes in the layout it shares";
    EXPECT_EQ(level1.layoutsHeld(), 2u);
    b.socket.disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return level1.layoutsHeld() == 1; }, 10000)) << level1.layoutsHeld();
}
