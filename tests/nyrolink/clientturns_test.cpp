// One client never holds the others: a burst of requests is answered in
// turns while every other client's time lines keep coming, and a client
// that reads slowly loses updates, never a second's time line.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include <QElapsedTimer>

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

std::string watchAll()
{
    std::string text;
    for (const char* s : kSymbols)
        text += std::string("w") + s + '\n';
    return text;
}

} // namespace

TEST(ClientTurns, ABurstOfRequestsNeverHoldsAnotherClientsTimeLines)
{
    // Each burst took the feed a dozen seconds or more in one go before.
    constexpr int kSearches = 150000;
    constexpr int kSelections = 2000;
    // Names of fields a selection picks from: every selection another list.
    const std::vector<std::string> names = {
        "Last", "Bid", "Ask", "Bid Size", "Ask Size", "Total Volume", "High", "Low", "Open", "Close",
        "Most Recent Trade", "Most Recent Trade Size", "Most Recent Trade Time", "Bid Time", "Ask Time",
        "TickID", "VWAP", "Number of Trades Today", "Message Contents", "Most Recent Trade Conditions",
        "Change", "Percent Change", "Tick", "Range", "Open Interest", "Spread", "Settle", "Delay",
        "Extended Trade", "Extended Trade Time", "Last Date", "Previous Day Volume", "Volatility",
        "Market Capitalization", "Decimal Precision", "Days to Expiration", "Bid Market Center",
        "Ask Market Center", "Open Range 1", "Close Range 1"};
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
        FeedClient busy, watcher;
        ASSERT_TRUE(busy.connectTo(burst.lookup ? feed.lookup : feed.level1));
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
            ASSERT_GE(busy.waitFor(isTime, 10000), 0);
            std::set<std::string> distinct;
            for (int i = 0; i < kSelections; ++i) {
                // Rotated by one count and one left out by another: all distinct.
                const size_t n = names.size(), rotate = size_t(i) % n, skip = (size_t(i) / n) % n;
                std::string line = "S,SELECT UPDATE FIELDS";
                for (size_t k = 0; k < n; ++k)
                    if ((k + rotate) % n != skip)
                        line += ',' + names[(k + rotate) % n];
                distinct.insert(line);
                text += line + '\n';
            }
            ASSERT_EQ(distinct.size(), size_t(kSelections));
            asked = kSelections;
        }
        busy.send(text);

        // A stall of the feed fails here, not after it has caught up.
        constexpr qint64 kMostGapMs = 5000; // a missed second or two on a loaded machine, not a stall
        size_t seen = watcher.lines.size(), answersSeen = busy.lines.size(), answered = 0;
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
                busy.pump();
                for (; answersSeen < busy.lines.size(); ++answersSeen)
                    if (busy.lines[answersSeen].rfind(burst.lookup ? "!ENDMSG!" : "S,CURRENT UPDATE FIELDNAMES,", 0) == 0)
                        ++answered;
                // Lines not kept: a burst's answers would fill the test's memory.
                if (busy.lines.size() > 100000) {
                    busy.lines.clear();
                    answersSeen = 0;
                }
                return answered == asked || longest > kMostGapMs;
            },
            300000);
        EXPECT_TRUE(done);
        EXPECT_EQ(answered, asked);
        EXPECT_LE(longest, kMostGapMs) << "the other client was told no time for " << longest << " ms";
        for (FeedClient* c : {&busy, &watcher})
            EXPECT_EQ(c->socket.state(), QAbstractSocket::ConnectedState);
    }
}

TEST(ClientTurns, ASlowReaderAtFullSpeedGetsEverySecondsTimeLine)
{
    // As fast as the clients read, with little room per client: a reader that
    // falls behind loses updates at once.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            QStringList{"--news-interval", "0", "--hours", "demo", "--rate", "0", "--max-queue", "65536"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient fast, slow;
    slow.socket.setReadBufferSize(4096);
    ASSERT_TRUE(fast.connectTo(feed.level1));
    ASSERT_TRUE(slow.connectTo(feed.level1));
    fast.send("S,SET CLIENT NAME,fast\n" + watchAll());
    slow.send("S,SET CLIENT NAME,slow\n" + watchAll());
    ASSERT_GE(fast.waitFor(isTime, 10000), 0);

    // Some ten seconds of the slow one reading 2 KB at a time now and then.
    const auto readSome = [](FeedClient& c, qint64 most) {
        const QByteArray b = c.socket.read(most);
        c.pending.append(b.constData(), size_t(b.size()));
        size_t pos;
        while ((pos = c.pending.find('\n')) != std::string::npos) {
            c.lines.push_back(c.pending.substr(0, pos));
            c.pending.erase(0, pos + 1);
        }
    };
    QElapsedTimer slowly;
    slowly.start();
    while (slowly.elapsed() < 10000) {
        QTest::qWait(50);
        fast.pump();
        readSome(slow, 2048);
    }
    // Then it reads all it can, until it has the time the fast one had then.
    fast.pump();
    int target = -1;
    for (const std::string& l : fast.lines)
        target = std::max(target, secondOf(l));
    ASSERT_GE(target, 0);
    const bool caughtUp = QTest::qWaitFor(
        [&] {
            fast.pump();
            readSome(slow, 1 << 20);
            return !slow.lines.empty() && secondOf(slow.lines.back()) >= target;
        },
        120000);
    ASSERT_TRUE(caughtUp) << "the slow reader never reached the time the fast one had";

    // Every second the fast one was told, from the slow one's first time on,
    // the slow one was told too, in order; and it did fall behind.
    std::vector<int> slowSeconds;
    size_t slowUpdates = 0;
    for (const std::string& l : slow.lines) {
        if (const int s = secondOf(l); s >= 0)
            slowSeconds.push_back(s);
        else if (l.rfind("Q,", 0) == 0)
            ++slowUpdates;
    }
    ASSERT_FALSE(slowSeconds.empty());
    EXPECT_TRUE(std::is_sorted(slowSeconds.begin(), slowSeconds.end()));
    const std::set<int> told(slowSeconds.begin(), slowSeconds.end());
    size_t fastUpdates = 0;
    std::vector<int> missing;
    for (const std::string& l : fast.lines) {
        const int s = secondOf(l);
        if (s > target)
            break;
        if (s < 0 && l.rfind("Q,", 0) == 0)
            ++fastUpdates;
        if (s >= slowSeconds.front() && !told.count(s))
            missing.push_back(s);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " seconds missing, the first at " << missing.front();
    EXPECT_GE(told.size(), 8u);
    EXPECT_LT(slowUpdates, fastUpdates) << "the slow reader never fell behind: nothing was dropped";
}
