// A day the feed served is the past it serves later: after midnight and after
// a start on a later day, its ticks, bars and headlines are those it served.
#include "servednotes.h"
#include "feedreplies.h"
#include "support/feedclient.h"
#include "support/feedruntest.h"
#include "support/testfeed.h"

#include "nyrolink/exchangeclock.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/servedday.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/streamednote.h"
#include "nyrolink/tickhistory.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using feedreplies::replyOf;
using feedreplies::startsWith;
using feedreplies::timeOf;
using feedreplies::waitForTime;

// The rows of one history reply, which carry its id.
std::vector<std::string> rowsOf(quint16 port, const std::string& request, const std::string& id)
{
    std::vector<std::string> rows;
    for (const std::string& l : replyOf(port, request, id + ",!ENDMSG!"))
        if (startsWith(l, id + ","))
            rows.push_back(l);
    return rows;
}

// What the feed serves of IBM's day (yyyymmdd), by default Friday, 2026-12-11.
struct DayServed {
    std::vector<std::string> ticks, minutes;
};

DayServed askDay(quint16 lookup, const std::string& day = "20261211")
{
    return {rowsOf(lookup, "HTT,IBM," + day + " 000000," + day + " 235959,,,,1,27", "27"),
            rowsOf(lookup, "HIT,IBM,60," + day + " 000000," + day + " 235959,,,,1,57", "57")};
}

// Field n of a row, or empty.
std::string field(const std::string& row, size_t n)
{
    const std::vector<std::string> f = splitFields(row);
    return n < f.size() ? f[n] : std::string();
}

void expectSameDay(const DayServed& served, const DayServed& later, const char* when)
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

// A day as a daily bar has it: open, high, low, close and volume.
struct Bar {
    double open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0;
    bool operator==(const Bar&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Bar& b)
{
    return os << b.open << " / " << b.high << " / " << b.low << " / " << b.close << ", volume " << b.volume;
}

// What the feed serves of a symbol's day (yyyymmdd): its daily bar, and
// what its regular trades (basis C and O) add up to.
struct DayOfKind {
    std::vector<std::string> daily;
    Bar trades;
    size_t ticks = 0; // regular ones
};

DayOfKind askBar(quint16 lookup, const std::string& symbol, const std::string& day)
{
    DayOfKind out;
    out.daily = rowsOf(lookup, "HDT," + symbol + "," + day + "," + day + ",,1,31", "31");
    bool first = true;
    for (const std::string& r : rowsOf(lookup, "HTT," + symbol + "," + day + " 000000," + day + " 235959,,,,1,37", "37")) {
        if (field(r, 8) != "C" && field(r, 8) != "O")
            continue;
        ++out.ticks;
        const double px = std::stod(field(r, 2));
        Bar& b = out.trades;
        if (first)
            b.open = b.high = b.low = px;
        first = false;
        b.high = std::max(b.high, px);
        b.low = std::min(b.low, px);
        b.close = px;
        b.volume += std::stoll(field(r, 3));
    }
    return out;
}

// The daily bar of a row: id, date, high, low, open, close, volume, open interest.
Bar barOfRow(const std::string& row)
{
    return {std::stod(field(row, 4)), std::stod(field(row, 2)), std::stod(field(row, 3)), std::stod(field(row, 5)),
            std::stoll(field(row, 6))};
}

// Close and Previous Day Volume of each symbol, as level-1 tells them now.
std::map<std::string, std::pair<double, int64_t>> closesOf(quint16 level1, const std::vector<std::string>& symbols)
{
    std::map<std::string, std::pair<double, int64_t>> out;
    FeedClient c;
    if (!c.connectTo(level1))
        return out;
    std::string watches = "S,SET PROTOCOL,5.2\nS,SELECT UPDATE FIELDS,Symbol,Close,Previous Day Volume\n";
    for (const std::string& s : symbols)
        watches += "w" + s + "\n";
    c.send(watches);
    c.waitFor([&](const std::string& l) {
        const std::vector<std::string> f = splitFields(l);
        if (f.size() >= 4 && f[0] == "P")
            out.emplace(f[1], std::pair(std::stod(f[2]), std::stoll(f[3])));
        return out.size() == symbols.size();
    }, 60000);
    return out;
}

// The symbols of a chain or list reply, the ":" between calls and puts left out.
std::vector<std::string> listOf(quint16 lookup, const std::string& request)
{
    std::vector<std::string> out;
    const std::vector<std::string> lines = replyOf(lookup, request, "!ENDMSG!");
    if (lines.empty())
        return out;
    for (std::string s : splitFields(lines.back())) {
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        if (!s.empty() && s != ":")
            out.push_back(s);
    }
    return out;
}

// The zone of the machine (New York: machine times are the exchange's) and
// the notes a run leaves for the next start are the test's own.
class PastDay : public halvtest::FeedRunTest {
protected:
    static std::unique_ptr<halvtest::TestFeed> Feed(const QStringList& args)
    {
        return std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process, args);
    }
    // A live run from machineTime, at 600 times the clock.
    static std::unique_ptr<halvtest::TestFeed> FastFeed(const QString& machineTime)
    {
        return Feed({"--news-interval", "0", "--hours", "real", "--machine-time", machineTime, "--clock-speed", "600"});
    }
    static bool Watch(FeedClient& l1, const halvtest::TestFeed& feed, const std::string& symbol)
    {
        if (!l1.connectTo(feed.level1))
            return false;
        l1.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\nw" + symbol + "\n");
        return true;
    }
};

} // namespace

// Friday from 15:50 at 600 times the clock, IBM watched: what it served that
// evening is what it serves after midnight, and after starts on Saturday and
// on Monday.
TEST_F(PastDay, FridayAsServedStaysAfterMidnightAndRestarts)
{
    DayServed evening, saturday;
    {
        auto feed = FastFeed("2026-12-11 15:50:00");
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        ASSERT_GE(waitForTime(l1, "20261211 20:00:30", 120000), 0) << "Friday evening never came";
        evening = askDay(feed->lookup);
        ASSERT_GE(waitForTime(l1, "20261212 00:00:30", 120000), 0) << "Saturday never came";
        saturday = askDay(feed->lookup);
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
    // Every minute of the session has its bar (09:31 to 16:00): IBM trades
    // in each, also between its watch and the tick that first noted a pace.
    std::vector<std::string> regular;
    for (const std::string& r : evening.minutes)
        if (const std::string at = field(r, 1); at > "2026-12-11 09:30:00" && at <= "2026-12-11 16:00:00")
            regular.push_back(at);
    EXPECT_EQ(regular.size(), 390u) << (regular.empty() ? std::string() : regular.front() + " to " + regular.back());
    expectSameDay(evening, saturday, "after midnight");
    // What a later start reads of the day: IBM's grid begins where a pace holds.
    {
        const int slot = nyro::ServedDay::slotOf(nyro::SessionClock::daysFromCivil(2026, 12, 11));
        nyro::ExchangeClock::DemoRun run;
        ASSERT_TRUE(nyro::ExchangeClock::DemoRun::parse(
            halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                            nyro::ServedDay::sessionValue(slot)),
            &run));
        nyro::StreamedNote::Starts starts;
        int bad = 0;
        ASSERT_TRUE(nyro::StreamedNote::parse(halv::RegistryStore::readString(halv::RegRoot::CurrentUser,
                                                                               halv::kFeedStartupKey,
                                                                               nyro::ServedDay::streamedValue(slot)),
                                              QStringLiteral("2026-12-11,1"), &starts, &bad));
        ASSERT_FALSE(run.paces.empty());
        ASSERT_FALSE(starts.empty());
        for (const auto& [symbol, us] : starts)
            EXPECT_LE(run.paces.front().first, us) << symbol << " streamed before any pace";
        // Noted as an earlier version kept its one day, under the names alone.
        for (const auto& [from, to] : {std::pair(nyro::ServedDay::sessionValue(slot), halv::kDemoPastSessionValue),
                                       std::pair(nyro::ServedDay::streamedValue(slot), halv::kDemoPastStreamedValue)}) {
            const QString text = halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, from);
            ASSERT_EQ(halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, to, text),
                      halv::kRegSuccess);
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, from);
        }
    }

    for (const char* again : {"2026-12-12 10:00:00", "2026-12-14 08:00:00"}) {
        auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", again});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        expectSameDay(evening, askDay(feed->lookup), again);
        feed->stop();
    }
}

// Thursday and Friday served live, each from the afternoon: a start on
// Friday still serves Thursday as it was, and one on Monday serves both.
TEST_F(PastDay, EveryWeekdayServedStaysAsServed)
{
    DayServed thursday, friday;
    {
        auto feed = FastFeed("2026-12-10 15:50:00");
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        ASSERT_GE(waitForTime(l1, "20261210 20:00:30", 120000), 0) << "Thursday evening never came";
        thursday = askDay(feed->lookup, "20261210");
        feed->stop();
    }
    ASSERT_GT(thursday.ticks.size(), 100u);
    ASSERT_GT(thursday.minutes.size(), 40u);
    {
        // Friday runs on past midnight: the day that ends is kept beside Thursday.
        auto feed = FastFeed("2026-12-11 15:50:00");
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        expectSameDay(thursday, askDay(feed->lookup, "20261210"), "Thursday, on Friday");
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        ASSERT_GE(waitForTime(l1, "20261211 20:00:30", 120000), 0) << "Friday evening never came";
        friday = askDay(feed->lookup);
        ASSERT_GE(waitForTime(l1, "20261212 00:00:30", 120000), 0) << "Saturday never came";
        expectSameDay(thursday, askDay(feed->lookup, "20261210"), "Thursday, on Saturday");
        feed->stop();
    }
    ASSERT_GT(friday.ticks.size(), 100u);
    auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-14 08:00:00"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    expectSameDay(thursday, askDay(feed->lookup, "20261210"), "Thursday, on Monday");
    expectSameDay(friday, askDay(feed->lookup), "Friday, on Monday");
    feed->stop();
}

// A weekday served 60 weekdays before a Monday is within --tick-days 120
// there: its ticks come back by id as it served them, beside the 40
// weekdays before that Monday that an earlier version noted (its slots a
// weekday's number modulo 40). A start with the default span afterwards
// keeps each of those 40 as noted, and lets the older day go.
TEST_F(PastDay, ALongTickSpanServesTheDaysItReachesAsServed)
{
    const int64_t monday = nyro::SessionClock::daysFromCivil(2026, 12, 14);
    const std::vector<int64_t> back = servedtest::weekdaysBefore(monday, 60);
    ASSERT_EQ(back.back(), nyro::SessionClock::daysFromCivil(2026, 9, 21));
    ASSERT_EQ(back[39], nyro::SessionClock::daysFromCivil(2026, 10, 19));
    std::vector<std::string> served;
    {
        auto feed = FastFeed("2026-09-21 19:59:00");
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        ASSERT_GE(waitForTime(l1, "20260921 20:00:30", 120000), 0) << "the evening never came";
        served = askDay(feed->lookup, "20260921").ticks;
        feed->stop();
    }
    ASSERT_GT(served.size(), 100u);
    for (int i = 0; i < nyro::ServedDays::kOldSlots; ++i)
        servedtest::noteIn(servedtest::oldSlotOf(back[size_t(i)]), servedtest::noteOf(back[size_t(i)]));
    // The oldest of them as its note has it: the trades of a day made of it.
    std::vector<std::string> noted;
    {
        nyro::ServedDay made(servedtest::noteOf(back[39]), 0, 200, size_t(nyro::MarketEngine::kDefaultHistoryMb) << 20,
                             std::make_shared<nyro::SendBudget>(size_t(nyro::MarketEngine::kDefaultMemoryMb) << 20));
        const nyro::TickHistory* trades = made.trades("IBM");
        ASSERT_NE(trades, nullptr);
        for (size_t i = 0; i < trades->size(); ++i) {
            std::string at = "2026-10-19 ";
            nyro::SessionClock::appendTime(at, (*trades)[i].timeUs, true);
            noted.push_back(at + "," + std::to_string((*trades)[i].tickId));
        }
    }
    const QStringList onMonday = {"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-14 08:00:00"};
    DayServed oldest;
    {
        auto feed = Feed(onMonday + QStringList{"--tick-days", "120"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        const std::vector<std::string> again = askDay(feed->lookup, "20260921").ticks;
        EXPECT_TRUE(again == served) << again.size() << " ticks, " << served.size() << " served";
        oldest = askDay(feed->lookup, "20261019");
        feed->stop();
    }
    std::vector<std::string> ticks;
    for (const std::string& r : oldest.ticks)
        ticks.push_back(field(r, 1) + "," + field(r, 7));
    EXPECT_TRUE(ticks == noted) << ticks.size() << " ticks, " << noted.size() << " noted";
    ASSERT_GT(oldest.minutes.size(), 40u);
    auto feed = Feed(onMonday);
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    EXPECT_TRUE(askDay(feed->lookup, "20261019").minutes == oldest.minutes);
    feed->stop();
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(servedtest::dayIn(nyro::ServedDay::slotOf(back[i])), i < 40 ? back[i] : -1) << "weekday " << i + 1;
}

// Headlines across midnight keep their date and time, today's story count
// counts today's only, and a start again serves every story it kept under
// its id (symbols, time and text) with the same counts; two days on, the
// oldest day's ids fetch nothing rather than another story.
TEST_F(PastDay, HeadlinesKeepTheirDayAndTheirIdsAcrossRestarts)
{
    struct Line {
        std::string id, symbols, when, text;
        bool operator==(const Line&) const = default;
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
    // DELL's headlines of the day; today's count is asked a moment later,
    // so a headline may have come between.
    const auto expectCount = [&](quint16 lookup, const std::vector<Line>& lines, const std::string& day) {
        const auto today = int(std::count_if(lines.begin(), lines.end(), [&](const Line& h) {
            return startsWith(h.when, day) && h.symbols.find("DELL") != std::string::npos;
        }));
        const int counted = count(lookup, "DELL");
        EXPECT_GE(counted, today);
        EXPECT_LE(counted, today + 1);
        return today;
    };
    const auto story = [](quint16 lookup, const std::string& id) {
        const std::vector<std::string> lines = replyOf(lookup, "NST," + id, "!ENDMSG!");
        return lines.empty() ? std::string("(nothing)") : lines.front();
    };
    // Every headline kept is served under its id as it was.
    const auto expectServed = [](const std::vector<Line>& served, const std::vector<Line>& kept) {
        for (const Line& h : kept) {
            const auto it = std::find_if(served.begin(), served.end(), [&](const Line& k) { return k.id == h.id; });
            if (it == served.end())
                ADD_FAILURE() << "id " << h.id << " is no longer served";
            else
                EXPECT_EQ(*it, h) << "id " << h.id << " names another story";
        }
    };
    std::vector<Line> first;
    int countedFirst = 0;
    {
        auto feed = Feed({"--news-interval", "20", "--hours", "real", "--machine-time", "2026-12-16 23:58:00",
                          "--clock-speed", "60"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "DELL"));
        ASSERT_GE(waitForTime(l1, "20261217 00:01:00", 60000), 0);
        first = headlines(feed->lookup);
        for (const Line& h : first)
            EXPECT_LE(h.when, "20261217 000100") << h.id << " stamped ahead of the clock";
        ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](const Line& h) { return h.when < "20261217"; }))
            << "no headline of the day before";
        ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](const Line& h) { return h.when >= "20261217"; }));
        countedFirst = expectCount(feed->lookup, first, "20261217");
        // A run notes its headlines within a wall-clock second: two of them
        // (two minutes of this clock) pass before it is stopped.
        ASSERT_GE(waitForTime(l1, "20261217 00:03:00", 60000), 0);
        feed->stop();
    }
    std::vector<Line> again;
    {
        auto feed = Feed({"--news-interval", "20", "--hours", "real", "--machine-time", "2026-12-17 00:05:00",
                          "--clock-speed", "60"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "DELL"));
        ASSERT_GE(waitForTime(l1, "20261217 00:06:00", 60000), 0);
        again = headlines(feed->lookup);
        expectServed(again, first);
        for (const Line& h : first)
            EXPECT_EQ(story(feed->lookup, h.id), h.text) << "id " << h.id;
        // Ids stay in the order of their stamps, the new after the kept.
        for (size_t i = 1; i < again.size(); ++i)
            EXPECT_LT(std::stoll(again[i - 1].id), std::stoll(again[i].id));
        EXPECT_GE(expectCount(feed->lookup, again, "20261217"), countedFirst);
        ASSERT_GE(waitForTime(l1, "20261217 00:08:00", 60000), 0);
        again = headlines(feed->lookup);
        ASSERT_GE(waitForTime(l1, "20261217 00:10:00", 60000), 0);
        feed->stop();
    }
    // Two days on, the 17th is the day before: its stories stay; the 16th's are let go.
    auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-18 09:00:00"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    const std::vector<Line> later = headlines(feed->lookup);
    std::vector<Line> kept;
    std::copy_if(again.begin(), again.end(), std::back_inserter(kept),
                 [](const Line& h) { return startsWith(h.when, "20261217"); });
    ASSERT_FALSE(kept.empty());
    expectServed(later, kept);
    for (const Line& h : later)
        EXPECT_TRUE(startsWith(h.when, "20261217")) << h.id << " " << h.when << " is no headline of the day before";
    EXPECT_EQ(count(feed->lookup, "DELL"), 0) << "the 18th has no story yet";
    for (const Line& h : again)
        EXPECT_EQ(story(feed->lookup, h.id), startsWith(h.when, "20261217") ? h.text : std::string("E,!NO_DATA!,"))
            << "id " << h.id;
    feed->stop();
}

// A live run that passes midnight makes its 00:00:00 headline; a restart in
// that very second serves it under its id and makes no second one.
TEST_F(PastDay, TheMidnightHeadlineIsMadeOnceAcrossARestartAtMidnight)
{
    const QStringList live = {"--news-interval", "600", "--hours", "real", "--machine-time"};
    const auto midnight = [](quint16 lookup) {
        std::vector<std::string> ids;
        for (const std::string& l : replyOf(lookup, "NHL,", "!ENDMSG!")) {
            const std::vector<std::string> f = splitFields(l);
            if (f.size() >= 6 && f[4] == "20261217 000000")
                ids.push_back(f[2]);
        }
        return ids;
    };
    std::vector<std::string> made;
    {
        auto feed = Feed(live + QStringList{"2026-12-16 23:59:58"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        FeedClient l1;
        ASSERT_TRUE(Watch(l1, *feed, "IBM"));
        // Noted within a wall-clock second of being made.
        ASSERT_GE(waitForTime(l1, "20261217 00:00:02", 60000), 0);
        made = midnight(feed->lookup);
        feed->stop();
    }
    ASSERT_EQ(made.size(), 1u) << "no headline at midnight";
    auto feed = Feed(live + QStringList{"2026-12-17 00:00:00"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    FeedClient l1;
    ASSERT_TRUE(Watch(l1, *feed, "IBM"));
    ASSERT_GE(waitForTime(l1, "20261217 00:00:03", 60000), 0);
    EXPECT_EQ(midnight(feed->lookup), made);
    feed->stop();
}

// A weekday served live from 15:40 past midnight, and a start the next
// morning: yesterday's daily bar of a stock, its options, futures options
// and a calendar spread is the same before midnight, after it and after the
// start, and is what that day's regular trades as served add up to; the
// next day's Close and Previous Day Volume are that bar's.
TEST_F(PastDay, YesterdaysDailyBarOfEveryKindIsItsServedTrades)
{
    const std::string day = "20261216";
    std::vector<std::string> symbols = {"AA"};
    std::map<std::string, DayOfKind> evening;
    // The day asked for again: as the evening served it; Close and Previous
    // Day Volume are the bar of the trading day before (yyyymmdd), which is
    // its trades as served.
    const auto expectAsServed = [&](const halvtest::TestFeed& feed, const std::string& when,
                                    const std::string& before, const std::vector<std::string>& which) {
        const auto closes = closesOf(feed.level1, which);
        for (const std::string& s : which) {
            SCOPED_TRACE(s + " " + when);
            const DayOfKind& served = evening[s];
            ASSERT_EQ(served.daily.size(), 1u) << "the day's bar in the evening";
            EXPECT_EQ(barOfRow(served.daily[0]), served.trades) << "the evening's bar and its trades";
            const DayOfKind later = askBar(feed.lookup, s, day);
            ASSERT_EQ(later.daily.size(), 1u);
            ASSERT_GE(splitFields(later.daily[0]).size(), 7u) << later.daily[0];
            EXPECT_EQ(barOfRow(later.daily[0]), served.trades) << "the bar and the trades served";
            EXPECT_EQ(later.trades, served.trades);
            EXPECT_EQ(later.ticks, served.ticks);
            const DayOfKind previous = before == day ? later : askBar(feed.lookup, s, before);
            ASSERT_EQ(previous.daily.size(), 1u) << before;
            ASSERT_GE(splitFields(previous.daily[0]).size(), 7u) << previous.daily[0];
            const Bar bar = barOfRow(previous.daily[0]);
            EXPECT_EQ(bar, previous.trades) << before << "'s bar and its trades";
            ASSERT_TRUE(closes.count(s)) << "no level-1 line";
            EXPECT_EQ(closes.at(s).first, bar.close) << "Close";
            EXPECT_EQ(closes.at(s).second, bar.volume) << "Previous Day Volume";
        }
    };
    {
        auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-16 15:40:00",
                          "--clock-speed", "1200"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        // The strikes nearest the money of the nearest expiry stay listed the next day.
        const auto middle = [&](const std::vector<std::string>& list, size_t n) {
            ASSERT_GE(list.size(), n) << "too short a list";
            const size_t from = (list.size() - n) / 2;
            symbols.insert(symbols.end(), list.begin() + long(from), list.begin() + long(from + n));
        };
        middle(listOf(feed->lookup, "CEO,AA,c,,1,F,0,0.000000,0.000000,"), 2);
        middle(listOf(feed->lookup, "CEO,AA,p,,1,F,0,0.000000,0.000000,"), 2);
        middle(listOf(feed->lookup, "CFO,ES,c,,,1,"), 1);
        middle(listOf(feed->lookup, "CFO,ES,p,,,1,"), 1);
        const std::vector<std::string> spreads = listOf(feed->lookup, "CFS,ES,,,0,");
        ASSERT_FALSE(spreads.empty());
        symbols.push_back(spreads.front());
        ASSERT_EQ(symbols.size(), 8u);
        FeedClient l1;
        ASSERT_TRUE(l1.connectTo(feed->level1));
        std::string watches = "S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n";
        for (const std::string& s : symbols)
            watches += "w" + s + "\n";
        l1.send(watches);
        ASSERT_GE(waitForTime(l1, "20261216 16:05:00", 120000), 0) << "the close never came";
        for (const std::string& s : symbols)
            evening[s] = askBar(feed->lookup, s, day);
        ASSERT_GE(waitForTime(l1, "20261217 00:00:30", 120000), 0) << "midnight never came";
        expectAsServed(*feed, "after midnight", day, symbols);
        feed->stop();
    }
    {
        auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-17 09:40:00"});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        expectAsServed(*feed, "after a start the next morning", day, symbols);
        feed->stop();
    }
    // Two days on, the day before served only from that start: every
    // kind's bars of both days are still their trades, the options that
    // expire that day among them.
    auto feed = Feed({"--news-interval", "0", "--hours", "real", "--machine-time", "2026-12-18 09:40:00"});
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    expectAsServed(*feed, "two days on", "20261217", symbols);
    feed->stop();
}
