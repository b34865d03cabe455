// A contract the feed listed on a day it served stays listed until it
// expires: after a restart the next morning, after a weekend and on its
// expiry day it is quoted, its served past is served, and it is in its
// chain; a run that goes on into a date lists what a start on that date does.
#include "feedreplies.h"
#include "support/feedclient.h"
#include "support/feedruntest.h"
#include "support/testfeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using feedreplies::replyOf;
using feedreplies::startsWith;
using feedreplies::timeOf;
using feedreplies::waitForTime;

// The chains a client picks from: options of two stocks, a futures root's
// contracts, spreads and options, every expiry.
const std::vector<std::string> kChains = {"CEO,AA,pc,,0,F,0,0.000000,0.000000,", "CEO,T,pc,,0,F,0,0.000000,0.000000,",
                                          "CEO,IBM,pc,,0,F,0,0.000000,0.000000,", "CFU,ES,,,0,", "CFS,ES,,,0,",
                                          "CFO,ES,pc,,,0,", "CFO,CL,pc,,,0,"};

using Chains = std::map<std::string, std::set<std::string>>;

// The symbols each chain lists (an empty set for NO_DATA).
Chains chainsOf(quint16 lookup)
{
    Chains chains;
    for (const std::string& request : kChains) {
        std::set<std::string>& symbols = chains[request];
        for (const std::string& line : replyOf(lookup, request, "!ENDMSG!")) {
            size_t from = 0;
            for (size_t comma = line.find(','); from < line.size(); comma = line.find(',', from)) {
                const std::string token = line.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                if (!token.empty() && token != ":" && token != "NO_DATA")
                    symbols.insert(token);
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        }
    }
    return chains;
}

std::string missingFrom(const std::set<std::string>& want, const std::set<std::string>& have)
{
    std::string out;
    for (const std::string& s : want)
        if (!have.count(s))
            out += s + " ";
    return out.empty() ? "(none)" : out;
}

// The rows of the day's ticks of a symbol (yyyymmdd), an error row included.
std::vector<std::string> ticksOf(quint16 lookup, const std::string& symbol, const std::string& day)
{
    std::vector<std::string> rows;
    for (const std::string& l : replyOf(lookup, "HTT," + symbol + "," + day + " 000000," + day + " 235959,,,,1,31", "31,!ENDMSG!"))
        if (startsWith(l, "31,"))
            rows.push_back(l);
    return rows;
}

// The n-th comma-separated field of a row (from 0; empty past its end).
std::string fieldOf(const std::string& row, int n)
{
    size_t from = 0;
    for (; n > 0; --n) {
        from = row.find(',', from);
        if (from == std::string::npos)
            return {};
        ++from;
    }
    return row.substr(from, row.find(',', from) - from);
}

// How level 1 answers a watch of each symbol: its first line about it, "n"
// when it is no symbol, nothing when none came.
std::map<std::string, std::string> answersTo(quint16 level1, const std::vector<std::string>& symbols)
{
    std::map<std::string, std::string> answers;
    FeedClient c;
    if (!c.connectTo(level1))
        return answers;
    std::string watch = "S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n";
    for (const std::string& s : symbols)
        watch += "w" + s + "\n";
    c.send(watch);
    const auto kindOf = [](const std::string& l, std::string* symbol) {
        const size_t comma = l.find(',');
        if (comma != 1 || std::string("QPn").find(l[0]) == std::string::npos)
            return false;
        const size_t end = l.find(',', 2);
        *symbol = l.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        return true;
    };
    c.waitFor(
        [&](const std::string& l) {
            std::string symbol;
            if (kindOf(l, &symbol) && !answers.count(symbol))
                answers[symbol] = l.substr(0, 1);
            return answers.size() >= symbols.size();
        },
        60000);
    return answers;
}

class ListedContracts : public halvtest::FeedRunTest {
protected:
    static std::unique_ptr<halvtest::TestFeed> Feed(const QStringList& args)
    {
        return std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::Process,
                                                    QStringList{"--news-interval", "0", "--hours", "real"} + args);
    }
};

} // namespace

// Options of stocks and of futures streamed one afternoon from 15:40 to the
// close, then a restart the next morning (a weekday, a Monday, the day the
// nearest series expires): each is quoted, its ticks of the day before come
// back as served, and every chain lists all it listed the day before.
TEST_F(ListedContracts, WhatADayServedIsListedAfterARestartTheNextMorning)
{
    struct Case {
        const char* name;
        const char* served;  // the afternoon served, from 15:40
        std::string day;     // its date
        const char* restart; // the next morning
    };
    const Case cases[] = {
        {"the next weekday", "2026-12-16 15:40:00", "20261216", "2026-12-17 09:40:00"},
        {"after a weekend", "2026-12-11 15:40:00", "20261211", "2026-12-14 09:40:00"},
        {"on the nearest series' expiry day", "2026-12-17 15:40:00", "20261217", "2026-12-18 09:40:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        Chains before;
        std::vector<std::string> options;
        std::map<std::string, std::vector<std::string>> served;
        {
            auto feed = Feed({"--machine-time", c.served, "--clock-speed", "600"});
            ASSERT_TRUE(feed->start()) << feed->why().toStdString();
            before = chainsOf(feed->lookup);
            // Every option of the stocks' nearest series and of the futures.
            for (const char* request : {"CEO,AA,pc,,1,F,0,0.000000,0.000000,",
                                               "CEO,T,pc,,1,F,0,0.000000,0.000000,", "CFO,ES,pc,,,0,"})
                for (const std::string& l : replyOf(feed->lookup, request, "!ENDMSG!"))
                    for (size_t from = 0, comma; (comma = l.find(',', from)) != std::string::npos; from = comma + 1)
                        if (const std::string s = l.substr(from, comma - from); !s.empty() && s != ":")
                            options.push_back(s);
            ASSERT_GE(options.size(), 48u);
            FeedClient l1;
            ASSERT_TRUE(l1.connectTo(feed->level1));
            std::string watch = "S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n";
            for (const std::string& s : options)
                watch += "w" + s + "\n";
            l1.send(watch);
            ASSERT_GE(waitForTime(l1, c.day + " 16:00:30", 120000), 0) << "the close never came";
            size_t ticks = 0;
            for (const std::string& s : options) {
                served[s] = ticksOf(feed->lookup, s, c.day);
                ticks += served[s].size();
            }
            EXPECT_GT(ticks, options.size()) << "the options hardly traded";
            feed->stop();
        }
        auto feed = Feed({"--machine-time", c.restart});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        const Chains after = chainsOf(feed->lookup);
        for (const auto& [request, symbols] : before) {
            EXPECT_FALSE(symbols.empty()) << request;
            EXPECT_EQ(missingFrom(symbols, after.at(request)), "(none)") << request << " lost what it listed";
        }
        const std::map<std::string, std::string> answers = answersTo(feed->level1, options);
        for (const std::string& s : options) {
            const auto it = answers.find(s);
            EXPECT_TRUE(it != answers.end() && it->second != "n") << s << " is not quoted";
            // Every tick served, regular and extended, under its id as served
            // (the evening went on after the run ended: those are new).
            std::map<std::string, std::string> now;
            for (const std::string& r : ticksOf(feed->lookup, s, c.day))
                now.emplace(fieldOf(r, 7), r);
            size_t same = 0;
            std::string first;
            for (const std::string& r : served[s]) {
                const auto again = now.find(fieldOf(r, 7));
                if (again != now.end() && again->second == r)
                    ++same;
                else if (first.empty())
                    first = r + " | " + (again == now.end() ? std::string("(none)") : again->second);
            }
            EXPECT_EQ(same, served[s].size()) << s << ": " << served[s].size() << " ticks served, first apart: " << first;
        }
        feed->stop();
    }
}

// A run that goes on past midnight into a date lists what a start on that
// date lists: after a weekday's midnight, onto an expiry day, and over a
// weekend past it, where the contracts that expired are gone from both.
TEST_F(ListedContracts, ARunIntoADateListsWhatAStartOnItLists)
{
    struct Case {
        const char* name;
        QStringList run;
        std::string reached; // a time line of the date the run goes on into
        const char* restart;
        std::vector<std::string> expired; // parts of the symbols that expired before that date
    };
    const Case cases[] = {
        {"a weekday's midnight", {"--machine-time", "2026-12-16 23:59:50", "--clock-speed", "2"}, "20261217 00:00:0",
         "2026-12-17 09:40:00", {}},
        {"onto an expiry day", {"--machine-time", "2026-12-17 23:59:50", "--clock-speed", "2"}, "20261218 00:00:0",
         "2026-12-18 09:40:00", {}},
        {"over a weekend past an expiry day", {"--machine-time", "2026-12-18 19:59:30", "--clock-speed", "100000"},
         "20261221 0", "2026-12-21 09:40:00", {"AA261218", "T261218", "IBM261218", "@ESZ26", "@CLZ26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetRuns();
        Chains before, reached;
        {
            auto feed = Feed(c.run);
            ASSERT_TRUE(feed->start()) << feed->why().toStdString();
            before = chainsOf(feed->lookup);
            FeedClient l1;
            ASSERT_TRUE(l1.connectTo(feed->level1));
            l1.send("S,SET CLIENT NAME,test\nS,SET PROTOCOL,5.2\n");
            ASSERT_GE(waitForTime(l1, c.reached, 120000), 0) << "the run never reached " << c.reached;
            reached = chainsOf(feed->lookup);
            feed->stop();
        }
        auto feed = Feed({"--machine-time", c.restart});
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        const Chains started = chainsOf(feed->lookup);
        std::vector<std::string> gone;
        for (const auto& [request, symbols] : before) {
            EXPECT_FALSE(reached.at(request).empty()) << request;
            EXPECT_EQ(missingFrom(reached.at(request), started.at(request)), "(none)") << request;
            EXPECT_EQ(missingFrom(started.at(request), reached.at(request)), "(none)") << request;
            for (const std::string& s : symbols) {
                const bool expired = std::any_of(c.expired.begin(), c.expired.end(),
                                                 [&](const std::string& part) { return s.find(part) != std::string::npos; });
                EXPECT_EQ(reached.at(request).count(s) == 0, expired) << request << ": " << s;
                if (expired)
                    gone.push_back(s);
            }
        }
        EXPECT_EQ(gone.empty(), c.expired.empty());
        // The run listed the new date's own contracts when it reached it.
        size_t joined = 0;
        for (const auto& [request, symbols] : reached)
            for (const std::string& s : symbols)
                joined += before.at(request).count(s) == 0;
        EXPECT_GT(joined, 0u);
        // An expired contract is no symbol any more, to a watch or a history request.
        if (!gone.empty()) {
            gone.resize(std::min<size_t>(gone.size(), 8));
            const std::map<std::string, std::string> answers = answersTo(feed->level1, gone);
            for (const std::string& s : gone) {
                const auto it = answers.find(s);
                EXPECT_TRUE(it != answers.end() && it->second == "n") << s << " is still quoted";
                const std::vector<std::string> rows = ticksOf(feed->lookup, s, "20261218");
                ASSERT_EQ(rows.size(), 1u) << s;
                EXPECT_TRUE(startsWith(rows.front(), "31,E,Invalid symbol,")) << s << ": " << rows.front();
            }
        }
        feed->stop();
    }
}
