// A day the feed served is the past it serves later: after midnight and after
// a start on a later day, its ticks, bars and headlines are those it served.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string timeOf(const std::string& line)
{
    return startsWith(line, "T,") && line.size() == 19 ? line.substr(2) : std::string();
}

int waitForTime(FeedClient& c, const std::string& at, int ms)
{
    return c.waitFor([&](const std::string& l) { return !timeOf(l).empty() && timeOf(l) >= at; }, ms);
}

// The lines of one lookup reply before the one that starts with end.
std::vector<std::string> replyOf(quint16 port, const std::string& request, const std::string& end)
{
    FeedClient c;
    if (!c.connectTo(port))
        return {"no connection"};
    c.send(request + "\r\n");
    const int at = c.waitForPrefix(end, 60000);
    if (at < 0)
        return {"no end"};
    return {c.lines.begin(), c.lines.begin() + at};
}

// The rows of one history reply, which carry its id.
std::vector<std::string> rowsOf(quint16 port, const std::string& request, const std::string& id)
{
    std::vector<std::string> rows;
    for (const std::string& l : replyOf(port, request, id + ",!ENDMSG!"))
        if (startsWith(l, id + ","))
            rows.push_back(l);
    return rows;
}

// What the feed serves of IBM's Friday, 2026-12-11.
struct Friday {
    std::vector<std::string> ticks, minutes;
};

Friday askFriday(quint16 lookup)
{
    return {rowsOf(lookup, "HTT,IBM,20261211 000000,20261211 235959,,,,1,27", "27"),
            rowsOf(lookup, "HIT,IBM,60,20261211 000000,20261211 235959,,,,1,57", "57")};
}

// Field n of a row, or empty.
std::string field(const std::string& row, size_t n)
{
    const std::vector<std::string> f = splitFields(row);
    return n < f.size() ? f[n] : std::string();
}

void expectSameFriday(const Friday& served, const Friday& later, const char* when)
{
    SCOPED_TRACE(when);
    // The first row that differs tells more than the counts.
    const auto firstDifference = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        const auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return (i == a.end() ? std::string("(none)") : *i) + " | " + (j == b.end() ? std::string("(none)") : *j);
    };
    EXPECT_TRUE(later.minutes == served.minutes) << firstDifference(served.minutes, later.minutes);
    EXPECT_TRUE(later.ticks == served.ticks) << firstDifference(served.ticks, later.ticks);
}

// The zone of the machine (New York: machine times are the exchange's) and
// the notes a run leaves for the next start are the test's own.
class PastDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
        qputenv("TZ", "America/New_York");
        tzset();
        Forget();
    }
    void TearDown() override
    {
        Forget();
        if (m_tz)
            qputenv("TZ", QByteArray::fromStdString(*m_tz));
        else
            qunsetenv("TZ");
        tzset();
    }
    static void Forget()
    {
        for (const QString& value : {halv::kDemoSessionValue, halv::kDemoStreamedValue, halv::kDemoPastSessionValue,
                                     halv::kDemoPastStreamedValue})
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, value);
    }
    static std::unique_ptr<halvtest::TestFeed> Feed(const QStringList& args)
    {
        return std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process, args);
    }
    static bool Watch(FeedClient& l1, const halvtest::TestFeed& feed, const std::string& symbol)
    {
        if (!l1.connectTo(feed.level1))
            return false;
        l1.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\nw" + symbol + "\n");
        return true;
    }

private:
    std::optional<std::string> m_tz;
};

} // namespace

// Friday from 15:50 at 600 times the clock, IBM watched: what it served that
// evening is what it serves after midnight, and after starts on Saturday and
// on Monday.
TEST_F(PastDay, FridayAsServedStaysAfterMidnightAndRestarts)
{
    Friday evening, saturday;
    {
        auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-11 15:50:00",
                          "--clock-speed", "600"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        ASSERT_GE(waitForTime(l1, "20261211 20:00:30", 120000), 0) << "Friday evening never came";
        evening = askFriday(feed->lookup);
        ASSERT_GE(waitForTime(l1, "20261212 00:00:30", 120000), 0) << "Saturday never came";
        saturday = askFriday(feed->lookup);
        feed->stop();
    }
    // The evening saw the whole day: the closing minute, extended trades to 20:00.
    ASSERT_GT(evening.ticks.size(), 100u);
    ASSERT_GT(evening.minutes.size(), 40u);
    EXPECT_TRUE(std::any_of(evening.minutes.begin(), evening.minutes.end(),
                            [](const std::string& r) { return field(r, 1) == "2026-12-11 16:00:00"; }));
    EXPECT_TRUE(std::any_of(evening.ticks.begin(), evening.ticks.end(), [](const std::string& r) {
        return field(r, 8) == "E" && field(r, 1) > "2026-12-11 17:51";
    }));
    expectSameFriday(evening, saturday, "after midnight");

    for (const char* again : {"2026-12-12 10:00:00", "2026-12-14 08:00:00"}) {
        auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", again});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        expectSameFriday(evening, askFriday(feed->lookup), again);
        feed->stop();
    }
}

// Headlines across midnight keep their date and time, today's story count
// counts today's only, and a start again never gives a served id to
// another story.
TEST_F(PastDay, HeadlinesKeepTheirDayAndTheirIds)
{
    struct Line {
        std::string id, symbols, when, text;
    };
    const auto headlines = [](quint16 lookup) {
        std::vector<Line> out;
        for (const std::string& l : replyOf(lookup, "NHL,", "!ENDMSG!")) {
            const std::vector<std::string> f = splitFields(l);
            size_t at = 0;
            for (int i = 0; i < 5 && at != std::string::npos; ++i)
                at = l.find(',', at == 0 ? 0 : at + 1);
            if (f.size() >= 6 && at != std::string::npos)
                out.push_back({f[2], f[3], f[4], l.substr(at + 1)});
        }
        return out;
    };
    const auto count = [](quint16 lookup, const std::string& symbol) {
        FeedClient c;
        if (!c.connectTo(lookup))
            return -1;
        c.send("NSC," + symbol + ",x,,20261217\r\n");
        const int at = c.waitForPrefix("<StoryCounts>", 30000);
        if (at < 0)
            return -1;
        const std::string& l = c.lines[size_t(at)];
        const size_t p = l.find("StoryCount=\"");
        return p == std::string::npos ? -1 : std::atoi(l.c_str() + p + 12);
    };
    std::vector<Line> first;
    {
        auto feed = Feed({"--news-interval", "20", "--hours", "real", "--machine-time", "2026-12-16 23:58:00",
                          "--clock-speed", "60"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "DELL"));
        ASSERT_GE(waitForTime(l1, "20261217 00:01:00", 60000), 0);
        first = headlines(feed->lookup);
        int today = 0;
        for (const Line& h : first) {
            EXPECT_LE(h.when, "20261217 000100") << h.id << " stamped ahead of the clock";
            if (h.when >= "20261217" && h.symbols.find("DELL") != std::string::npos)
                ++today;
        }
        ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](const Line& h) { return h.when < "20261217"; }))
            << "no headline of the day before";
        ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](const Line& h) { return h.when >= "20261217"; }));
        const int counted = count(feed->lookup, "DELL");
        // The count is asked a moment later: a headline may have come between.
        EXPECT_GE(counted, today);
        EXPECT_LE(counted, today + 1);
        feed->stop();
    }
    auto feed = Feed({"--news-interval", "20", "--hours", "real", "--machine-time", "2026-12-17 00:05:00",
                      "--clock-speed", "60"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    FeedClient l1;
    ASSERT_TRUE(Watch(l1, *feed, "DELL"));
    ASSERT_GE(waitForTime(l1, "20261217 00:06:00", 60000), 0);
    const std::vector<Line> again = headlines(feed->lookup);
    ASSERT_FALSE(again.empty());
    std::map<std::string, const Line*> served;
    for (const Line& h : first)
        served[h.id] = &h;
    for (const Line& h : again) {
        const auto it = served.find(h.id);
        if (it == served.end())
            continue;
        EXPECT_EQ(h.when, it->second->when) << "id " << h.id << " names another story";
        EXPECT_EQ(h.text, it->second->text) << "id " << h.id << " names another story";
    }
    // A served id fetches its own story, or none.
    for (const Line& h : first) {
        const std::vector<std::string> story = replyOf(feed->lookup, "NST," + h.id, "!ENDMSG!");
        ASSERT_FALSE(story.empty());
        EXPECT_TRUE(startsWith(story.front(), "E,!NO_DATA!") || story.front() == h.text)
            << "id " << h.id << " fetched " << story.front();
    }
    feed->stop();
}
