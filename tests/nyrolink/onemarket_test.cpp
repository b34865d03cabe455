// The simulated market agrees with itself: level-1, today's bars and ticks,
// the year's ranges, the past, regional listings, options and indexes, over
// the ports of nyrolink running as its own program.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return splitFields(line);
}

// The level-1 fields the tests read, in this order after the symbol.
const char* const kLayout = "S,SELECT UPDATE FIELDS,Symbol,High,Low,Open,Last,TickID,Total Volume,"
                            "Previous Day Volume,Number of Trades Today\n";
enum Column { kSymbol = 1, kHigh, kLow, kOpen, kLast, kTickId, kVolume, kPrevDayVolume, kTrades };

// One feed on a manual clock, with a level-1 and a lookup link.
class Market {
public:
    explicit Market(const char* start, const QStringList& more = {}, int seed = 1)
        : m_feed(halvtest::TestFeed::Where::Process, QStringList{"--manual-clock", "--news-interval", "0", "--seed",
                                                                 QString::number(seed), "--start", start} + more)
    {
    }

    bool start()
    {
        if (!m_feed.start())
            return false;
        if (!l1.connectTo(m_feed.level1) || !lookup.connectTo(m_feed.lookup))
            return false;
        l1.send(kLayout);
        return true;
    }
    QString why() const { return m_feed.why(); }

    bool step(int seconds)
    {
        const std::string n = std::to_string(seconds);
        l1.scanned = l1.lines.size();
        l1.send("X,STEP," + n + "\n");
        return l1.waitForPrefix("X,STEPPED," + n + ",", 60000) >= 0;
    }

    // The symbol's level-1 fields now: a watch brings its snapshot; with
    // keep false it is let go again, so the clock moves it while unwatched.
    std::vector<std::string> quote(const std::string& symbol, bool keep = true)
    {
        l1.scanned = l1.lines.size();
        l1.send("w" + symbol + "\n");
        const int at = l1.waitFor([&](const std::string& l) {
            return l.rfind("P," + symbol + ",", 0) == 0 || l.rfind("n," + symbol, 0) == 0;
        }, 30000);
        if (!keep)
            l1.send("r" + symbol + "\n");
        return at < 0 ? std::vector<std::string>{} : fieldsOf(l1.lines[size_t(at)]);
    }

    // The symbol's F line.
    std::vector<std::string> fundamentals(const std::string& symbol)
    {
        l1.scanned = l1.lines.size();
        l1.send("w" + symbol + "\n");
        const int at = l1.waitForPrefix("F," + symbol + ",", 30000);
        return at < 0 ? std::vector<std::string>{} : fieldsOf(l1.lines[size_t(at)]);
    }

    // The rows of a lookup request, without their tag.
    std::vector<std::vector<std::string>> rows(const std::string& request)
    {
        const std::string tag = std::to_string(++m_tag);
        lookup.scanned = lookup.lines.size();
        const size_t from = lookup.lines.size();
        lookup.send(request + "," + tag + "\r\n");
        std::vector<std::vector<std::string>> out;
        if (lookup.waitForPrefix(tag + ",!ENDMSG!", 60000) < 0)
            return out;
        for (size_t i = from; i < lookup.lines.size(); ++i) {
            std::vector<std::string> f = fieldsOf(lookup.lines[i]);
            if (f[0] == tag && f[1] != "!ENDMSG!")
                out.emplace_back(f.begin() + 1, f.end());
        }
        return out;
    }
    // Daily bars: date, high, low, open, close, volume, open interest.
    std::vector<std::vector<std::string>> dailyBars(const std::string& symbol, const char* first, const char* last)
    {
        return rows("HDT," + symbol + "," + first + "," + last + ",,1");
    }
    // Today's ticks: time, last, size, volume, bid, ask, tick id, basis, ...
    std::vector<std::vector<std::string>> todaysTicks(const std::string& symbol)
    {
        return rows("HTD," + symbol + ",1,,,,1");
    }
    // The symbols of a chain or futures list reply, the ":" between calls and puts left out.
    std::vector<std::string> chain(const std::string& request)
    {
        lookup.scanned = lookup.lines.size();
        lookup.send(request + "\r\n");
        const int end = lookup.waitForLine("!ENDMSG!", 30000);
        std::vector<std::string> out;
        if (end < 1)
            return out;
        for (const std::string& s : fieldsOf(lookup.lines[size_t(end - 1)]))
            if (!s.empty() && s != ":" && s != "NO_DATA")
                out.push_back(s);
        return out;
    }
    // The first calls of the symbol's nearest expiry.
    std::vector<std::string> calls(const std::string& symbol)
    {
        return chain("CEO," + symbol + ",c,,1,F,0,0.000000,0.000000,");
    }

    FeedClient l1, lookup;

private:
    halvtest::TestFeed m_feed;
    int m_tag = 100;
};

struct Extremes {
    std::optional<double> high, low;
    int count = 0;
};

// The extremes of the regular trades (bases C and O) among ticks.
Extremes regularExtremes(const std::vector<std::vector<std::string>>& ticks)
{
    Extremes e;
    for (const auto& t : ticks) {
        if (t[7] != "C" && t[7] != "O")
            continue;
        const double p = std::stod(t[1]);
        e.high = std::max(e.high.value_or(p), p);
        e.low = std::min(e.low.value_or(p), p);
        ++e.count;
    }
    return e;
}

double num(const std::string& s) { return std::stod(s); }

// An option symbol read back: its underlying's symbol, then for a stock's
// option the expiry as yymmdd, C or P, and the strike.
struct OptionName {
    std::string expiry;
    bool call = false;
    double strike = 0;
};

std::optional<OptionName> optionName(const std::string& symbol, const std::string& underlying, bool dated)
{
    const size_t right = underlying.size() + (dated ? 6 : 0);
    if (symbol.rfind(underlying, 0) != 0 || symbol.size() <= right + 1)
        return std::nullopt;
    if (symbol[right] != 'C' && symbol[right] != 'P')
        return std::nullopt;
    return OptionName{symbol.substr(underlying.size(), right - underlying.size()), symbol[right] == 'C',
                      num(symbol.substr(right + 1))};
}

} // namespace

// A day's high and low are those of its regular trades wherever they are
// served: level-1, today's ticks, today's daily bar, and the year's ranges
// set today. Looked at every twenty seconds while nobody watches it (a
// print a minute that grows), watched, an index and an option alike; an
// option opens at its first trade.
TEST(OneMarket, TodaysHighAndLowAreThoseOfItsTrades)
{
    Market m("2026-12-16 09:30:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    const std::vector<std::string> calls = m.calls("IBM");
    ASSERT_FALSE(calls.empty());
    const std::vector<std::string> watched = {"IBM", "INDU", calls.front(), calls[calls.size() / 2]};
    const std::vector<std::string> looked = {"MSFT", "GE", "AA"};
    for (const std::string& s : watched)
        ASSERT_FALSE(m.quote(s).empty()) << s;
    for (int turn = 0; turn < 150; ++turn) {
        ASSERT_TRUE(m.step(20));
        for (const std::string& s : looked)
            ASSERT_FALSE(m.quote(s, false).empty()) << s;
    }
    std::vector<std::string> all = watched;
    all.insert(all.end(), looked.begin(), looked.end());
    for (const std::string& s : all) {
        SCOPED_TRACE(s);
        const std::vector<std::string> q = m.quote(s);
        ASSERT_GT(q.size(), size_t(kTrades));
        const auto ticks = m.todaysTicks(s);
        const Extremes e = regularExtremes(ticks);
        ASSERT_GT(e.count, 0);
        EXPECT_EQ(num(q[kHigh]), *e.high);
        EXPECT_EQ(num(q[kLow]), *e.low);
        EXPECT_GE(num(q[kOpen]), *e.low);
        EXPECT_LE(num(q[kOpen]), *e.high);
        const auto bars = m.dailyBars(s, "20261216", "20261216");
        ASSERT_EQ(bars.size(), 1u) << "today's bar";
        EXPECT_EQ(num(bars[0][1]), *e.high);
        EXPECT_EQ(num(bars[0][2]), *e.low);
        EXPECT_EQ(num(bars[0][3]), num(q[kOpen]));
        // A range dated today is today's bar.
        const std::vector<std::string> f = m.fundamentals(s);
        ASSERT_GT(f.size(), 48u);
        for (const auto& [price, date] : {std::pair{5, 45}, {6, 46}, {7, 47}, {8, 48}})
            if (f[size_t(date)] == "12/16/2026") {
                EXPECT_EQ(num(f[size_t(price)]), num(bars[0][price % 2 ? 1 : 2])) << "F field " << price;
            }
    }
}

// Across the close the day's high never falls and its low never rises, in
// level-1 and in today's bar: the trades after the close are extended ones
// and the bar stays its trades.
TEST(OneMarket, TheDaysHighAndLowHoldAcrossTheClose)
{
    Market m("2026-12-16 15:50:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    const std::vector<std::string> symbols = {"IBM", "MSFT", "INDU"};
    const std::vector<std::string> unwatched = {"GE", "AA"};
    std::map<std::string, std::pair<double, double>> level1, bar;
    const auto look = [&](const std::string& s, bool keep) {
        SCOPED_TRACE(s);
        const std::vector<std::string> q = m.quote(s, keep);
        ASSERT_GT(q.size(), size_t(kLow));
        const auto bars = m.dailyBars(s, "20261216", "20261216");
        ASSERT_EQ(bars.size(), 1u);
        const std::pair<double, double> nowL1{num(q[kHigh]), num(q[kLow])}, nowBar{num(bars[0][1]), num(bars[0][2])};
        EXPECT_EQ(nowL1, nowBar) << "level-1 and today's bar";
        if (level1.count(s)) {
            EXPECT_GE(nowL1.first, level1[s].first);
            EXPECT_LE(nowL1.second, level1[s].second);
            EXPECT_GE(nowBar.first, bar[s].first);
            EXPECT_LE(nowBar.second, bar[s].second);
        }
        level1[s] = nowL1;
        bar[s] = nowBar;
    };
    for (int turn = 0; turn < 40; ++turn) { // 15:50 to 16:10, in 30 s
        for (const std::string& s : symbols)
            look(s, true);
        for (const std::string& s : unwatched)
            look(s, false);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m.step(30));
    }
}

// A day first looked at after its end traded nothing at 20:00 or later,
// as a streamed one does not: its last print is inside the extended session.
TEST(OneMarket, ADayLookedAtAfterItsEndTradedBeforeTwenty)
{
    Market m("2026-12-16 20:30:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    for (const char* s : {"IBM", "MSFT", "INDU"}) {
        SCOPED_TRACE(s);
        const auto ticks = m.todaysTicks(s);
        ASSERT_FALSE(ticks.empty());
        ASSERT_GT(ticks.back()[0].size(), 11u);
        EXPECT_LT(ticks.back()[0].substr(11), "20:00:00") << ticks.back()[0];
    }
}

// A past day is the same whatever the session's date: its ticks and minute
// bars from three sessions of the days after it, its daily bars from
// sessions months apart and with more instruments listed, and the previous
// year's close on the F line too. A regional listing's past is
// its stock's.
TEST(OneMarket, APastDayIsTheSameFromEverySessionDate)
{
    struct Seen {
        std::vector<std::vector<std::string>> daily, minutes, ticks, regional;
        std::string yearEndClose;
    };
    std::vector<Seen> seen, near;
    // The ticks and minute bars are kept for days: three sessions within them.
    for (const char* start : {"2026-06-29 11:00:00", "2026-07-01 09:30:00", "2026-07-02 16:30:00"}) {
        SCOPED_TRACE(start);
        Market m(start);
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        Seen s;
        s.minutes = m.rows("HIT,IBM,60,20260626 000000,20260626 235959,,,,1");
        s.ticks = m.rows("HTT,IBM,20260626 000000,20260626 235959,,,,1");
        ASSERT_FALSE(s.ticks.empty());
        near.push_back(std::move(s));
    }
    for (size_t i = 1; i < near.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(near[i].minutes, near[0].minutes);
        EXPECT_EQ(near[i].ticks, near[0].ticks);
    }
    // The last with more instruments listed: a symbol's past is its own.
    const std::pair<const char*, QStringList> sessions[] = {
        {"2026-07-01 11:00:00", {}}, {"2026-09-15 09:30:00", {}}, {"2026-12-16 14:00:00", {}},
        {"2026-12-16 14:00:00", {"--symbols", "9000"}}};
    for (const auto& [start, more] : sessions) {
        SCOPED_TRACE(start + more.join(' ').toStdString());
        Market m(start, more);
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        Seen s;
        s.daily = m.dailyBars("IBM", "20260601", "20260630");
        s.regional = m.dailyBars("IBM--CHX", "20260601", "20260630");
        s.yearEndClose = m.fundamentals("XOM").at(49);
        ASSERT_EQ(s.daily.size(), 22u);
        EXPECT_EQ(s.regional, s.daily) << "a regional listing's past is its stock's";
        seen.push_back(std::move(s));
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].daily, seen[0].daily);
        EXPECT_EQ(seen[i].yearEndClose, seen[0].yearEndClose);
    }
}

// Yesterday's figures on level-1 are those of yesterday's bar: the close,
// and Previous Day Volume its volume; a regional listing's are plainly its
// stock's, while its day (trades, tick id) is its own. An option's close
// too, a stock's and a future's, in and out of the money.
TEST(OneMarket, YesterdayOnLevelOneIsYesterdaysBar)
{
    Market m("2026-12-16 09:30:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    ASSERT_TRUE(m.step(600));
    std::vector<std::string> symbols = {"IBM", "MSFT", "XOM", "INDU", "IBM--CHX"};
    for (const char* request : {"CEO,IBM,pc,,0,F,0,0.000000,0.000000,", "CEO,XYZ,pc,,1,F,0,0.000000,0.000000,",
                                "CFO,GC,pc,,,1,"}) {
        const std::vector<std::string> options = m.chain(request);
        ASSERT_GE(options.size(), 4u) << request;
        // The lowest and highest strikes of the first listed calls, and puts.
        for (const size_t at : {size_t(0), options.size() / 2 - 1, options.size() / 2, options.size() - 1})
            symbols.push_back(options[at]);
    }
    m.l1.send("S,SELECT UPDATE FIELDS,Symbol,Close,Previous Day Volume,Number of Trades Today,TickID\n");
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        const std::vector<std::string> q = m.quote(s);
        ASSERT_GE(q.size(), 6u);
        const auto bars = m.dailyBars(s, "20261215", "20261215");
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(num(q[2]), num(bars[0][4])) << "close";
        EXPECT_EQ(q[3], bars[0][5]) << "previous day volume";
        if (s == "IBM--CHX") {
            const auto ticks = m.todaysTicks(s);
            EXPECT_EQ(q[4], std::to_string(regularExtremes(ticks).count + std::count_if(ticks.begin(), ticks.end(), [](const auto& t) {
                                                  return t[7] == "E";
                                              })))
                << "its own trades";
            if (!ticks.empty()) {
                EXPECT_EQ(q[5], ticks.back()[6]) << "its own tick id";
            }
        }
    }
}

// Past the history's bound the oldest trades go first, by their time: a
// symbol first watched late, whose trades since the open are made at once,
// gives up its early trades before the others give up their later ones.
TEST(OneMarket, TheHistoryBoundTrimsTheOldestTradesFirst)
{
    Market m("2026-12-16 09:30:00", {"--history-mb", "1"});
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    const std::vector<std::string> busy = {"IBM", "AAPL", "GE", "AA", "XOM", "CSCO", "INTC", "KO", "PFE", "T"};
    for (const std::string& s : busy)
        ASSERT_FALSE(m.quote(s).empty()) << s;
    // A quarter of a million trades' room is passed well before noon.
    ASSERT_TRUE(m.step(3600));
    ASSERT_TRUE(m.step(3600));
    ASSERT_FALSE(m.quote("MSFT").empty()); // its day since the open, made now
    ASSERT_TRUE(m.step(60));
    const auto firstKept = [&](const std::string& s) {
        const auto ticks = m.todaysTicks(s);
        return ticks.empty() ? std::string() : ticks.front()[0];
    };
    std::string oldestBusy = "9";
    for (const std::string& s : busy) {
        const std::string t = firstKept(s);
        ASSERT_FALSE(t.empty()) << s;
        oldestBusy = std::min(oldestBusy, t);
    }
    ASSERT_GT(oldestBusy, "2026-12-16 09:30:59") << "the bound was reached";
    const std::string msft = firstKept("MSFT");
    ASSERT_FALSE(msft.empty());
    // Its trades since the open are older than the others' oldest kept
    // ones: they went first (a block a time, so some minutes may stay).
    const QDateTime busyAt = QDateTime::fromString(QString::fromStdString(oldestBusy.substr(0, 19)), "yyyy-MM-dd HH:mm:ss");
    const QDateTime msftAt = QDateTime::fromString(QString::fromStdString(msft.substr(0, 19)), "yyyy-MM-dd HH:mm:ss");
    EXPECT_LE(msftAt.secsTo(busyAt), 10 * 60) << "MSFT keeps " << msft << " while the others lost trades up to "
                                              << oldestBusy;
}

// Option chains sit around the money, whatever the seed and the date: each
// expiry's strikes lie below and above the underlying's last, a stock's
// and a future's, and the strikes nearest the money are those either side
// of it.
TEST(OneMarket, OptionChainsSitAroundTheUnderlyingsLast)
{
    struct Session {
        int seed;
        const char* start;
    };
    for (const Session& session : {Session{1, "2026-12-16 09:30:00"}, Session{7, "2026-06-29 09:30:00"},
                                   Session{2024, "2025-03-03 09:30:00"}}) {
        SCOPED_TRACE(std::to_string(session.seed) + " " + session.start);
        Market m(session.start, {}, session.seed);
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        ASSERT_TRUE(m.step(900));
        std::vector<std::pair<std::string, std::string>> chains; // underlying, its chain request
        for (const char* stock : {"IBM", "MSFT", "GOOG", "XYZ"})
            chains.emplace_back(stock, std::string("CEO,") + stock + ",pc,,0,F,0,0.000000,0.000000,");
        for (const char* root : {"ES", "CL"}) {
            const std::vector<std::string> front = m.chain(std::string("CFU,") + root + ",,,1,");
            ASSERT_EQ(front.size(), 1u) << root;
            chains.emplace_back(front[0], std::string("CFO,") + root + ",pc,,,1,");
        }
        for (const auto& [underlying, request] : chains) {
            SCOPED_TRACE(underlying);
            const bool dated = underlying[0] != '@';
            const std::vector<std::string> q = m.quote(underlying);
            ASSERT_GT(q.size(), size_t(kLast));
            const double last = num(q[kLast]);
            // Per expiry and right, the strikes below and above the last.
            std::map<std::pair<std::string, bool>, std::pair<std::vector<double>, std::vector<double>>> sides;
            for (const std::string& symbol : m.chain(request)) {
                const std::optional<OptionName> o = optionName(symbol, underlying, dated);
                ASSERT_TRUE(o) << symbol;
                // A strike at the last is out of the money either way.
                auto& side = sides[{o->expiry, o->call}];
                (o->strike < last || (!o->call && o->strike == last) ? side.first : side.second).push_back(o->strike);
            }
            ASSERT_FALSE(sides.empty());
            for (const auto& [group, side] : sides) {
                EXPECT_FALSE(side.first.empty()) << group.first << " none under " << last;
                EXPECT_FALSE(side.second.empty()) << group.first << " none over " << last;
            }
            if (!dated)
                continue;
            // One strike in and one out of the money, per expiry and right: the nearest either side.
            const std::string near = "CEO," + underlying + ",pc,,0,F,2,1.000000,1.000000,";
            std::map<std::pair<std::string, bool>, std::vector<double>> picked;
            for (const std::string& symbol : m.chain(near)) {
                const std::optional<OptionName> o = optionName(symbol, underlying, dated);
                ASSERT_TRUE(o) << symbol;
                picked[{o->expiry, o->call}].push_back(o->strike);
            }
            EXPECT_EQ(picked.size(), sides.size());
            for (auto& [group, strikes] : picked) {
                const auto& side = sides[group];
                if (side.first.empty() || side.second.empty())
                    continue;
                std::sort(strikes.begin(), strikes.end());
                const std::vector<double> nearest = {*std::max_element(side.first.begin(), side.first.end()),
                                                     *std::min_element(side.second.begin(), side.second.end())};
                EXPECT_EQ(strikes, nearest) << group.first << (group.second ? " calls" : " puts") << " at " << last;
            }
        }
    }
}

// An option's past is its own, not walked back from its close today: its
// daily bars are the same from three session dates, for every option they
// all list.
TEST(OneMarket, AnOptionsPastIsTheSameFromEverySessionDate)
{
    // Options of one expiry every session lists, by symbol: their bars.
    std::vector<std::map<std::string, std::vector<std::vector<std::string>>>> seen;
    for (const char* start : {"2026-06-29 11:00:00", "2026-07-01 09:30:00", "2026-07-02 16:30:00"}) {
        SCOPED_TRACE(start);
        Market m(start);
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        std::map<std::string, std::vector<std::vector<std::string>>> bars;
        // January's, of 2027 from each of these dates.
        for (const char* request : {"CEO,IBM,pc,A,0,F,0,0.000000,0.000000,", "CEO,MSFT,pc,M,0,F,0,0.000000,0.000000,"})
            for (const std::string& option : m.chain(request))
                if (option.find("270115") != std::string::npos)
                    bars[option] = m.dailyBars(option, "20260615", "20260626");
        ASSERT_FALSE(bars.empty());
        seen.push_back(std::move(bars));
    }
    int compared = 0;
    for (const auto& [option, bars] : seen[0]) {
        SCOPED_TRACE(option);
        if (!seen[1].count(option) || !seen[2].count(option))
            continue;
        ++compared;
        EXPECT_EQ(bars.size(), 10u);
        EXPECT_EQ(seen[1].at(option), bars);
        EXPECT_EQ(seen[2].at(option), bars);
    }
    EXPECT_GE(compared, 4) << "options all three sessions list";
}

// Yesterday is what yesterday's session traded: the daily bar a session
// made through its close, watched and stepped or first looked at after the
// close, is the bar of that day a later session serves.
TEST(OneMarket, YesterdayIsWhatYesterdaysSessionTraded)
{
    const std::vector<std::string> symbols = {"IBM", "MSFT", "DELL", "INDU"};
    std::map<std::string, std::vector<std::string>> stepped, lookedAtLate;
    {
        Market m("2026-12-16 15:57:00");
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        m.quote("IBM");            // streamed through the close
        m.quote("INDU");
        m.quote("MSFT", false);    // moved by the clock while nobody watches it
        ASSERT_TRUE(m.step(240)); // past the close
        for (const std::string& s : symbols) {
            const auto bars = m.dailyBars(s, "20261216", "20261216");
            ASSERT_EQ(bars.size(), 1u) << s;
            stepped[s] = bars[0];
        }
    }
    {
        Market m("2026-12-16 16:30:00"); // the whole session made at its first look
        ASSERT_TRUE(m.start()) << m.why().toStdString();
        for (const std::string& s : symbols) {
            const auto bars = m.dailyBars(s, "20261216", "20261216");
            ASSERT_EQ(bars.size(), 1u) << s;
            lookedAtLate[s] = bars[0];
        }
    }
    Market next("2026-12-17 10:00:00");
    ASSERT_TRUE(next.start()) << next.why().toStdString();
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        const auto bars = next.dailyBars(s, "20261216", "20261216");
        ASSERT_EQ(bars.size(), 1u);
        // high, low, open, close; an index's values carry no volume of their own
        const size_t fields = s == "INDU" ? 5 : 6;
        for (size_t f = 1; f < fields; ++f) {
            EXPECT_EQ(stepped[s][f], bars[0][f]) << "stepped through the close, field " << f;
            EXPECT_EQ(lookedAtLate[s][f], bars[0][f]) << "first looked at after the close, field " << f;
        }
    }
}

// Past the history's bound the day's bars stay the day's: today's daily bar
// and its minute bars agree with level-1 on the open, the high, the low,
// the last and the volume once the oldest trades have gone. An index's
// bars, today's and past, and its Previous Day Volume carry no volume.
TEST(OneMarket, TodaysBarsStayTheDaysPastTheHistoryBound)
{
    Market m("2026-12-16 09:30:00", {"--history-mb", "1"});
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    const std::vector<std::string> symbols = {"IBM", "AAPL", "GE", "AA", "XOM", "CSCO", "INTC", "KO", "PFE", "T", "INDU"};
    for (const std::string& s : symbols)
        ASSERT_FALSE(m.quote(s).empty()) << s;
    ASSERT_TRUE(m.step(3600));
    ASSERT_TRUE(m.step(3600));
    bool trimmed = false;
    for (const std::string& s : symbols) {
        SCOPED_TRACE(s);
        const std::vector<std::string> q = m.quote(s);
        ASSERT_GT(q.size(), size_t(kTrades));
        const auto ticks = m.todaysTicks(s);
        ASSERT_FALSE(ticks.empty());
        trimmed = trimmed || ticks.front()[0] > "2026-12-16 09:31:00";
        const bool index = s == "INDU";
        const int64_t volume = index ? 0 : std::stoll(q[kVolume]);
        const auto day = m.dailyBars(s, "20261216", "20261216");
        ASSERT_EQ(day.size(), 1u);
        EXPECT_EQ(num(day[0][1]), num(q[kHigh])) << "daily high";
        EXPECT_EQ(num(day[0][2]), num(q[kLow])) << "daily low";
        EXPECT_EQ(num(day[0][3]), num(q[kOpen])) << "daily open";
        EXPECT_EQ(num(day[0][4]), num(q[kLast])) << "daily close";
        EXPECT_EQ(std::stoll(day[0][5]), volume) << "daily volume";
        const auto minutes = m.rows("HID," + s + ",60,1,,,,1");
        ASSERT_FALSE(minutes.empty());
        double high = 0, low = 1e9;
        int64_t sum = 0;
        for (const auto& b : minutes) {
            high = std::max(high, num(b[1]));
            low = std::min(low, num(b[2]));
            sum += std::stoll(b[6]);
        }
        EXPECT_EQ(num(minutes.front()[3]), num(q[kOpen])) << "first minute's open";
        EXPECT_EQ(num(minutes.back()[4]), num(q[kLast])) << "last minute's close";
        EXPECT_EQ(high, num(q[kHigh])) << "minutes' high";
        EXPECT_EQ(low, num(q[kLow])) << "minutes' low";
        EXPECT_EQ(sum, volume) << "minutes' volume";
        EXPECT_EQ(std::stoll(minutes.back()[5]), volume) << "the last minute's total";
        if (index) {
            EXPECT_EQ(q[kPrevDayVolume], "0");
            for (const auto& bar : m.dailyBars(s, "20261201", "20261215"))
                EXPECT_EQ(bar[5], "0") << bar[0];
        }
    }
    EXPECT_TRUE(trimmed) << "the bound was reached";
}

// A trade once served keeps its tick id: today's ticks of a symbol nobody
// watches, asked for within a minute and after it, never serve another
// trade under an id served before; an index's too.
TEST(OneMarket, AnUnwatchedSymbolsTicksKeepTheirIds)
{
    Market m("2026-12-16 10:00:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    std::map<std::string, std::map<std::string, std::vector<std::string>>> served; // symbol -> tick id -> row
    for (const int seconds : {30, 20, 5, 40, 1}) {
        ASSERT_TRUE(m.step(seconds));
        for (const std::string s : {"GE", "INDU", "MSFT--PHLX"}) {
            SCOPED_TRACE(s + " after " + std::to_string(seconds) + " s");
            const auto ticks = m.todaysTicks(s);
            ASSERT_FALSE(ticks.empty());
            std::map<std::string, std::vector<std::string>> now;
            for (const auto& t : ticks)
                now[t[6]] = t;
            for (const auto& [id, row] : served[s]) {
                const auto it = now.find(id);
                ASSERT_NE(it, now.end()) << "tick " << id << " is gone";
                EXPECT_EQ(it->second, row) << "tick " << id;
            }
            served[s] = now;
        }
    }
}

// The contracts of one futures root move together on a curve a carry
// explains, and a calendar spread trades at its legs' difference: each
// spread trade is the near leg's last trade before it less the far leg's,
// looked at unwatched and watched, at several times of the day.
TEST(OneMarket, FuturesOfARootMoveTogetherAndSpreadsTradeAtTheirLegs)
{
    Market m("2026-12-16 09:45:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    const std::vector<std::string> roots = {"ES", "NQ", "YM", "ZB", "CL", "NG", "GC", "SI"};
    std::map<std::string, std::vector<std::string>> contracts, spreads;
    for (const std::string& root : roots) {
        contracts[root] = m.chain("CFU," + root + ",,,0,");
        spreads[root] = m.chain("CFS," + root + ",,,0,");
        ASSERT_EQ(contracts[root].size(), 4u) << root;
        ASSERT_EQ(spreads[root].size(), 1u) << root;
    }
    // One root streamed through it all.
    for (const std::string& s : {contracts["ES"][0], contracts["ES"][1], spreads["ES"][0]})
        m.l1.send("w" + s + "\n");
    const auto lastTradeBefore = [](const std::vector<std::vector<std::string>>& ticks, const std::string& time) {
        std::optional<double> last;
        for (const auto& t : ticks)
            if (t[0] < time)
                last = num(t[1]);
        return last;
    };
    for (const int seconds : {1800, 1800, 1800}) {
        ASSERT_TRUE(m.step(seconds));
        for (const std::string& root : roots) {
            SCOPED_TRACE(root + " after " + std::to_string(seconds) + " s");
            double lo = 0, hi = 0;
            for (const std::string& c : contracts[root]) {
                const std::vector<std::string> q = m.quote(c, c.rfind("@ES", 0) == 0);
                ASSERT_GT(q.size(), size_t(kLast)) << c;
                const double last = num(q[kLast]);
                lo = lo == 0 ? last : std::min(lo, last);
                hi = std::max(hi, last);
            }
            EXPECT_LT(hi / lo, 1.03) << "contracts from " << lo << " to " << hi;
            const std::string& spread = spreads[root][0];
            m.quote(spread, root == "ES");
            const auto ticks = m.todaysTicks(spread);
            const auto near = m.todaysTicks(contracts[root][0]), far = m.todaysTicks(contracts[root][1]);
            ASSERT_FALSE(ticks.empty());
            const double tick = root == "YM" ? 1 : root == "GC" ? 0.1 : root == "NG" || root == "SI" ? 0.001 : 0.01;
            for (const auto& t : ticks) {
                const auto a = lastTradeBefore(near, t[0]), b = lastTradeBefore(far, t[0]);
                if (!a || !b)
                    continue;
                EXPECT_LE(std::fabs(num(t[1]) - (*a - *b)), 2 * tick + 1e-9)
                    << spread << " at " << t[0] << ": " << t[1] << " against " << *a << " - " << *b;
            }
        }
    }
    // Yesterday too: each contract's close on the curve, the spread's at its legs'.
    for (const std::string& root : roots) {
        SCOPED_TRACE(root);
        const auto bars = [&](const std::string& s) { return m.dailyBars(s, "20261201", "20261215"); };
        const auto near = bars(contracts[root][0]), far = bars(contracts[root][1]), spread = bars(spreads[root][0]);
        ASSERT_EQ(near.size(), spread.size());
        ASSERT_EQ(far.size(), spread.size());
        ASSERT_FALSE(spread.empty());
        for (size_t k = 0; k < spread.size(); ++k) {
            EXPECT_NEAR(num(spread[k][4]), num(near[k][4]) - num(far[k][4]), 1e-6) << spread[k][0];
            EXPECT_LT(std::fabs(num(near[k][4]) / num(far[k][4]) - 1), 0.03) << near[k][0];
        }
    }
}

// A futures option's prices are in its root's tick, so its Change is its
// Last less its Close as both are shown, on roots of no or one decimal too.
TEST(OneMarket, AFuturesOptionsChangeIsItsLastLessItsClose)
{
    Market m("2026-12-16 11:00:00");
    ASSERT_TRUE(m.start()) << m.why().toStdString();
    m.l1.send("S,SELECT UPDATE FIELDS,Symbol,Last,Close,Change\n");
    ASSERT_TRUE(m.step(1800));
    int traded = 0;
    for (const auto& [root, tick] : std::vector<std::pair<std::string, double>>{{"YM", 1}, {"GC", 0.1}, {"ES", 0.01}}) {
        const std::vector<std::string> options = m.chain("CFO," + root + ",pc,,,0,");
        ASSERT_FALSE(options.empty()) << root;
        for (const std::string& o : options) {
            SCOPED_TRACE(o);
            const std::vector<std::string> q = m.quote(o, false);
            ASSERT_GE(q.size(), 5u);
            const double last = num(q[2]), close = num(q[3]), change = num(q[4]);
            EXPECT_NEAR(change, last - close, tick / 2) << "Last " << q[2] << ", Close " << q[3] << ", Change " << q[4];
            EXPECT_NEAR(last / tick, std::round(last / tick), 1e-6) << "Last " << q[2];
            EXPECT_NEAR(close / tick, std::round(close / tick), 1e-6) << "Close " << q[3];
            traded += last != close;
        }
    }
    EXPECT_GT(traded, 0);
}
