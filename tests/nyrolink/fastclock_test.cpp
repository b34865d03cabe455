// A clock many times the machine's: every trade a watched symbol prints
// still reaches its watchers, each under its own tick id, in order, through
// the closing print. Only quotes may be passed over to keep up.
#include "feedreplies.h"
#include "support/feedclient.h"
#include "support/feedruntest.h"
#include "support/testfeed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string timeOf(const std::string& line)
{
    return startsWith(line, "T,") && line.size() == 19 ? line.substr(2) : std::string();
}

// The selected fields, in the order the update lines carry them after the letter.
constexpr const char* kFields = "Symbol,TickID,Last,Last Size,Total Volume,Most Recent Trade Time";
enum Column { kSymbol = 1, kTickId, kLast, kLastSize, kVolume, kTradeTime, kColumns };

// What one symbol's lines told, in the order they came.
struct Told {
    long long tickId = -1, volume = -1;
    int trades = 0;        // lines with a new tick id
    bool closed = false;   // the closing print came as a trade
    std::vector<std::string> faults;
};

class FastClock : public halvtest::FeedRunTest {};

} // namespace

// Friday's session, a past day that closes on its daily bar, run at 1,200 and
// 2,000 times the clock with a stock, two futures of one root and their
// calendar spread (made on its legs' trades) watched: each symbol's ids go
// up by one from line to line that tells a trade, its volume grows by that
// trade's size, and the closing print is one of them.
TEST_F(FastClock, EveryTradeIsToldInOrderThroughTheClose)
{
    struct Case {
        const char* speed;
        const char* start;
    };
    const Case cases[] = {{"1200", "2026-12-11 14:00:00"}, {"2000", "2026-12-11 13:00:00"}};
    struct Watched {
        std::string symbol;
        bool closes; // its session closes on its daily bar's closing print
    };
    const std::vector<Watched> watched = {{"IBM", true}, {"@ESZ26", true}, {"@ESH27", true}, {"@ESZ26-ESH27", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("clock speed ") + c.speed);
        forgetRuns();
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                {"--news-interval", "0", "--hours", "real", "--start", c.start, "--clock-speed", c.speed});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(l1.connectTo(feed.level1));
        std::string hello = std::string("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\nS,SELECT UPDATE FIELDS,") + kFields + "\n";
        for (const Watched& w : watched)
            hello += "w" + w.symbol + "\n";
        l1.send(hello);
        const int close = l1.waitFor(
            [](const std::string& l) { return !timeOf(l).empty() && timeOf(l) >= "20261211 16:02:00"; },
            halvtest::kWaitLimitMs);
        ASSERT_GE(close, 0) << "the session never passed its close";
        feed.stop();

        std::map<std::string, Told> told;
        std::string firstTime; // the session's time when the first snapshot came
        std::string now;
        for (int i = 0; i <= close; ++i) {
            const std::string& l = l1.lines[size_t(i)];
            if (!timeOf(l).empty())
                now = timeOf(l);
            if (!startsWith(l, "P,") && !startsWith(l, "Q,"))
                continue;
            const std::vector<std::string> f = splitFields(l);
            ASSERT_GE(f.size(), size_t(kColumns)) << l;
            if (firstTime.empty())
                firstTime = now;
            Told& t = told[f[kSymbol]];
            const long long id = std::atoll(f[kTickId].c_str());
            const long long volume = std::atoll(f[kVolume].c_str());
            if (t.tickId >= 0 && startsWith(l, "Q,")) {
                if (id == t.tickId + 1) {
                    ++t.trades;
                    if (volume != t.volume + std::atoll(f[kLastSize].c_str()))
                        t.faults.push_back("volume " + std::to_string(t.volume) + " then " + l);
                    if (startsWith(f[kTradeTime], "15:59:59.9"))
                        t.closed = true;
                } else if (id != t.tickId) {
                    t.faults.push_back("id " + std::to_string(t.tickId) + " then " + l);
                }
            }
            t.tickId = id;
            t.volume = volume;
        }
        ASSERT_FALSE(firstTime.empty()) << "no symbol was quoted";
        ASSERT_LT(firstTime, "20261211 15:59:00") << "the feed was watched only after the close";
        for (const Watched& w : watched) {
            SCOPED_TRACE(w.symbol);
            const Told& t = told[w.symbol];
            EXPECT_GT(t.trades, 10);
            if (w.closes)
                EXPECT_TRUE(t.closed) << "the closing print came as no trade";
            EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " faults, the first: " << t.faults.front();
        }
    }
}

// Headlines at a clock many times the machine's: one on every mark of the
// interval the clock passes, however many seconds a step of it moves, each
// stamped at its mark, in the order of their ids.
TEST_F(FastClock, AHeadlineComesOnEveryMarkOfTheInterval)
{
    struct Case {
        const char* speed;
        int interval;     // seconds
        const char* from; // a mark: the run starts there and counts the marks after it
        const char* until;
        int marks;        // in (from, until]
    };
    const Case cases[] = {{"600", 60, "10:00:00", "11:00:00", 60},
                          {"1200", 60, "10:00:00", "11:30:00", 90},
                          {"3000", 60, "10:00:00", "12:00:00", 120},
                          {"3000", 600, "10:00:00", "16:00:00", 36}};
    constexpr int kSlack = 3; // the first headline, a few seconds after the start, and the ends of the span
    const auto compact = [](std::string t) { return std::erase(t, ':'), t; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("clock speed ") + c.speed + ", a headline every " + std::to_string(c.interval) + " s");
        forgetRuns();
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                {"--news-interval", QString::number(c.interval), "--hours", "real", "--start",
                                 QString("2026-12-11 ") + c.from, "--clock-speed", c.speed});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(l1.connectTo(feed.level1));
        l1.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\nwIBM\n");
        ASSERT_GE(l1.waitFor([&](const std::string& l) { return timeOf(l) >= std::string("20261211 ") + c.until; },
                             halvtest::kWaitLimitMs),
                  0);
        FeedClient lookup;
        ASSERT_TRUE(lookup.connectTo(feed.lookup));
        lookup.send("NHL,\r\n");
        const int end = lookup.waitForPrefix("!ENDMSG!", halvtest::kWaitLimitMs);
        ASSERT_GE(end, 0);
        feed.stop();
        const std::string from = "20261211 " + compact(c.from), until = "20261211 " + compact(c.until);
        int within = 0, onMark = 0;
        long long lastId = 0;
        for (int i = 0; i < end; ++i) {
            const std::vector<std::string> f = splitFields(lookup.lines[size_t(i)]);
            ASSERT_GE(f.size(), 6u) << lookup.lines[size_t(i)];
            const long long id = std::atoll(f[2].c_str());
            EXPECT_GT(id, lastId) << "ids out of the order of their stamps at " << f[4];
            lastId = id;
            if (f[4] <= from || f[4] > until)
                continue;
            ++within;
            const int second = std::atoi(f[4].substr(9, 2).c_str()) * 3600 + std::atoi(f[4].substr(11, 2).c_str()) * 60 +
                               std::atoi(f[4].substr(13, 2).c_str());
            onMark += second % c.interval == 0;
        }
        std::printf("speed %s, every %d s: %d headlines in the span (%d on a mark), %d promised\n", c.speed,
                    c.interval, within, onMark, c.marks);
        EXPECT_GE(within, c.marks - kSlack);
        EXPECT_LE(within, c.marks + kSlack);
        EXPECT_GE(onMark, c.marks - kSlack);
    }
}

namespace {

// A level-1 client that hears the time and the news.
bool HearNews(FeedClient& c, quint16 port)
{
    if (!c.connectTo(port))
        return false;
    c.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\nS,NEWSON\nS,REQUEST STATS\n");
    return c.waitForPrefix("S,STATS,") >= 0;
}

// The headline lines among lines ("N,NYRO,<id>,<symbols>,<YYYYMMDD HHMMSS>,<text>") stamped on day, by stamp.
std::multimap<std::string, std::string> HeadlinesOf(const std::vector<std::string>& lines, const std::string& day)
{
    std::multimap<std::string, std::string> out;
    for (const std::string& l : lines) {
        const std::vector<std::string> f = splitFields(l);
        if (startsWith(l, "N,NYRO,") && f.size() >= 6 && startsWith(f[4], day + ' '))
            out.emplace(f[4], f[2]);
    }
    return out;
}

// Each stamp a mark of the interval, none twice.
void ExpectOnePerMark(const std::multimap<std::string, std::string>& headlines, int interval)
{
    for (auto it = headlines.begin(); it != headlines.end(); it = headlines.upper_bound(it->first)) {
        const std::string& t = it->first;
        const int second = std::atoi(t.substr(9, 2).c_str()) * 3600 + std::atoi(t.substr(11, 2).c_str()) * 60 +
                           std::atoi(t.substr(13, 2).c_str());
        EXPECT_EQ(second % interval, 0) << t << " is no mark";
        EXPECT_EQ(headlines.count(t), 1u) << t << " has more than one headline";
    }
}

} // namespace

// A client connected across midnight hears one headline on every mark of
// the new day, 00:00:00 included: at a clock many times the machine's, the
// whole day (144 at 600 s), and at the machine's own, the midnight. The
// lookup port lists the day's headlines under the ids that were heard.
TEST_F(FastClock, EveryMarkOfTheDayHasOneHeadlineMidnightIncluded)
{
    struct Case {
        const char* speed;
        const char* start; // the day before
        const char* until; // a time line at or past it ends the count
        size_t marks;      // of the 9th, up to until
    };
    const Case cases[] = {{"8000", "2026-12-08 18:00:00", "20261210 00:00:01", 144},
                          {"1", "2026-12-08 23:59:57", "20261209 00:00:01", 1}};
    constexpr int kInterval = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("clock speed ") + c.speed);
        forgetRuns();
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                {"--news-interval", QString::number(kInterval), "--hours", "real", "--start", c.start,
                                 "--clock-speed", c.speed});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(HearNews(l1, feed.level1));
        const int last = l1.waitFor([&](const std::string& l) { return !timeOf(l).empty(); });
        ASSERT_GE(last, 0);
        ASSERT_LT(timeOf(l1.lines[size_t(last)]), "20261209") << "connected after the midnight";
        ASSERT_GE(l1.waitFor([&](const std::string& l) { return timeOf(l) >= c.until; }, halvtest::kWaitLimitMs), 0);
        const auto heard = HeadlinesOf(l1.lines, "20261209");
        const auto listed = HeadlinesOf(feedreplies::replyOf(feed.lookup, "NHL,", "!ENDMSG!"), "20261209");
        feed.stop();
        EXPECT_EQ(heard.count("20261209 000000"), 1u) << "no headline at midnight";
        EXPECT_EQ(heard.size(), c.marks);
        ExpectOnePerMark(heard, kInterval);
        long long lastId = 0;
        for (const std::string& l : l1.lines)
            if (startsWith(l, "N,NYRO,")) {
                const long long id = std::atoll(splitFields(l)[2].c_str());
                EXPECT_GT(id, lastId) << l;
                lastId = id;
            }
        EXPECT_TRUE(listed == heard) << listed.size() << " listed, " << heard.size() << " heard";
    }
}
