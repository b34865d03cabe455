#include "support/feedclient.h"

#include "nyrolink/exchangeclock.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/fieldlayout.h"
#include "nyrolink/historysource.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/linesplitter.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/pastcloses.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/sendqueue.h"
#include "nyrolink/tickhistory.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace nyro;

namespace {

SessionClock manualStart() { return SessionClock(2024, 1, 5, 34200LL * 1000000); }

// Lines of the given symbols over a few steps, as one text.
std::string run(uint64_t seed, const std::vector<std::string>& symbols, int steps)
{
    MarketEngine e(seed, manualStart());
    std::vector<int> idx;
    for (const auto& s : symbols) {
        idx.push_back(e.universe().find(s));
        e.watch(idx.back());
    }
    const FieldLayout layout;
    std::string out;
    for (int i = 0; i < steps; ++i) {
        e.step();
        for (int x : idx)
            LineFormatter::appendQuote(out, 'Q', e, x, layout);
    }
    return out;
}

} // namespace

TEST(MarketEngine, SameSeedSameLinesOtherSeedOtherLines)
{
    const std::vector<std::string> syms = {"IBM", "MSFT", "INDU", Universe::optionSymbol("IBM", SessionClock::daysFromCivil(2024, 1, 19), true, 120)};
    const std::string a = run(7, syms, 50);
    EXPECT_EQ(a, run(7, syms, 50));
    EXPECT_NE(a, run(8, syms, 50));
}

TEST(MarketEngine, InstrumentPathDoesNotDependOnWhatElseIsWatched)
{
    MarketEngine alone(3, manualStart()), crowded(3, manualStart());
    const int ibm = alone.universe().find("IBM");
    alone.watch(ibm);
    crowded.watch(crowded.universe().find("MSFT"));
    crowded.watch(ibm);
    for (int i = 0; i < 20; ++i) {
        alone.step();
        crowded.step();
    }
    EXPECT_EQ(alone.quoteUpToNow(ibm).last, crowded.quoteUpToNow(ibm).last);
    EXPECT_EQ(alone.quoteUpToNow(ibm).tickId, crowded.quoteUpToNow(ibm).tickId);
}

TEST(MarketEngine, UniverseHoldsEveryKindTheClientsNeed)
{
    MarketEngine e(1, manualStart());
    const Universe& u = e.universe();
    EXPECT_GE(u.size(), 2000);
    for (const char* s : {"IBM", "MSFT", "INDU", "IBM--CHX", "MSFT--PHLX"})
        EXPECT_GE(u.find(s), 0) << s;
    int kinds[8] = {};
    for (const auto& in : u.instruments()) {
        ++kinds[int(in.kind)];
        EXPECT_EQ(in.symbol.find_first_of(", \r\n"), std::string::npos) << in.symbol;
        EXPECT_EQ(in.name.find_first_of(",\r\n"), std::string::npos) << in.name;
        EXPECT_FALSE(LookupTables::marketName(in.listedMarket).empty()) << in.symbol;
    }
    for (int k = 0; k < 8; ++k)
        EXPECT_GT(kinds[k], 0) << "kind " << k;
    const Instrument& ibm = u.at(u.find("IBM"));
    EXPECT_GE(ibm.options.size(), 40u); // several expiries x strikes x rights
    EXPECT_EQ(ibm.regionals.size(), 3u);
}

// Strikes sit around the price the centre gives each underlying, however
// far it lies from the base price, and every underlying keeps as many
// options, so every instrument keeps its place and symbols other than
// options stay as they are.
TEST(Universe, StrikesSitAroundTheCentreAndEveryInstrumentKeepsItsPlace)
{
    const int64_t day = SessionClock::daysFromCivil(2024, 1, 5);
    const Universe base(day, 6000);
    struct Case {
        const char* name;
        double factor; // of the base price
    };
    for (const Case c : {Case{"far under", 0.04}, Case{"under", 0.7}, Case{"over", 1.6}, Case{"far over", 30.0},
                         Case{"no price", std::nan("")}}) {
        SCOPED_TRACE(c.name);
        const Universe u(day, 6000, [&](const Instrument& in, int64_t) { return in.basePrice * c.factor; });
        ASSERT_EQ(u.size(), base.size());
        for (int i = 0; i < u.size(); ++i) {
            const Instrument& in = u.at(i);
            ASSERT_EQ(in.kind, base.at(i).kind) << i;
            if (in.kind != InstrumentKind::Option) {
                EXPECT_EQ(in.symbol, base.at(i).symbol);
                continue;
            }
            EXPECT_EQ(u.find(in.symbol), i) << in.symbol;
            EXPECT_GT(in.strike, 0) << in.symbol;
        }
        for (const Instrument& under : u.instruments()) {
            if (under.options.empty())
                continue;
            const int same = base.find(under.symbol);
            ASSERT_GE(same, 0) << under.symbol;
            EXPECT_EQ(under.options.size(), base.at(same).options.size()) << under.symbol;
            const double centre = std::isnan(c.factor) ? under.basePrice : under.basePrice * c.factor;
            // The lowest strike is a step at least: a centre under it has every strike above.
            int below = 0, above = 0;
            for (const int o : under.options)
                (u.at(o).strike < centre ? below : above) += 1;
            EXPECT_GT(above, 0) << under.symbol << " at " << centre;
            if (centre >= 1.0) {
                EXPECT_GT(below, 0) << under.symbol << " at " << centre;
            }
        }
    }
}

// A contract a day lays stays listed until it expires, whatever the days
// after lay around; a list moved on to a date lists what a list made on that
// date does, and what it listed keeps its place.
TEST(Universe, AContractStaysListedUntilItExpires)
{
    struct Case {
        const char* name;
        int64_t from, to;
        bool expires; // some of what the first day listed expired before the second
    };
    const auto on = [](int y, int m, int d) { return SessionClock::daysFromCivil(y, m, d); };
    for (const Case c : {Case{"the next weekday", on(2026, 12, 15), on(2026, 12, 16), false},
                         Case{"over a weekend", on(2026, 12, 11), on(2026, 12, 14), false},
                         Case{"onto an expiry day", on(2026, 12, 17), on(2026, 12, 18), false},
                         Case{"past an expiry day", on(2026, 12, 18), on(2026, 12, 21), true},
                         Case{"into a new year", on(2026, 12, 31), on(2027, 1, 4), false},
                         Case{"past a quarter's expiry", on(2027, 3, 15), on(2027, 3, 22), true}}) {
        SCOPED_TRACE(c.name);
        // Every price jumps at the last close before the second day, which
        // so lays strikes of its own beside those of the days before.
        const Universe::StrikeCentre wander = [&](const Instrument& in, int64_t day) {
            return in.basePrice * (day >= PastCloses::previousWeekday(c.to) ? 1.4 : 1.0);
        };
        const Universe before(c.from, 0, wander);
        const Universe after(c.to, 0, wander);
        Universe moved(c.from, 0, wander);
        EXPECT_GT(moved.listOn(c.to, wander), 0);
        EXPECT_EQ(moved.sessionDays(), c.to);
        int kept = 0, gone = 0;
        for (int i = 0; i < before.size(); ++i) {
            const Instrument& in = before.at(i);
            // Everything it listed keeps its place in the list moved on.
            ASSERT_EQ(moved.at(i).symbol, in.symbol);
            const bool contract = in.kind == InstrumentKind::Option || in.kind == InstrumentKind::Future;
            const int64_t expiry = in.kind == InstrumentKind::Spread ? before.at(in.nearLeg).expiryDays : in.expiryDays;
            if ((contract || in.kind == InstrumentKind::Spread) && expiry < c.to) {
                EXPECT_LT(after.find(in.symbol), 0) << in.symbol << " expired";
                EXPECT_FALSE(moved.listed(i)) << in.symbol;
                EXPECT_LT(moved.find(in.symbol), 0) << in.symbol;
                ++gone;
                continue;
            }
            const int there = after.find(in.symbol);
            ASSERT_GE(there, 0) << in.symbol << " listed on the day before";
            EXPECT_TRUE(moved.listed(i)) << in.symbol;
            EXPECT_EQ(moved.find(in.symbol), i) << in.symbol;
            const Instrument& same = after.at(there);
            EXPECT_EQ(same.kind, in.kind) << in.symbol;
            EXPECT_EQ(same.strike, in.strike) << in.symbol;
            EXPECT_EQ(same.expiryDays, in.expiryDays) << in.symbol;
            if (in.underlying >= 0)
                EXPECT_EQ(after.at(same.underlying).symbol, before.at(in.underlying).symbol) << in.symbol;
            ++kept;
        }
        EXPECT_GT(kept, 0);
        EXPECT_EQ(gone > 0, c.expires) << gone;
        // The list moved on and the list made on the date list the same,
        // each underlying's options in the same chain order.
        std::set<std::string> listedMoved, listedAfter;
        for (int i = 0; i < moved.size(); ++i)
            if (moved.listed(i))
                listedMoved.insert(moved.at(i).symbol);
        for (int i = 0; i < after.size(); ++i)
            listedAfter.insert(after.at(i).symbol);
        EXPECT_TRUE(listedMoved == listedAfter) << listedMoved.size() << " listed, " << listedAfter.size() << " made";
        for (int i = 0; i < after.size(); ++i) {
            const Instrument& u = after.at(i);
            if (u.options.empty())
                continue;
            const Instrument& m = moved.at(moved.find(u.symbol));
            ASSERT_EQ(m.options.size(), u.options.size()) << u.symbol;
            for (size_t k = 0; k < u.options.size(); ++k) {
                EXPECT_EQ(moved.at(m.options[k]).symbol, after.at(u.options[k]).symbol) << u.symbol;
                if (k > 0) {
                    const Instrument& a = after.at(u.options[k - 1]);
                    const Instrument& b = after.at(u.options[k]);
                    EXPECT_LE(std::tie(a.expiryDays, a.strike), std::tie(b.expiryDays, b.strike)) << b.symbol;
                }
            }
        }
    }
}

TEST(MarketEngine, OptionQuotesFollowTheirUnderlying)
{
    MarketEngine e(5, manualStart());
    const Instrument& ibm = e.universe().at(e.universe().find("IBM"));
    for (int o : ibm.options) {
        const Instrument& opt = e.universe().at(o);
        const QuoteState& q = e.quoteUpToNow(o);
        // Its last trade, or before any its touch at the open.
        const QuoteState& u = e.quoteUpToNow(opt.underlying);
        const double s = u.trades > 0 ? u.last : u.mid;
        const double intrinsic = opt.isCall ? std::max(0.0, s - opt.strike) : std::max(0.0, opt.strike - s);
        EXPECT_GE(q.ask + 0.01, intrinsic) << opt.symbol;
        EXPECT_LE(q.bid, q.ask) << opt.symbol;
    }
}

TEST(MarketEngine, HistoryKeepsTheStreamedTrades)
{
    MarketEngine e(2, manualStart());
    const int ibm = e.universe().find("IBM");
    e.watch(ibm);
    for (int i = 0; i < 200; ++i)
        e.step();
    const auto& h = e.tradesUpToNow(ibm);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h.back().tickId, e.quoteUpToNow(ibm).tickId);
    EXPECT_EQ(h.back().volume, e.quoteUpToNow(ibm).volume);
}

TEST(LineFormats, DefaultLayoutPositionsTheLineClientsRead)
{
    MarketEngine e(1, manualStart());
    const int ibm = e.universe().find("IBM");
    e.watch(ibm);
    e.step();
    std::string line;
    LineFormatter::appendQuote(line, 'Q', e, ibm, FieldLayout());
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    ASSERT_EQ(line.back(), ',');
    const auto f = splitFields(line);
    ASSERT_GE(f.size(), 49u);
    const QuoteState& q = e.quoteUpToNow(ibm);
    struct Case { size_t field; std::string want; };
    const Case cases[] = {{0, "Q"}, {1, "IBM"}, {3, [&] { std::string s; LineFormatter::appendPrice(s, q.last, 2); return s; }()},
                          {46, "12"}, {47, "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(f[c.field], c.want) << "field " << c.field;
    // The trade time with its marker: "t" only when the step traded.
    EXPECT_EQ(f[17].size(), 9u);
    const bool traded = std::string_view("CEOS").find(q.message[0]) != std::string_view::npos;
    EXPECT_EQ(f[17].back() == 't', traded) << f[17] << ' ' << q.message;
}

TEST(LineFormats, OnlyLinesWithANewTradeCarryTheTradeMarker)
{
    MarketEngine e(11, manualStart());
    const FieldLayout layout;
    LineFormatter formatter;
    struct Seen {
        int index;
        int64_t tickId;
        int trades = 0, others = 0;
    };
    std::vector<Seen> seen;
    for (const char* symbol : {"WMT", "XOM", "KO"}) {
        const int i = e.universe().find(symbol);
        e.watch(i);
        seen.push_back({i, e.quoteUpToNow(i).tickId});
    }
    for (int step = 0; step < 60; ++step) {
        e.step();
        for (Seen& s : seen) {
            std::string line;
            formatter.appendUpdate(line, e, s.index, 0, layout);
            line.pop_back();
            const auto f = splitFields(line);
            ASSERT_GE(f.size(), 49u);
            const int64_t tickId = e.quoteUpToNow(s.index).tickId;
            const char marker = f[17].back();
            EXPECT_EQ(marker == 't', tickId != s.tickId) << f[1] << " step " << step << ": " << f[17];
            EXPECT_NE(std::string("tbao").find(marker), std::string::npos) << f[17];
            (marker == 't' ? s.trades : s.others) += 1;
            s.tickId = tickId;
        }
    }
    // Both kinds of line come for each symbol.
    for (const Seen& s : seen) {
        EXPECT_GT(s.trades, 0) << e.universe().at(s.index).symbol;
        EXPECT_GT(s.others, 0) << e.universe().at(s.index).symbol;
    }
}

TEST(MarketEngine, TheWholeMarketTradesWithTheClockWatchedOrNot)
{
    // An hour after the open nobody has watched anything.
    MarketEngine e(6, manualStart());
    e.setTimeOfDay((34200LL + 3600) * 1000000);
    const Universe& u = e.universe();
    int equities = 0, traded = 0;
    for (int i = 0; i < u.size(); ++i) {
        if (u.at(i).kind != InstrumentKind::Equity)
            continue;
        ++equities;
        const QuoteState& q = e.quoteUpToNow(i);
        if (q.volume > 0)
            ++traded;
        EXPECT_LE(q.low, q.last) << u.at(i).symbol;
        EXPECT_GE(q.high, q.last) << u.at(i).symbol;
        EXPECT_LT(q.bid, q.ask) << u.at(i).symbol;
    }
    EXPECT_GT(traded, equities * 9 / 10);
    // Volume follows each one's average: the busiest names trade far more.
    const QuoteState& msft = e.quoteUpToNow(u.find("MSFT"));
    const QuoteState& xyz = e.quoteUpToNow(u.find("XYZ"));
    const double hourShare = 3600.0 / 23400.0;
    EXPECT_GT(double(msft.volume), 62e6 * hourShare * 0.5);
    EXPECT_LT(double(msft.volume), 62e6 * hourShare * 3.0);
    EXPECT_GT(msft.volume, 20 * xyz.volume);
    // Its trades are the session's too: a history and a last trade time.
    const int msftIndex = u.find("MSFT");
    ASSERT_FALSE(e.tradesUpToNow(msftIndex).empty());
    EXPECT_EQ(e.tradesUpToNow(msftIndex).back().volume, msft.volume);
    // The minute's print is its last trade, within the minute (the bar that ends at 10:30 holds it).
    EXPECT_EQ(msft.tradeTimeUs, (34200LL + 3600) * 1000000 - 1);

    // Looked at again a minute later, it has moved on; within the same second it has not.
    const int64_t volume = msft.volume;
    e.setTimeOfDay((34200LL + 3600) * 1000000 + 400000);
    EXPECT_EQ(e.quoteUpToNow(msftIndex).volume, volume);
    e.setTimeOfDay((34200LL + 3660) * 1000000);
    EXPECT_GT(e.quoteUpToNow(msftIndex).volume, volume);
    // Looked at every second, as a scan looks, its minute prints once it is
    // whole: the history does not gain a trade a second per instrument, no
    // print served changes, and the day's extremes stay those of its trades.
    const size_t prints = e.tradesUpToNow(msftIndex).size();
    for (int second = 1; second < 60; ++second) {
        e.setTimeOfDay((34200LL + 3660 + second) * 1000000);
        e.quoteUpToNow(msftIndex);
    }
    EXPECT_LE(e.tradesUpToNow(msftIndex).size(), prints + 5);
    EXPECT_EQ(e.tradesUpToNow(msftIndex).back().volume, e.quoteUpToNow(msftIndex).volume);
    EXPECT_EQ(int64_t(e.tradesUpToNow(msftIndex).size()), e.quoteUpToNow(msftIndex).trades);
    const size_t minute = e.tradesUpToNow(msftIndex).size();
    e.setTimeOfDay((34200LL + 3720) * 1000000);
    e.quoteUpToNow(msftIndex);
    EXPECT_EQ(e.tradesUpToNow(msftIndex).size(), minute + 1);
    double high = 0, low = 1e9;
    const TickHistory& h = e.tradesUpToNow(msftIndex);
    for (size_t i = 0; i < h.size(); ++i)
        if (h[i].basis == 'C' || h[i].basis == 'O')
            high = std::max(high, h[i].last), low = std::min(low, h[i].last);
    EXPECT_EQ(e.quoteUpToNow(msftIndex).high, high);
    EXPECT_EQ(e.quoteUpToNow(msftIndex).low, low);
}

TEST(MarketEngine, UnwatchedMovesAreTheSameForTheSameSeedAndReads)
{
    const auto path = [](uint64_t seed) {
        MarketEngine e(seed, manualStart());
        const int ibm = e.universe().find("IBM"), ge = e.universe().find("GE");
        std::vector<double> out;
        for (int i = 0; i < 30; ++i) {
            e.step();
            out.push_back(e.quoteUpToNow(ibm).last);
            out.push_back(double(e.quoteUpToNow(ge).volume));
        }
        return out;
    };
    EXPECT_EQ(path(9), path(9));
    EXPECT_NE(path(9), path(10));
}

TEST(MarketEngine, AWatchGoesOnFromWhereTheClockHasTheInstrument)
{
    MarketEngine e(8, manualStart());
    e.setTimeOfDay((34200LL + 1800) * 1000000);
    const int ibm = e.universe().find("IBM");
    e.watch(ibm); // never looked at before: the half hour is in its quote
    const QuoteState before = e.quoteUpToNow(ibm);
    EXPECT_GT(before.volume, 0);
    e.step();
    EXPECT_GE(e.quoteUpToNow(ibm).volume, before.volume);
    EXPECT_EQ(int64_t(e.tradesUpToNow(ibm).size()), e.quoteUpToNow(ibm).trades);
    // Unwatched, the clock moves it on from there.
    e.unwatch(ibm);
    const int64_t volume = e.quoteUpToNow(ibm).volume;
    e.setTimeOfDay((34200LL + 3600) * 1000000);
    EXPECT_GT(e.quoteUpToNow(ibm).volume, volume);
}

TEST(MarketEngine, ALargerMarketAddsEquitiesAndKeepsEveryIndex)
{
    MarketEngine usual(1, manualStart()), large(1, manualStart(), 10000);
    ASSERT_LT(usual.universe().size(), 10000);
    EXPECT_GE(large.universe().size(), 10000);
    for (int i = 0; i < usual.universe().size(); ++i)
        ASSERT_EQ(large.universe().at(i).symbol, usual.universe().at(i).symbol) << i;
    std::vector<std::string> added;
    for (int i = usual.universe().size(); i < large.universe().size(); ++i) {
        const Instrument& in = large.universe().at(i);
        EXPECT_EQ(in.kind, InstrumentKind::Equity);
        EXPECT_EQ(large.universe().find(in.symbol), i);
        added.push_back(in.symbol);
    }
    // The same equities on another date with as many series, whose days
    // laid other strikes, and in a list without closes to lay them around.
    for (const auto& [y, m, d] : {std::tuple{2024, 1, 5}, std::tuple{2027, 6, 1}}) {
        SCOPED_TRACE(d);
        MarketEngine other(1, SessionClock(y, m, d, 34200LL * 1000000), 10000);
        const Universe plain(SessionClock::daysFromCivil(y, m, d), 10000);
        for (const Universe* u : {&other.universe(), &plain}) {
            std::vector<std::string> equities;
            for (const Instrument& in : u->instruments())
                if (in.kind == InstrumentKind::Equity && usual.universe().find(in.symbol) < 0)
                    equities.push_back(in.symbol);
            EXPECT_TRUE(equities == added) << equities.size() << " added, " << added.size() << " on the first";
        }
    }
}

TEST(LineFormats, SelectedLayoutFollowsTheSelectionAndNamesUnknownFields)
{
    const FieldLayout l = FieldLayout::fromSelection("Symbol,Last,No Such Field,Bid");
    EXPECT_EQ(l.currentFieldNamesLine(), "S,CURRENT UPDATE FIELDNAMES,Symbol,Last,No Such Field,Bid");
    MarketEngine e(1, manualStart());
    const int ibm = e.universe().find("IBM");
    std::string line;
    LineFormatter::appendQuote(line, 'P', e, ibm, l);
    const auto f = splitFields(line.substr(0, line.size() - 1));
    ASSERT_EQ(f.size(), 6u); // P, 4 values and the empty text after the last comma
    EXPECT_EQ(f[1], "IBM");
    EXPECT_EQ(f[3], "");
    EXPECT_EQ(FieldLayout::l1UpdateFields().size(), 68u);
}

TEST(LineFormats, FundamentalLineCarriesTypeMarketAndOptionTerms)
{
    MarketEngine e(1, manualStart());
    const int opt = e.universe().find(Universe::optionSymbol("IBM", SessionClock::daysFromCivil(2024, 1, 19), false, 120));
    ASSERT_GE(opt, 0);
    std::string line;
    LineFormatter::appendFundamentals(line, e, opt, HistorySource(e, 1, 10).yearRanges(opt));
    const auto f = splitFields(line.substr(0, line.size() - 1));
    ASSERT_EQ(f.size(), 59u); // F, 57 positions and the empty text after the last comma
    // Numbered with the kind letter as field 0.
    struct Case { size_t field; const char* want; };
    const Case cases[] = {{1, "IBM240119P120"}, {39, "12"}, {40, "2"}, {43, "2"}, {44, "14"},
                          {52, "01/19/24"}, {53, "120.00"}, {56, "100.00"}, {57, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(f[c.field], c.want) << "field " << c.field;
}

TEST(LookupTablesTest, RepliesHaveNoEmptyFieldsAndTheScannerIds)
{
    for (const char* cmd : {"SLM", "SST", "STC"}) {
        const std::string r = LookupTables::reply(cmd);
        ASSERT_TRUE(r.size() > 10 && r.substr(r.size() - 10) == "!ENDMSG!,\n") << cmd;
        EXPECT_EQ(r.find(",,"), std::string::npos) << cmd;
        EXPECT_EQ(r.find('\r'), std::string::npos) << cmd;
    }
    const std::string slm = LookupTables::reply("SLM");
    for (const char* line : {"5,NASDAQ,", "6,NYSEALT,", "7,NYSE,"})
        EXPECT_NE(slm.find(std::string("\n") + line), std::string::npos) << line;
    EXPECT_TRUE(LookupTables::reply("XYZ").empty());
}

TEST(LineSplitterTest, CutsEveryClientsLineEnds)
{
    struct Case { std::vector<std::string> chunks; std::vector<std::string> want; int overlong; };
    const std::string big(5000, 'a');
    const Case cases[] = {
        {{"wIBM\nwMSFT\n"}, {"wIBM", "wMSFT"}, 0},
        {{"wIBM\r\nwMSFT\r\n"}, {"wIBM", "wMSFT"}, 0},
        {{"wIB", "M\r", "\nwX\n"}, {"wIBM", "wX"}, 0},
        {{"S,NEWSON\n", std::string("\0", 1)}, {"S,NEWSON"}, 0},
        {{big, "\nwIBM\n"}, {"wIBM"}, 1},
        {{"\r\n\r\n"}, {}, 0},
    };
    for (const auto& c : cases) {
        LineSplitter s(4096);
        std::vector<std::string> got;
        int overlong = 0;
        for (const auto& chunk : c.chunks)
            s.feed(chunk, [&](std::string_view l) { got.emplace_back(l); }, [&] { ++overlong; });
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(overlong, c.overlong);
    }
}

// Lines of an allowed prefix may pass the bound up to their own; any other
// is dropped at the bound as before, and either kind past its bound costs
// one report and no line, whether it comes whole or a byte at a time.
TEST(LineSplitterTest, LongLinesOfAnAllowedPrefixArriveWhole)
{
    const std::string at(64, 'a'), past(65, 'a'), longOk = "NSC," + std::string(196, 'b'), longPast = longOk + 'b';
    struct Case { std::string text; std::vector<std::string> want; int overlong; };
    const Case cases[] = {
        {at + "\n" + longOk + "\r\nwIBM\n", {at, longOk, "wIBM"}, 0},
        {past + "\nwIBM\n", {"wIBM"}, 1},
        {"NSX," + std::string(100, 'c') + "\nwIBM\n", {"wIBM"}, 1},
        {longPast + "\n" + longOk + "\n", {longOk}, 1},
        {"NSC," + std::string(60, 'd') + "\n" + longOk + "\n", {"NSC," + std::string(60, 'd'), longOk}, 0},
        {std::string("NSC,") + '\0' + std::string(100, 'e') + "\n", {"NSC," + std::string(100, 'e')}, 0},
    };
    for (const bool byteAtATime : {false, true})
        for (const auto& c : cases) {
            LineSplitter s(64);
            s.allowLong("NSC,", 200);
            std::vector<std::string> got;
            int overlong = 0;
            const auto feed = [&](std::string_view chunk) {
                s.feed(chunk, [&](std::string_view l) { got.emplace_back(l); }, [&] { ++overlong; });
            };
            if (byteAtATime)
                for (const char ch : c.text)
                    feed(std::string_view(&ch, 1));
            else
                feed(c.text);
            EXPECT_EQ(got, c.want) << c.text.substr(0, 8) << (byteAtATime ? " by bytes" : "");
            EXPECT_EQ(overlong, c.overlong) << c.text.substr(0, 8) << (byteAtATime ? " by bytes" : "");
            EXPECT_EQ(s.longBytes(), 0u);
        }
}

TEST(SendQueueTest, DropsOldestUpdatesButKeepsSystemLines)
{
    SendQueue q(100 * 1024);
    q.push("S,KEYOK\n", false);
    const std::string update(1000, 'q');
    for (int i = 0; i < 1000; ++i)
        q.push(update + "\n", true);
    EXPECT_LE(q.queuedBytes(), 100u * 1024 + 70 * 1024);
    EXPECT_GT(q.droppedLines(), 0u);
    EXPECT_FALSE(q.overHardLimit());
}

TEST(SendQueueTest, ATotalBudgetDropsFromTheFullestQueuesFirst)
{
    auto budget = std::make_shared<SendBudget>(1024 * 1024);
    SendQueue slow(8 << 20), fast(8 << 20), system(8 << 20);
    for (SendQueue* q : {&slow, &fast, &system})
        q->setBudget(budget);
    const std::string update(1000, 'q');
    for (int i = 0; i < 300; ++i) // the fast client reads: it never holds much
        fast.push(update + "\n", true);
    const size_t fastBefore = fast.queuedBytes();
    system.push(std::string(400 * 1024, 's') + "\n", false); // never dropped
    for (int i = 0; i < 2000; ++i)
        slow.push(update + "\n", true);

    EXPECT_LE(budget->total(), size_t(1024 * 1024) + 70 * 1024);
    EXPECT_EQ(budget->total(), slow.queuedBytes() + fast.queuedBytes() + system.queuedBytes());
    EXPECT_GT(slow.droppedLines(), 0u);
    EXPECT_EQ(fast.droppedLines(), 0u);
    EXPECT_EQ(fast.queuedBytes(), fastBefore);
    EXPECT_EQ(system.droppedLines(), 0u);
    EXPECT_EQ(system.queuedBytes(), size_t(400 * 1024 + 1));

    // A queue that goes gives its bytes back.
    {
        SendQueue gone(8 << 20);
        gone.setBudget(budget);
        gone.push("S,KEYOK\n", false);
    }
    EXPECT_EQ(budget->total(), slow.queuedBytes() + fast.queuedBytes() + system.queuedBytes());
}

TEST(TickHistoryTest, KeepsTheLatestInOrderOnceFull)
{
    TickHistory h(5);
    auto rec = [](int64_t id) { return TickRecord{id, 0, 0, 0, 0, 0, id, 'C', 0, 1}; };
    for (int64_t id = 1; id <= 3; ++id)
        h.push(rec(id));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h.front().tickId, 1);
    EXPECT_EQ(h.back().tickId, 3);
    for (int64_t id = 4; id <= 12; ++id)
        h.push(rec(id));
    ASSERT_EQ(h.size(), 5u);
    for (size_t i = 0; i < h.size(); ++i)
        EXPECT_EQ(h[i].tickId, int64_t(8 + i)) << i;
}

TEST(TickHistoryTest, BlocksKeepTheOrderAndGiveMemoryBackOldestFirst)
{
    TickHistory h;
    const size_t n = 2 * TickHistory::kBlock + 100;
    for (size_t id = 1; id <= n; ++id)
        h.push(TickRecord{int64_t(id), 0, 0, 0, 0, 0, int64_t(id), 'C', 0, 1});
    ASSERT_EQ(h.size(), n);
    for (size_t i = 0; i < n; i += 97)
        ASSERT_EQ(h[i].tickId, int64_t(i + 1)) << i;
    EXPECT_EQ(h.allocated(), 3 * TickHistory::kBlock);

    EXPECT_EQ(h.dropOldestBlock(), TickHistory::kBlock);
    ASSERT_EQ(h.size(), n - TickHistory::kBlock);
    EXPECT_EQ(h.front().tickId, int64_t(TickHistory::kBlock + 1));
    EXPECT_EQ(h.back().tickId, int64_t(n));
    h.dropOldestBlock();
    h.dropOldestBlock();
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(h.allocated(), 0u);
}

TEST(MarketEngine, HistoryKeepsTheWholeSessionUnderItsBudget)
{
    MarketEngine e(4, manualStart());
    const int ibm = e.universe().find("IBM");
    e.watch(ibm);
    for (int i = 0; i < 5000; ++i)
        e.step();
    const auto& h = e.tradesUpToNow(ibm);
    EXPECT_EQ(int64_t(h.size()), e.quoteUpToNow(ibm).trades);
    EXPECT_GT(h.size(), TickHistory::kBlock);
    EXPECT_LE(e.historyAllocatedBytes(), e.historyBytes());
}

TEST(MarketEngine, OverItsBudgetHistoryGivesUpUnwatchedThenOldestTrades)
{
    MarketEngine e(5, manualStart());
    const size_t block = TickHistory::kBlock * sizeof(TickRecord);
    e.setHistoryBytes(10 * block); // the minutes kept of trades given up count in it too
    const int gone = e.universe().find("INTC"), a = e.universe().find("IBM"), b = e.universe().find("MSFT");
    e.watch(gone);
    for (int i = 0; i < 3000; ++i)
        e.step();
    ASSERT_GT(e.tradesUpToNow(gone).size(), TickHistory::kBlock);
    e.unwatch(gone);
    e.watch(a);
    e.watch(b);
    // While the watched ones grow into the budget the unwatched history goes
    // first, and theirs stays whole.
    int steps = 0;
    while (!e.tradesUpToNow(gone).empty() && steps < 20000) {
        e.step();
        ++steps;
        ASSERT_LE(e.historyAllocatedBytes(), e.historyBytes());
    }
    ASSERT_TRUE(e.tradesUpToNow(gone).empty());
    EXPECT_EQ(int64_t(e.tradesUpToNow(a).size()), e.quoteUpToNow(a).trades);
    EXPECT_EQ(int64_t(e.tradesUpToNow(b).size()), e.quoteUpToNow(b).trades);

    // Then the oldest trades go, whoever's they are; the newest stay.
    const int64_t firstOfA = e.tradesUpToNow(a).front().timeUs;
    for (int i = 0; i < 12000; ++i)
        e.step();
    EXPECT_LE(e.historyAllocatedBytes(), e.historyBytes());
    EXPECT_GT(e.tradesUpToNow(a).front().timeUs, firstOfA);
    EXPECT_LT(int64_t(e.tradesUpToNow(a).size()), e.quoteUpToNow(a).trades);
    for (int x : {a, b}) {
        EXPECT_EQ(e.tradesUpToNow(x).back().tickId, e.quoteUpToNow(x).tickId);
        EXPECT_GT(e.tradesUpToNow(x).size(), TickHistory::kBlock);
    }
    // A smaller budget applies at once.
    e.setHistoryBytes(2 * block);
    EXPECT_LE(e.historyAllocatedBytes(), 2 * block);
}

// The minutes kept of trades given up are memory the budget bounds: counted
// with the trades, and given up too when the trades alone no longer hold it.
TEST(MarketEngine, TheMinutesOfTradesGivenUpCountInTheHistoryBudget)
{
    const size_t block = TickHistory::kBlock * sizeof(TickRecord);
    for (const size_t blocks : {size_t(40), size_t(2)}) {
        SCOPED_TRACE(blocks);
        MarketEngine e(6, manualStart());
        e.setHistoryBytes(blocks * block);
        std::vector<int> watched;
        for (int i = 0; i < e.universe().size() && watched.size() < 50; ++i)
            if (e.universe().at(i).kind == InstrumentKind::Equity) {
                e.watch(i);
                watched.push_back(i);
            }
        size_t minutes = 0;
        for (int i = 0; i < 3000; ++i) {
            e.step();
            ASSERT_LE(e.historyAllocatedBytes(), e.historyBytes()) << "second " << i;
        }
        size_t held = 0;
        for (const int index : watched) {
            const TickHistory& h = e.tradesUpToNow(index);
            held += h.allocated() * sizeof(TickRecord) + h.droppedMinutes().capacity() * sizeof(MinuteBar);
            minutes += h.droppedMinutes().size();
        }
        EXPECT_EQ(e.historyAllocatedBytes(), held);
        if (blocks > 2)
            EXPECT_GT(minutes, 0u) << "trades were given up and their minutes kept";
    }
}

TEST(FeedOptionsTest, HistoryBudgetIsWholeMegabytes)
{
    struct Case {
        QStringList args;
        bool ok;
        int mb;
    };
    const Case cases[] = {
        {{}, true, MarketEngine::kDefaultHistoryMb},
        {{"--history-mb", "64"}, true, 64},
        {{"--history-mb=1"}, true, 1},
        {{"--history-mb", "0"}, false, 0},
        {{"--history-mb", "-5"}, false, 0},
        {{"--history-mb", "lots"}, false, 0},
        {{"--history-mb"}, false, 0},
    };
    for (const Case& c : cases) {
        FeedOptions o;
        QString error;
        EXPECT_EQ(o.parse(c.args, &error), c.ok) << c.args.join(' ').toStdString();
        if (c.ok)
            EXPECT_EQ(o.historyMb, c.mb) << c.args.join(' ').toStdString();
        else
            EXPECT_TRUE(error.contains("--history-mb")) << error.toStdString();
    }
    // The service hands the budget to its market.
    FeedOptions o;
    ASSERT_TRUE(o.parse({"--history-mb", "3", "--manual-clock"}, nullptr));
    FeedService service(o);
    EXPECT_LE(service.engine().historyBytes(), size_t(3) << 20);
    EXPECT_GT(service.engine().historyBytes(), (size_t(3) << 20) - sizeof(TickRecord));
}

// The live market measured against the history and the fundamentals the
// same feed serves: 30 minutes at the default rate (the clock driven, as the
// feed drives it, every 10 ms), alone and among many watched symbols.
TEST(MarketEngine, TheLiveMarketAgreesWithItsHistory)
{
    struct Case {
        const char* name;
        int rate;    // updates a second over all watched symbols
        int watched; // symbols watched besides IBM
    };
    const Case cases[] = {{"default rate, IBM alone", 200, 0},
                          {"default rate, among 200 symbols", 200, 199},
                          {"a fast rate, IBM alone", 20000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t startUs = 36000LL * 1000000; // 10:00
        MarketEngine e(3, SessionClock(2024, 1, 5, startUs));
        const Universe& u = e.universe();
        const int ibm = u.find("IBM");
        e.watch(ibm);
        for (int i = 0, added = 0; added < c.watched && i < u.size(); ++i)
            if (i != ibm && u.at(i).kind == InstrumentKind::Equity) {
                e.watch(i);
                ++added;
            }
        const int64_t volumeBefore = e.quoteUpToNow(ibm).volume;
        const size_t tradesBefore = e.tradesUpToNow(ibm).size();
        constexpr int64_t kTickUs = 10000;
        constexpr int kMinutes = 30;
        double budget = 0;
        for (int64_t t = startUs + kTickUs; t <= startUs + kMinutes * 60 * 1000000LL; t += kTickUs) {
            e.setTimeOfDay(t);
            budget += double(c.rate) * double(kTickUs) / 1e6;
            const int n = int(budget);
            budget -= n;
            e.runUpdates(n);
        }
        const Instrument& in = u.at(ibm);
        const QuoteState& q = e.quoteUpToNow(ibm);

        // The day's volume, pro rata of the average (the open's hour is busier).
        const double proRata = in.avgVolume * kMinutes * 60.0 / 23400.0;
        const double traded = double(q.volume - volumeBefore);
        EXPECT_GT(traded, proRata / 4) << traded;
        EXPECT_LT(traded, proRata * 4) << traded;

        // One-minute bars against the history's.
        HistorySource history(e, 3, 10);
        std::vector<HistoryBar> pastBars;
        int64_t day = e.clock().daysSinceEpoch();
        for (int d = 0; d < 5; ++d) {
            do
                --day;
            while (!HistorySource::isWeekday(day));
            history.barsOfDay(ibm, day, 60, pastBars);
        }
        ASSERT_GT(pastBars.size(), 1000u);
        double pastVolume = 0, moves = 0, squares = 0;
        int n = 0;
        for (size_t i = 0; i < pastBars.size(); ++i) {
            pastVolume += double(pastBars[i].periodVolume);
            if (i > 0 && pastBars[i].day == pastBars[i - 1].day) {
                const double m = std::log(pastBars[i].close / pastBars[i - 1].close);
                moves += m;
                squares += m * m;
                ++n;
            }
        }
        const double pastMinuteVolume = pastVolume / double(pastBars.size());
        const double sd = std::sqrt(squares / n - (moves / n) * (moves / n));
        // The history's own day comes to the average volume too.
        EXPECT_GT(pastMinuteVolume * 390, in.avgVolume / 3);
        EXPECT_LT(pastMinuteVolume * 390, in.avgVolume * 3);

        std::map<int64_t, std::pair<int64_t, double>> minutes; // minute -> (volume, last price)
        double high = 0, low = 1e18;
        const TickHistory& h = e.tradesUpToNow(ibm);
        for (size_t i = tradesBefore; i < h.size(); ++i) {
            auto& m = minutes[h[i].timeUs / 60000000];
            m.first += h[i].size;
            m.second = h[i].last;
            high = std::max(high, h[i].last);
            low = std::min(low, h[i].last);
        }
        ASSERT_GE(minutes.size(), size_t(kMinutes - 1));
        double previous = 0;
        for (const auto& [minute, m] : minutes) {
            EXPECT_LT(double(m.first), pastMinuteVolume * 10) << "minute " << minute;
            EXPECT_GT(double(m.first), pastMinuteVolume / 10) << "minute " << minute;
            if (previous > 0) {
                EXPECT_LT(std::fabs(std::log(m.second / previous)), 5 * sd) << "minute " << minute;
            }
            previous = m.second;
        }
        // The half hour's range: as far as its minutes' moves reach, no further.
        EXPECT_LT(std::log(high / low), 5 * sd * std::sqrt(double(kMinutes))) << high << " " << low;
    }
}

// The session's prices keep to the day's range its bar will have: the touch
// never leaves it, so trades at the touch keep moving instead of being held
// at the high or the low while the quote runs on past them. Watched ones on
// the feed's clock and every other equity looked at each quarter hour.
TEST(MarketEngine, TheTouchKeepsToTheDaysRangeAndTradesKeepMoving)
{
    const int64_t startUs = 34200LL * 1000000, endUs = 57600LL * 1000000; // 09:30-16:00
    FeedOptions o;
    ASSERT_TRUE(o.parse({"--manual-clock", "--seed", "1", "--start", "2024-01-05 09:30:00"}, nullptr));
    FeedService service(o); // the service gives the market the day its bar will have
    MarketEngine& e = service.engine();
    const Universe& u = e.universe();
    const std::vector<int> watched = {u.find("MSFT"), u.find("IBM"), u.find("AA"), u.find("CSCO")};
    for (int i : watched) {
        ASSERT_GE(i, 0);
        e.watch(i);
    }
    auto insideRange = [&](int i) {
        const QuoteState& s = e.quoteUpToNow(i);
        if (!s.plan.active || !s.opened)
            return ::testing::AssertionSuccess();
        const double slack = 1e-9 * s.plan.high;
        if (s.bid <= s.plan.high + slack && s.ask + slack >= s.plan.low && s.last <= s.plan.high + slack &&
            s.last + slack >= s.plan.low)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << u.at(i).symbol << " bid " << s.bid << " ask " << s.ask << " last "
                                             << s.last << " outside the day's " << s.plan.low << "-" << s.plan.high;
    };
    ASSERT_TRUE(e.quoteUpToNow(watched[0]).plan.active);
    std::map<int, std::set<double>> prices;
    constexpr int64_t kTickUs = 10000;
    for (int64_t t = startUs + kTickUs; t < endUs; t += kTickUs) {
        e.setTimeOfDay(t);
        e.runUpdates(2);
        for (int i : watched) {
            EXPECT_TRUE(insideRange(i));
            prices[i].insert(e.quoteUpToNow(i).last);
        }
        if (t % (15 * 60 * 1000000LL) == 0) {
            for (int i = 0; i < u.size(); ++i) {
                if (u.at(i).kind == InstrumentKind::Equity)
                    EXPECT_TRUE(insideRange(i)) << "at " << t / 1000000 << " s";
            }
        }
        if (HasFailure())
            return;
    }
    // A day of trading at the touch: each traded at many prices.
    for (int i : watched)
        EXPECT_GE(prices[i].size(), 10u) << u.at(i).symbol;
}

// What the fundamentals say agrees with itself: a year's range holds the
// last close and today's trading, no option closed under what exercise
// gave at its underlying's close, and none is worth less now than its
// exercise gives now.
TEST(MarketEngine, RangesAndOptionsHoldTogether)
{
    MarketEngine e(1, SessionClock(2024, 1, 5, 36000LL * 1000000));
    HistorySource history(e, 1, 10);
    const Universe& u = e.universe();
    int options = 0;
    for (int i = 0; i < u.size(); ++i) {
        const Instrument& in = u.at(i);
        if (in.kind == InstrumentKind::Equity) {
            const YearRanges r = history.yearRanges(i);
            const QuoteState& s = e.quoteUpToNow(i);
            EXPECT_TRUE(r.low52 <= s.close && s.close <= r.high52) << in.symbol;
            if (s.opened) {
                EXPECT_TRUE(r.low52 <= s.low && s.high <= r.high52) << in.symbol;
            }
            EXPECT_TRUE(r.low52 <= r.calLow && r.calHigh <= r.high52) << in.symbol;
        }
        if (in.kind != InstrumentKind::Option || options >= 2000)
            continue;
        ++options;
        const QuoteState& o = e.quoteUpToNow(i);
        const QuoteState& s = e.quoteUpToNow(in.underlying);
        const double now = std::max(0.0, in.isCall ? s.last - in.strike : in.strike - s.last);
        const double atClose = std::max(0.0, in.isCall ? s.close - in.strike : in.strike - s.close);
        EXPECT_GE(o.close + 1e-9, atClose) << in.symbol;
        EXPECT_GE(e.optionValue(i) + 1e-9, now) << in.symbol;
    }
    EXPECT_GT(options, 0);
}

TEST(MarketEngine, OptionsNeverBidOrTradeUnderExerciseValue)
{
    MarketEngine e(3, manualStart());
    const int ibm = e.universe().find("IBM");
    const Instrument& underlying = e.universe().at(ibm);
    e.watch(ibm);
    for (int o : underlying.options)
        e.watch(o);
    const auto worth = [&](int o, double s) {
        const Instrument& opt = e.universe().at(o);
        return std::max(0.0, opt.isCall ? s - opt.strike : opt.strike - s);
    };
    int trades = 0, deep = 0;
    for (int i = 0; i < 400; ++i) {
        const double before = e.quoteUpToNow(ibm).last;
        std::vector<uint64_t> ticks;
        for (int o : underlying.options)
            ticks.push_back(e.quoteUpToNow(o).tickId);
        e.step();
        const double after = e.quoteUpToNow(ibm).last;
        for (size_t k = 0; k < underlying.options.size(); ++k) {
            const int o = underlying.options[k];
            const QuoteState& q = e.quoteUpToNow(o);
            // The underlying may move before or after the option within a step.
            const double least = std::min(worth(o, before), worth(o, after));
            deep += least > 5;
            EXPECT_GE(q.bid + 1e-9, least) << e.universe().at(o).symbol << " step " << i;
            if (q.tickId != ticks[k]) {
                ++trades;
                EXPECT_GE(q.last + 1e-9, least) << e.universe().at(o).symbol << " step " << i;
            }
        }
    }
    EXPECT_GT(trades, 50);
    EXPECT_GT(deep, 0); // deep in the money, where a spread round the value used to reach under it
}

// From the open on, an option is quoted on its stock's opening price, not
// on the stock's last trade before it, even for the moment before the
// stock prints its open: no bid or ask under what exercise gives there.
TEST(MarketEngine, OptionsAtTheOpenAreQuotedOnTheOpeningPrice)
{
    const int64_t openUs = 34200LL * 1000000;
    MarketEngine e(2, SessionClock(2026, 12, 16, openUs - 20 * 1000000));
    HistorySource history(e, 2, 10);
    e.setDayPlan([&history](int index, int64_t day, DayPlan& plan) {
        HistoryBar bar;
        if (!history.plannedBar(index, day, bar))
            return false;
        plan = {bar.open, bar.high, bar.low, bar.close, bar.periodVolume};
        return true;
    });
    const Universe& u = e.universe();
    std::vector<int> stocks;
    for (int i = 0; i < u.size() && stocks.size() < 80; ++i)
        if (u.at(i).kind == InstrumentKind::Equity && !u.at(i).options.empty())
            stocks.push_back(i);
    ASSERT_FALSE(stocks.empty());
    // The options first: each second they are quoted before their stock moves.
    for (const int b : stocks)
        for (const int o : u.at(b).options)
            e.watch(o);
    for (const int b : stocks)
        e.watch(b);
    while (e.clock().timeOfDayUs() < openUs - 1000000)
        e.step();
    e.step(); // 09:30:00
    int deep = 0;
    for (const int b : stocks) {
        const QuoteState& s = e.quoteUpToNow(b);
        ASSERT_TRUE(s.plan.active) << u.at(b).symbol;
        for (const int o : u.at(b).options) {
            const Instrument& opt = u.at(o);
            const double worth = std::max(0.0, opt.isCall ? s.plan.open - opt.strike : opt.strike - s.plan.open);
            deep += worth > 1;
            const QuoteState& q = e.quoteUpToNow(o);
            EXPECT_GE(q.bid + 1e-9, worth) << opt.symbol << " on an open of " << s.plan.open;
            EXPECT_GE(q.ask + 1e-9, worth) << opt.symbol << " on an open of " << s.plan.open;
        }
    }
    EXPECT_GT(deep, 0);
}

namespace {

// Each instrument made again after a restart as it stands when it is ready,
// and what streamed.
class RemadeAt : public EngineListener {
public:
    struct Made {
        int64_t at;
        QuoteState state;
        std::vector<TickRecord> trades;
    };
    explicit RemadeAt(MarketEngine& e) : engine(e) {}
    void onUpdate(int index) override
    {
        streamed.insert(index);
        if (engine.remakeAwaited(index) >= 0)
            early.insert(index);
    }
    void onHeadline(const Headline&) override {}
    void onSecond() override {}
    void onRemakeEnded(int index) override
    {
        if (!engine.isWatched(index))
            return; // given up half made
        Made& m = made[index];
        m.at = engine.clock().timeOfDayUs();
        m.state = engine.quoteUpToNow(index);
        const TickHistory& h = engine.tradesUpToNow(index);
        for (size_t i = 0; i < h.size(); ++i)
            m.trades.push_back(h[i]);
    }
    MarketEngine& engine;
    std::map<int, Made> made;
    std::set<int> streamed, early; // updates, and those before what they wait for was made
};

constexpr int64_t kUs = 1000000;
const std::vector<std::pair<int64_t, int>> kEarlierPaces = {{36000 * kUs, 0}, {37800 * kUs, 40}};

// An engine of a restart at us whose earlier runs streamed from 10:00.
std::unique_ptr<MarketEngine> restartedAt(int64_t us)
{
    auto e = std::make_unique<MarketEngine>(5, SessionClock(2026, 12, 16, us));
    e->resumeSession(36000 * kUs, kEarlierPaces, 200);
    return e;
}

} // namespace

// Made again in turns, with the clock moving on between them, given up
// half made and watched again, or finished when its trades are asked for:
// an instrument comes out as one made in one go at the second it is ready.
TEST(MarketEngine, AnInstrumentMadeAgainInTurnsIsTheOneMadeAtOnce)
{
    enum class Cut { Turns, GivenUpOnce, TradesAsked };
    const int64_t start = 39600 * kUs; // 11:00
    auto turns = restartedAt(start);
    RemadeAt ready(*turns);
    turns->setListener(&ready);
    const Universe& u = turns->universe();
    int future = -1, spread = -1;
    for (int i = 0; i < u.size() && spread < 0; ++i)
        if (u.at(i).kind == InstrumentKind::Spread)
            spread = i;
    ASSERT_GE(spread, 0);
    // No leg of the spread: runUpdates streams a watched one off its grid
    // (as fast as clients read), which no restart makes again, and the
    // spread is quoted on what its legs served.
    for (int i = 0; i < u.size() && future < 0; ++i)
        if (u.at(i).kind == InstrumentKind::Future && i != u.at(spread).nearLeg && i != u.at(spread).farLeg)
            future = i;
    ASSERT_GE(future, 0);
    ASSERT_GE(spread, 0);
    const std::vector<std::pair<int, Cut>> cases = {
        {u.find("IBM"), Cut::Turns},     {future, Cut::Turns},          {spread, Cut::Turns},
        {u.find("MSFT"), Cut::GivenUpOnce}, {u.find("INTC"), Cut::TradesAsked},
    };
    for (const auto& [index, cut] : cases) {
        turns->watch(index);
        ASSERT_TRUE(turns->remaking(index)) << u.at(index).symbol;
    }
    // An option is made again too, and then waits for what it is quoted on.
    ASSERT_FALSE(u.at(cases[0].first).options.empty());
    const int option = u.at(cases[0].first).options.front();
    turns->watch(option);
    EXPECT_EQ(turns->remakeAwaited(option), option);
    int turn = 0;
    int64_t now = start;
    while (turns->remakeSome(997)) {
        ASSERT_LT(++turn, 1000000);
        turns->runUpdates(50); // none streams before it is made
        if (turn % 3 == 0) // the clock moves on between turns
            turns->setTimeOfDay(now += 400000);
        if (turn == 5) {
            turns->unwatch(cases[3].first);
            turns->watch(cases[3].first);
        }
        if (turn == 7)
            turns->tradesUpToNow(cases[4].first);
    }
    for (const auto& [index, cut] : cases) {
        SCOPED_TRACE(u.at(index).symbol);
        ASSERT_FALSE(turns->remaking(index));
        ASSERT_TRUE(ready.made.count(index));
        const RemadeAt::Made& made = ready.made[index];
        auto once = restartedAt(made.at);
        once->watch(index);
        const TickHistory& ha = once->tradesUpToNow(index); // made at once
        const QuoteState& a = once->quoteUpToNow(index);
        const QuoteState& b = made.state;
        EXPECT_GT(b.trades, 0);
        EXPECT_EQ(b.tickId, a.tickId);
        EXPECT_EQ(b.trades, a.trades);
        EXPECT_EQ(b.volume, a.volume);
        EXPECT_EQ(b.high, a.high);
        EXPECT_EQ(b.low, a.low);
        EXPECT_EQ(b.last, a.last);
        EXPECT_EQ(b.mid, a.mid);
        const std::vector<TickRecord>& hb = made.trades;
        ASSERT_EQ(hb.size(), ha.size());
        for (size_t i = 0; i < ha.size(); ++i) {
            ASSERT_EQ(hb[i].tickId, ha[i].tickId) << i;
            ASSERT_EQ(hb[i].timeUs, ha[i].timeUs) << i;
            ASSERT_EQ(hb[i].last, ha[i].last) << i;
            ASSERT_EQ(hb[i].size, ha[i].size) << i;
            ASSERT_EQ(hb[i].volume, ha[i].volume) << i;
        }
    }
    turns->runUpdates(200);
    EXPECT_GT(ready.made[cases[0].first].at, start); // the turns took the clock's seconds
    EXPECT_TRUE(ready.early.empty()) << u.at(*ready.early.begin()).symbol << " streamed before it was made";
    EXPECT_TRUE(ready.streamed.count(option)) << "the option streams once its underlying is made";
}

// A run moved into the next session date begins it as a start on that date
// does: the same closes, the same trades, what it watched still watched,
// and the day before's trades gone from today's.
TEST(MarketEngine, ANewSessionDateBeginsAsAStartOnThatDate)
{
    MarketEngine rolled(1, SessionClock(2026, 12, 16, 34200LL * 1000000));
    const int ibm = rolled.universe().find("IBM"), indu = rolled.universe().find("INDU");
    rolled.watch(ibm);
    rolled.watch(indu);
    for (int i = 0; i < 120; ++i)
        rolled.step();
    ASSERT_GT(rolled.tradesUpToNow(ibm).size(), 0u);
    EXPECT_FALSE(rolled.startSession(SessionClock(2026, 12, 16, 36000LL * 1000000))) << "the same date";
    ASSERT_TRUE(rolled.startSession(SessionClock(2026, 12, 17, 34200LL * 1000000)));
    EXPECT_EQ(rolled.watchedCount(), 2);

    MarketEngine fresh(1, SessionClock(2026, 12, 17, 34200LL * 1000000));
    ASSERT_EQ(fresh.universe().find("IBM"), ibm);
    ASSERT_EQ(fresh.universe().find("INDU"), indu);
    fresh.watch(ibm);
    fresh.watch(indu);
    const FieldLayout layout;
    for (int i = 0; i < 60; ++i) {
        rolled.step();
        fresh.step();
        for (int x : {ibm, indu}) {
            std::string a, b;
            LineFormatter::appendQuote(a, 'Q', rolled, x, layout);
            LineFormatter::appendQuote(b, 'Q', fresh, x, layout);
            ASSERT_EQ(a, b) << "step " << i;
        }
    }
    EXPECT_EQ(rolled.quoteUpToNow(ibm).close, rolled.closeOf(ibm, SessionClock::daysFromCivil(2026, 12, 16)));
    // Today's trades are the new day's alone.
    ASSERT_EQ(rolled.tradesUpToNow(ibm).size(), fresh.tradesUpToNow(ibm).size());
    ASSERT_GT(fresh.tradesUpToNow(ibm).size(), 0u);
    EXPECT_EQ(rolled.tradesUpToNow(ibm).front().tickId, 1);
    EXPECT_EQ(rolled.tradesUpToNow(ibm).front().timeUs, fresh.tradesUpToNow(ibm).front().timeUs);
}

// Streamed on their grids, the watched update at their pace and no faster:
// a pace slower than one a second (thousands watched) does not turn every
// tick into an update of each; fast or slow, each stays within its grid.
TEST(MarketEngine, StreamingKeepsToThePaceFastOrSlow)
{
    const int64_t start = 36000LL * 1000000; // 10:00
    for (const int pace : {-2048, 20}) {
        SCOPED_TRACE(pace);
        MarketEngine e(1, SessionClock(2024, 1, 5, start));
        const Universe& u = e.universe();
        int watched = 0;
        for (int i = 0; i < u.size() && watched < 50; ++i)
            if (u.at(i).kind == InstrumentKind::Equity) {
                e.watch(i);
                ++watched;
            }
        e.setPaces({{start, pace}});
        // What the clients are told: every update the listener hears of.
        struct Count : EngineListener {
            int updates = 0;
            void onUpdate(int) override { ++updates; }
            void onHeadline(const Headline&) override {}
            void onSecond() override {}
        } told;
        e.setListener(&told);
        constexpr int kTicks = 1000; // ten seconds in ticks of 10 ms
        for (int t = 1; t <= kTicks; ++t) {
            e.setTimeOfDay(start + int64_t(t) * 10000);
            e.streamTo(start + int64_t(t) * 10000);
        }
        e.setListener(nullptr);
        const int updates = told.updates;
        const double perSymbol = 10.0 * 1000000.0 / double(MarketEngine::stepOfPace(pace));
        EXPECT_LE(updates, int(watched * (perSymbol + 1)));
        EXPECT_GE(updates, int(watched * (perSymbol - 1)));
    }
}

// Whatever stride the clock moves in (10 ms of session a tick, as at the
// machine's speed, or 12 s, as at 1,200 times it), every trade a watched
// symbol prints is told, under consecutive ids, and they are the same trades:
// a stock, an option on it, two futures of one root and their spread.
TEST(MarketEngine, EveryTradeIsToldWhateverTheClocksStride)
{
    const int64_t start = 36000LL * 1000000; // 10:00
    struct Trade {
        int64_t id, timeUs;
        double last;
        int size;
        bool operator==(const Trade&) const = default;
    };
    struct Told : EngineListener {
        MarketEngine* e = nullptr;
        std::map<std::string, std::vector<Trade>> trades;
        void onUpdate(int index) override
        {
            const QuoteState& s = e->quoteUpToNow(index);
            std::vector<Trade>& v = trades[e->universe().at(index).symbol];
            if (!v.empty() && v.back().id == s.tickId)
                return; // the touch moved
            v.push_back({s.tickId, s.tradeTimeUs, s.last, s.lastSize});
        }
        void onHeadline(const Headline&) override {}
        void onSecond() override {}
    };
    const auto stream = [&](int64_t strideUs) {
        MarketEngine e(1, SessionClock(2024, 1, 5, start));
        const Universe& u = e.universe();
        const int ibm = u.find("IBM");
        std::vector<int> watched{ibm};
        for (int i = 0; i < u.size(); ++i)
            if (u.at(i).kind == InstrumentKind::Option && u.at(i).underlying == ibm) {
                watched.push_back(i);
                break;
            }
        for (int i = 0; i < u.size(); ++i)
            if (u.at(i).kind == InstrumentKind::Spread && u.at(i).nearLeg >= 0) {
                watched.insert(watched.end(), {u.at(i).nearLeg, u.at(i).farLeg, i});
                break;
            }
        EXPECT_EQ(watched.size(), 5u);
        Told told;
        told.e = &e;
        e.setListener(&told);
        for (const int index : watched) {
            e.watch(index);
            const QuoteState& s = e.quoteUpToNow(index); // as a client's first look shows it
            told.trades[u.at(index).symbol].push_back({s.tickId, s.tradeTimeUs, s.last, s.lastSize});
        }
        e.setPaces({{start, 20}});
        for (int64_t t = start + strideUs; t <= start + 1800LL * 1000000; t += strideUs) {
            e.setTimeOfDay(t);
            e.streamTo(t);
        }
        e.setListener(nullptr);
        return told.trades;
    };
    const auto machine = stream(10000);
    const auto fast = stream(12LL * 1000000);
    ASSERT_EQ(fast.size(), 5u);
    for (const auto& [symbol, trades] : fast) {
        SCOPED_TRACE(symbol);
        EXPECT_GT(trades.size(), 50u);
        for (size_t k = 1; k < trades.size(); ++k)
            ASSERT_EQ(trades[k].id, trades[k - 1].id + 1) << "at " << trades[k].timeUs;
        EXPECT_TRUE(trades == machine.at(symbol)) << trades.size() << " trades against " << machine.at(symbol).size();
    }
}

TEST(MarketEngine, StreamingVisitsEachOnItsGridThroughAnHourOfPaceChangesAndWatchChurn)
{
    // Paces changing every second for an hour, while other symbols come
    // and go every second: the symbols watched throughout update at every
    // point of their grid, with what they would update alone.
    const int64_t start = 36000LL * 1000000; // 10:00
    constexpr int kSeconds = 3600;
    const int paceCycle[] = {4, -1024, 16, -2048, 1, 2, 64, -4096};
    std::vector<std::pair<int64_t, int>> paces;
    for (int s = 0; s < kSeconds; ++s)
        paces.emplace_back(start + int64_t(s) * 1000000, paceCycle[s % int(std::size(paceCycle))]);

    struct Told : EngineListener {
        MarketEngine* e = nullptr;
        std::set<int> kept;
        std::map<int, std::vector<std::array<double, 4>>> updates; // time, tick id, last, volume
        void onUpdate(int index) override
        {
            if (!kept.count(index))
                return;
            const QuoteState& s = e->quoteUpToNow(index);
            updates[index].push_back({double(e->clock().timeOfDayUs()), double(s.tickId), s.last, double(s.volume)});
        }
        void onHeadline(const Headline&) override {}
        void onSecond() override {}
    };
    const auto stream = [&](bool churn) {
        MarketEngine e(1, SessionClock(2024, 1, 5, start));
        const Universe& u = e.universe();
        std::vector<int> equities;
        for (int i = 0; i < u.size() && equities.size() < 60; ++i)
            if (u.at(i).kind == InstrumentKind::Equity)
                equities.push_back(i);
        Told told;
        told.e = &e;
        for (size_t k = 0; k < 20; ++k) {
            e.watch(equities[k]);
            told.kept.insert(equities[k]);
        }
        e.setListener(&told);
        // Each second's pace is told before that second's first tick, as the feed does.
        std::vector<std::pair<int64_t, int>> sofar{paces[0]};
        e.setPaces(sofar);
        for (int64_t t = start + 10000; t <= start + int64_t(kSeconds) * 1000000; t += 10000) {
            const int64_t second = (t - start) / 1000000;
            if ((t - start) % 1000000 == 0 && second < kSeconds) {
                sofar.push_back(paces[size_t(second)]);
                e.setPaces(sofar);
                if (churn) // a few of the others in, a few out
                    for (size_t k = 20; k < equities.size(); ++k) {
                        if ((k + size_t(second)) % 3 == 0)
                            e.watch(equities[k]);
                        else if (e.isWatched(equities[k]) && (k * 7 + size_t(second)) % 5 == 0)
                            e.unwatch(equities[k]);
                    }
            }
            e.setTimeOfDay(t);
            e.streamTo(t);
        }
        e.setListener(nullptr);
        return told.updates;
    };
    const auto steady = stream(false);
    const auto churned = stream(true);
    ASSERT_EQ(steady.size(), 20u);
    EXPECT_TRUE(steady == churned) << "the symbols watched throughout updated otherwise beside the others";

    // Every point of its grid, and nothing else: the points of each pace's
    // second at its step, offset by the symbol.
    MarketEngine e(1, SessionClock(2024, 1, 5, start));
    for (const auto& [index, got] : steady) {
        std::vector<double> want;
        for (int s = 0; s < kSeconds; ++s) {
            const int64_t step = MarketEngine::stepOfPace(paces[size_t(s)].second);
            const int64_t from = paces[size_t(s)].first;
            const int64_t to = from + 1000000 + (s == kSeconds - 1 ? 1 : 0); // [from, to), the end made too
            const int64_t phase = int64_t(e.symbolKey(index) % uint64_t(step));
            for (int64_t g = from + ((phase - from) % step + step) % step; g < to; g += step)
                if (g > start) // joined at 10:00, its points after that
                    want.push_back(double(g));
        }
        std::vector<double> times;
        for (const auto& u : got)
            times.push_back(u[0]);
        EXPECT_EQ(times, want) << e.universe().at(index).symbol;
    }
}

// Paces cut past their bound: a symbol whose grid the cut moved is made
// afresh after a restart, under tick ids past any it was served under,
// while one that streamed after the cut comes back as it was served.
TEST(MarketEngine, ASymbolWhoseGridWasCutIsMadeAfreshUnderNewIds)
{
    const int64_t start = 36000 * kUs; // 10:00
    const std::vector<std::pair<int64_t, int>> paces = {{start, 4}, {start + 30 * kUs, 1}, {start + 60 * kUs, 8}};
    MarketEngine before(5, SessionClock(2026, 12, 16, start));
    before.setPaces(paces);
    const int early = before.universe().find("IBM"), late = before.universe().find("MSFT");
    before.watch(early);
    for (int64_t t = start; t <= start + 180 * kUs; t += 100000) {
        if (t == start + 90 * kUs)
            before.watch(late);
        before.setTimeOfDay(t);
        before.streamTo(t);
    }
    const auto starts = before.takeGridStarts();
    ASSERT_EQ(starts.size(), 2u);
    std::map<int64_t, TickRecord> served;
    for (const int index : {early, late})
        for (size_t i = 0; i < before.tradesUpToNow(index).size(); ++i)
            served.emplace(before.tradesUpToNow(index)[i].tickId * 2 + (index == late), before.tradesUpToNow(index)[i]);
    ASSERT_FALSE(served.empty());

    // The two oldest merged at the faster: what streamed before 10:01 is cut.
    const int64_t now = start + 181 * kUs;
    MarketEngine after(5, SessionClock(2026, 12, 16, now));
    after.resumeSession(start, {{start, 4}, {start + 60 * kUs, 8}}, 200, &starts);
    EXPECT_EQ(after.makeAfreshBefore(start + 60 * kUs, 1), 1);
    const TickHistory& fresh = after.tradesUpToNow(early);
    ASSERT_FALSE(fresh.empty());
    EXPECT_GT(fresh.front().tickId, MarketEngine::kAfreshIds);
    EXPECT_GE(after.quoteUpToNow(early).volume, before.quoteUpToNow(early).volume * 9 / 10);
    const TickHistory& kept = after.tradesUpToNow(late);
    size_t again = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto it = served.find(kept[i].tickId * 2 + 1);
        if (it == served.end())
            continue; // traded after the earlier run ended
        ++again;
        EXPECT_EQ(it->second.timeUs, kept[i].timeUs) << kept[i].tickId;
        EXPECT_EQ(it->second.last, kept[i].last) << kept[i].tickId;
        EXPECT_EQ(it->second.size, kept[i].size) << kept[i].tickId;
    }
    EXPECT_EQ(again, before.tradesUpToNow(late).size()) << "every trade served of the one that streamed after the cut";
}

namespace {

// The trades a history holds now.
std::vector<TickRecord> recordsOf(const TickHistory& h)
{
    std::vector<TickRecord> out;
    for (size_t i = 0; i < h.size(); ++i)
        out.push_back(h[i]);
    return out;
}

// The trades each instrument holds when it is made again after a restart.
class TradesWhenRemade : public EngineListener {
public:
    explicit TradesWhenRemade(MarketEngine& e) : engine(e) {}
    void onUpdate(int) override {}
    void onHeadline(const Headline&) override {}
    void onSecond() override {}
    void onRemakeEnded(int index) override
    {
        trades[index] = recordsOf(engine.tradesUpToNow(index));
    }
    MarketEngine& engine;
    std::map<int, std::vector<TickRecord>> trades;
};

// Each trade made again that was served under its id is the one served
// (exact: prices are whole ticks); returns how many were.
size_t expectAsServed(const std::map<int64_t, TickRecord>& served, const std::vector<TickRecord>& made)
{
    size_t again = 0;
    for (const TickRecord& t : made) {
        const auto it = served.find(t.tickId);
        if (it == served.end())
            continue;
        ++again;
        const TickRecord& was = it->second;
        EXPECT_EQ(was.timeUs, t.timeUs) << t.tickId;
        EXPECT_EQ(was.last, t.last) << t.tickId;
        EXPECT_EQ(was.size, t.size) << t.tickId;
        EXPECT_EQ(was.bid, t.bid) << t.tickId;
        EXPECT_EQ(was.ask, t.ask) << t.tickId;
    }
    return again;
}

} // namespace

// A regional listing is quoted on its stock, not on the stock's trades the
// history still holds: under a history bound that has dropped the stock's
// morning, a restart makes the listing's trades again as they were served,
// whichever of the two a client asks for first.
TEST(MarketEngine, ARegionalListingComesBackTheSamePastTheHistoryBound)
{
    const int64_t start = 34200 * kUs; // 09:30
    const int64_t end = start + 40 * 60 * kUs;
    const std::vector<std::pair<int64_t, int>> paces = {{start, 20}};
    constexpr size_t kBound = size_t(256) << 10;
    MarketEngine before(5, SessionClock(2026, 12, 16, start));
    before.setHistoryBytes(kBound);
    before.setPaces(paces);
    const Universe& u = before.universe();
    const std::vector<int> regionals = {u.find("IBM--CHX"), u.find("IBM--PSE"), u.find("MSFT--PHLX")};
    for (const int index : regionals)
        ASSERT_GE(index, 0);
    for (const char* s : {"IBM", "MSFT", "GE", "AA", "XOM", "KO"})
        before.watch(u.find(s));
    for (const int index : regionals)
        before.watch(index);
    std::map<int, std::map<int64_t, TickRecord>> served;
    const auto keep = [&] {
        for (const int index : regionals) {
            const TickHistory& h = before.tradesUpToNow(index);
            for (size_t i = 0; i < h.size(); ++i)
                served[index].emplace(h[i].tickId, h[i]);
        }
    };
    // Beside its stock: their touches' middles a few ticks apart at most.
    double farthest = 0;
    for (int64_t t = start; t <= end; t += 100000) {
        before.setTimeOfDay(t);
        before.streamTo(t);
        if (t % (60 * kUs) == 0) {
            keep();
            for (const int index : regionals) {
                const QuoteState& r = before.quoteUpToNow(index);
                const QuoteState& b = before.quoteUpToNow(u.at(index).underlying);
                farthest = std::max(farthest, std::fabs((r.bid + r.ask) - (b.bid + b.ask)) / 2 / 0.01);
            }
        }
    }
    keep();
    EXPECT_LE(farthest, 5.0) << "ticks between a listing's touch and its stock's";
    const int ibm = u.find("IBM");
    ASSERT_GT(before.tradesUpToNow(ibm).front().timeUs, start + 5 * 60 * kUs) << "the bound dropped the stock's morning";
    const auto starts = before.takeGridStarts();

    for (const bool stockFirst : {true, false}) {
        SCOPED_TRACE(stockFirst ? "the stock asked first" : "the listing asked first");
        MarketEngine after(5, SessionClock(2026, 12, 16, end + 1));
        after.setHistoryBytes(kBound);
        after.resumeSession(start, paces, 200, &starts);
        if (stockFirst)
            for (const char* s : {"IBM", "MSFT", "GE", "AA", "XOM", "KO"})
                after.tradesUpToNow(u.find(s));
        for (const int index : regionals) {
            SCOPED_TRACE(u.at(index).symbol);
            ASSERT_FALSE(served[index].empty());
            EXPECT_GT(expectAsServed(served[index], recordsOf(after.tradesUpToNow(index))), 0u);
        }
    }
}

// An option is quoted on its underlying's last trade before each update:
// made again after a restart under a history bound that has dropped the
// underlying's morning, its trades come back as they were served, whether
// the underlying or the option is asked first, the underlying is made and
// the bound then filled by others before the option is asked, or all are
// watched and made in small turns; and so do options that joined later
// than their underlying.
TEST(MarketEngine, AnOptionComesBackTheSamePastTheHistoryBound)
{
    const int64_t start = 34200 * kUs; // 09:30
    const int64_t end = start + 40 * 60 * kUs;
    const std::vector<std::pair<int64_t, int>> paces = {{start, 20}};
    constexpr size_t kBound = size_t(256) << 10;
    const std::vector<const char*> stocks = {"IBM", "MSFT", "GE", "AA", "XOM", "KO"};
    MarketEngine before(5, SessionClock(2026, 12, 16, start));
    before.setHistoryBytes(kBound);
    before.setPaces(paces);
    const Universe& u = before.universe();
    const int ibm = u.find("IBM");
    const std::vector<int>& chain = u.at(ibm).options;
    ASSERT_GE(chain.size(), 12u);
    std::vector<int> options;
    for (size_t k = 0; k < 6; ++k)
        options.push_back(chain[k * (chain.size() - 1) / 5]);
    for (const char* s : stocks)
        before.watch(u.find(s));
    // Two join later than their underlying, after a print a minute.
    const int64_t late = start + 10 * 60 * kUs;
    for (size_t k = 2; k < options.size(); ++k)
        before.watch(options[k]);
    std::map<int, std::map<int64_t, TickRecord>> served;
    const auto keep = [&] {
        for (const int index : options) {
            const TickHistory& h = before.tradesUpToNow(index);
            for (size_t i = 0; i < h.size(); ++i)
                served[index].emplace(h[i].tickId, h[i]);
        }
    };
    for (int64_t t = start; t <= end; t += 100000) {
        before.setTimeOfDay(t);
        if (t == late)
            for (size_t k = 0; k < 2; ++k)
                before.watch(options[k]);
        before.streamTo(t);
        if (t % (60 * kUs) == 0)
            keep();
    }
    keep();
    ASSERT_GT(before.tradesUpToNow(ibm).front().timeUs, start + 5 * 60 * kUs) << "the bound dropped the morning";
    std::map<int, QuoteState> last;
    for (const int index : options) {
        ASSERT_GT(served[index].size(), 10u) << u.at(index).symbol;
        last[index] = before.quoteUpToNow(index);
    }
    const auto starts = before.takeGridStarts();

    enum class Ask { StocksFirst, OptionsFirst, Turns };
    for (const Ask ask : {Ask::StocksFirst, Ask::OptionsFirst, Ask::Turns}) {
        SCOPED_TRACE(ask == Ask::StocksFirst    ? "the stocks asked first"
                     : ask == Ask::OptionsFirst ? "the options asked first"
                                                : "all watched, made in turns");
        MarketEngine after(5, SessionClock(2026, 12, 16, end + 1));
        after.setHistoryBytes(kBound);
        after.resumeSession(start, paces, 200, &starts);
        TradesWhenRemade remade(after);
        after.setListener(&remade);
        if (ask == Ask::StocksFirst) {
            for (const char* s : stocks)
                after.tradesUpToNow(u.find(s));
            const TickHistory& h = after.tradesUpToNow(ibm);
            ASSERT_TRUE(h.empty() || h.front().timeUs > start + 5 * 60 * kUs)
                << "the underlying's morning given up before the options are asked";
        } else if (ask == Ask::Turns) {
            for (const char* s : stocks)
                after.watch(u.find(s));
            for (const int index : options)
                after.watch(index);
            int turns = 0;
            while (after.remakeSome(97))
                ASSERT_LT(++turns, 1000000);
        }
        size_t again = 0;
        for (const int index : options) {
            SCOPED_TRACE(u.at(index).symbol);
            // What it held when made and what it holds when asked.
            again += expectAsServed(served[index], remade.trades[index]);
            again += expectAsServed(served[index], recordsOf(after.tradesUpToNow(index)));
            // Where it ends, kept or not.
            const QuoteState& a = after.quoteUpToNow(index);
            const QuoteState& b = last[index];
            EXPECT_EQ(b.tickId, a.tickId);
            EXPECT_EQ(b.volume, a.volume);
            EXPECT_EQ(b.last, a.last);
            EXPECT_EQ(b.bid, a.bid);
            EXPECT_EQ(b.ask, a.ask);
        }
        // Asked after the stocks, the options were made unwatched with
        // theirs, and gave their trades up to the bound first.
        if (ask != Ask::StocksFirst)
            EXPECT_GT(again, 0u);
    }
}

// The underlying's closing print is dated at the close but made at its
// first update after it. An option quoted on it just after the close, before
// that update, comes back after a restart under its id as it was served,
// whether the live stream made the underlying in step with it or a burst
// (a stall, a fast clock) made the underlying past it first. Its own day
// unplanned, its first update after the close is a trade, not its close.
TEST(MarketEngine, AnOptionsFirstTradesAfterTheCloseComeBackTheSame)
{
    const int64_t start = (15 * 3600 + 40 * 60) * kUs;
    const int64_t closeUs = 16 * 3600 * kUs;
    const int64_t end = closeUs + 30 * kUs;
    const std::vector<std::pair<int64_t, int>> paces = {{start, 2}};
    // Stocks and futures keep to their day's bar, options to none.
    const auto planned = [](MarketEngine& e, HistorySource& h) {
        e.setDayPlan([&e, &h](int index, int64_t day, DayPlan& plan) {
            HistoryBar bar;
            if (e.universe().at(index).kind == InstrumentKind::Option || !h.plannedBar(index, day, bar))
                return false;
            plan = {bar.open, bar.high, bar.low, bar.close, bar.periodVolume};
            return true;
        });
    };
    for (const int64_t tickUs : {int64_t(100000), int64_t(7 * kUs)}) {
        SCOPED_TRACE(tickUs > kUs ? "made in bursts" : "made in step");
        MarketEngine before(1, SessionClock(2026, 12, 16, start));
        HistorySource beforeHistory(before, 1, 1);
        planned(before, beforeHistory);
        before.setPaces(paces);
        const Universe& u = before.universe();
        std::vector<int> options;
        for (int i = 0; i < u.size(); ++i) {
            const Instrument& in = u.at(i);
            if (in.kind == InstrumentKind::Option && !in.expired &&
                (in.symbol.rfind("@ES", 0) == 0 || in.symbol.rfind("T2612", 0) == 0 || in.symbol.rfind("AA2612", 0) == 0))
                options.push_back(i);
        }
        ASSERT_GE(options.size(), 48u);
        for (const int o : options)
            before.watch(o);
        for (int64_t t = start; t <= end; t += tickUs) {
            before.setTimeOfDay(t);
            before.streamTo(t);
        }
        std::map<int, std::vector<TickRecord>> served;
        for (const int o : options)
            served[o] = recordsOf(before.tradesUpToNow(o));
        const auto starts = before.takeGridStarts();

        // As a restart the next morning makes the day.
        MarketEngine after(1, SessionClock(2026, 12, 16, ExchangeClock::kEndOfDayUs));
        HistorySource afterHistory(after, 1, 1);
        planned(after, afterHistory);
        after.resumeSession(start, paces, 200, &starts);
        size_t extended = 0;
        for (const int o : options) {
            SCOPED_TRACE(u.at(o).symbol);
            std::map<int64_t, TickRecord> byId;
            for (const TickRecord& t : served[o])
                byId.emplace(t.tickId, t);
            const std::vector<TickRecord> made = recordsOf(after.tradesUpToNow(o));
            EXPECT_EQ(expectAsServed(byId, made), served[o].size());
            for (const TickRecord& t : served[o])
                extended += t.timeUs >= closeUs && t.timeUs < closeUs + kUs;
        }
        EXPECT_GT(extended, 0u) << "no option traded in the first second after the close";
    }
}
