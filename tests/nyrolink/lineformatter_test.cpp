#include "feedwire/suiteconstants.h"
#include "nyrolink/fieldlayout.h"
#include "nyrolink/historysource.h"
#include "nyrolink/lineformatter.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/numbertext.h"
#include "nyrolink/yearranges.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

using namespace nyro;

namespace {

// Prices as the general float printer writes them, the form the wire had
// before the digit writers.
std::string generalPrice(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double v = std::round(value * scale) / scale;
    if (v == 0 || !std::isfinite(v))
        v = 0;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

std::string price(double value, int decimals)
{
    std::string s;
    LineFormatter::appendPrice(s, value, decimals);
    return s;
}

std::string integer(int64_t v)
{
    std::string s;
    LineFormatter::appendInt(s, v);
    return s;
}

std::string allNames(const std::vector<Field>& fields)
{
    std::string s;
    for (Field f : fields)
        s += std::string(FieldLayout::nameOf(f)) + ",";
    return s;
}

SessionClock at(int hour, int minute, int second)
{
    return SessionClock(2024, 1, 5, ((hour * 60LL + minute) * 60 + second) * 1000000);
}

} // namespace

TEST(NumberTextTest, PricesRoundHalfAwayAndNeverShowMinusZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double value; int decimals; const char* want; };
    const Case cases[] = {
        {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},  {2.675, 2, "2.68"}, // x 100 rounds up to 267.5
        {1.005, 2, "1.00"},   {-0.004, 2, "0.00"},   {-0.0, 2, "0.00"},
        {0.5, 0, "1"},        {-0.5, 0, "-1"},       {1234.5, 0, "1235"},
        {120.61, 2, "120.61"}, {-6.53, 2, "-6.53"},  {0.0995, 4, "0.0995"},
        {-0.98199, 4, "-0.9820"}, {123.456, 4, "123.4560"}, {0.1, 9, "0.100000000"},
        {99.995, 2, "100.00"}, {9.5, 0, "10"},       {0.05, 1, "0.1"},
        {9999999999999.99, 2, "9999999999999.99"}, // the last the digit writer takes
        {1e13, 2, "10000000000000.00"},             // the general printer's
        {0.1, 10, "0.1000000000"},
        {std::nan(""), 2, "0.00"}, {inf, 2, "0.00"}, {-inf, 4, "0.0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(price(c.value, c.decimals), c.want) << c.value << " at " << c.decimals;
        EXPECT_EQ(generalPrice(c.value, c.decimals), c.want) << c.value << " at " << c.decimals;
    }
    EXPECT_EQ(price(1e300, 2), generalPrice(1e300, 2));
    EXPECT_EQ(price(std::numeric_limits<double>::denorm_min(), 2), "0.00");
}

TEST(NumberTextTest, PricesMatchTheGeneralPrinterOnRandomValues)
{
    std::mt19937_64 rng(20240105);
    for (int i = 0; i < 400000; ++i) {
        double v = 0;
        switch (i % 5) {
        case 0: v = std::ldexp(double(rng() >> 11), -int(rng() % 70)); break; // every magnitude
        case 1: v = double(int64_t(rng() % 20000000) - 10000000) / 1000.0; break; // exact-ish halves
        case 2: v = (double(rng() % 100000) + 0.5) / std::pow(10.0, double(rng() % 10)); break;
        case 3: v = std::nextafter(double(rng() % 100000) / 100 + 0.005, (rng() & 1) ? 1e9 : -1e9); break;
        default: {
            const uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v); // any double, NaNs included
        }
        }
        if (rng() & 1)
            v = -v;
        const int decimals = int(rng() % 11);
        ASSERT_EQ(price(v, decimals), generalPrice(v, decimals)) << v << " at " << decimals;
    }
}

TEST(NumberTextTest, IntegersMatchToString)
{
    std::vector<int64_t> values = {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    for (int64_t p = 1; p <= std::numeric_limits<int64_t>::max() / 10; p *= 10)
        for (int64_t v : {p - 1, p, p + 1, -p})
            values.push_back(v);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 100000; ++i)
        values.push_back(int64_t(rng()) >> (rng() % 64));
    for (int64_t v : values)
        ASSERT_EQ(integer(v), std::to_string(v));
    char buf[24];
    EXPECT_EQ(std::string(buf, NumberText::writeUnsigned(buf, std::numeric_limits<uint64_t>::max())),
              "18446744073709551615");
}

TEST(LineFormatterTest, LinesKeepTheirBytes)
{
    // Three steps into seed 1's session; the option, far out of the money,
    // re-quoted after its first trade ("b" after the trade time), which
    // opened its day; IBM's first trade prints its morning's volume and
    // opens its day. (No history here: no previous day's volume.)
    MarketEngine e(1, at(9, 30, 0));
    const Universe& u = e.universe();
    const int ibm = u.find("IBM");
    const int option = u.find(Universe::optionSymbol("IBM", SessionClock::daysFromCivil(2024, 1, 19), true, 120));
    const int future = u.find("@ESH24");
    for (int i : {ibm, option, future})
        e.watch(i);
    for (int s = 0; s < 3; ++s)
        e.step();
    const FieldLayout layouts[] = {FieldLayout(), FieldLayout::fromSelection(allNames(FieldLayout::l1UpdateFields()))};
    struct Case { int index; int layout; const char* want; };
    const Case cases[] = {
        {ibm, 0,
         "Q,IBM,7,106.62,0.95,0.0090,118500,118500,106.62,106.62,106.58,106.64,1800,1800,173,173,0.00,09:30:03t,0,106.62"
         ",105.67,0.06,,,0,7,,,,,01/05/2024,,106.62,,,,0.95,0.00,24.07,-0.9809,0.02,0.02,0.00,1,0.2200,58631404,12,2,,\n"},
        {option, 0,
         "Q,IBM240119C120,E,0.06,0.05,5.0000,12,12,0.06,0.06,0.00,0.06,270,170,173,183,0.00,09:30:02b,4387,0.06,0.01,0.0"
         "6,120.00,,0,14,,,,,01/05/2024,,0.06,01/19/24,,,0.05,0.00,,-0.9760,0.00,0.00,0.00,1,0.2200,,12,2,14,\n"},
        {future, 1,
         "Q,@ESH24,F,-3.05,-0.0027,2086,1136.72,1136.65,1136.38,1137.06,21,29,173,0.07,87249,1136.65,1139.77,0.68,1139.77"
         ",10,,,,,,-0.9861,0.03,0.03,0.07,1,0.2000,,12,2,70,0,1136.65,1139.77,1136.65,1139.77,3,09:30:03,09:30:03,1136.6"
         "5,3,,03/15/2024,15,15,,Chba,01,1136.72,8,09:30:03.000002,15,01/05/2024,1136.72,8,09:30:03.000002,15,01/05/202"
         "4,-3.05,0.00,1136.72,8,09:30:03.000002,15,01/05/2024,\n"},
    };
    LineFormatter formatter;
    for (const auto& c : cases) {
        std::string line;
        LineFormatter::appendQuote(line, 'Q', e, c.index, layouts[c.layout]);
        EXPECT_EQ(line, c.want);
        line.clear();
        formatter.appendUpdate(line, e, c.index, c.layout, layouts[c.layout]);
        EXPECT_EQ(line, c.want);
    }
}

// Before its first trade of the day a quote's trade is the day before's
// closing print, and its trade dates are that day's (a Monday's the Friday
// before); from its first trade on, the session's, in a kept template too.
TEST(LineFormatterTest, TradeDatesAreThoseOfTheTrade)
{
    const FieldLayout layout = FieldLayout::fromSelection("Symbol,Most Recent Trade Date,Extended Trade Date,Last Date");
    const auto dated = [](const std::string& date) { return "Q,IBM," + date + "," + date + "," + date + ",\n"; };
    struct Case {
        const char* name;
        SessionClock start;
        std::string before, after; // after: empty when nothing trades
    };
    const Case cases[] = {
        {"a Monday before the open", SessionClock(2024, 1, 8, (9 * 3600 + 29 * 60 + 58) * 1000000LL), "01/05/2024",
         "01/08/2024"},
        {"a Wednesday at its pre-market", SessionClock(2024, 1, 10, 4 * 3600 * 1000000LL), "01/09/2024", "01/10/2024"},
        {"a Saturday", SessionClock(2024, 1, 6, 12 * 3600 * 1000000LL), "01/05/2024", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketEngine e(1, c.start);
        const int ibm = e.universe().find("IBM");
        e.watch(ibm);
        LineFormatter formatter;
        std::string kept, fresh;
        formatter.appendUpdate(kept, e, ibm, 0, layout);
        LineFormatter::appendQuote(fresh, 'Q', e, ibm, layout);
        EXPECT_EQ(kept, dated(c.before));
        EXPECT_EQ(fresh, kept);
        for (int s = 0; s < 120 && e.quoteUpToNow(ibm).trades == 0; ++s)
            e.step();
        kept.clear();
        fresh.clear();
        formatter.appendUpdate(kept, e, ibm, 0, layout);
        LineFormatter::appendQuote(fresh, 'Q', e, ibm, layout);
        EXPECT_EQ(kept, dated(c.after.empty() ? c.before : c.after));
        EXPECT_EQ(fresh, kept);
        EXPECT_EQ(e.quoteUpToNow(ibm).trades > 0, !c.after.empty());
    }
}

TEST(LineFormatterTest, KeptTemplatesWriteWhatAFreshLineWrites)
{
    // Every kind of instrument through the open, the close (a future's
    // settle) and a stretch of session, in the feed's layouts.
    std::vector<FieldLayout> layouts = {FieldLayout(), FieldLayout::fromSelection(allNames(FieldLayout::l1UpdateFields()))};
    std::vector<Field> every;
    for (int f = 0; f < int(Field::Unknown); ++f)
        every.push_back(Field(f));
    layouts.push_back(FieldLayout::fromSelection(allNames(every) + "No Such Field,Message Contents"));

    for (const SessionClock start : {at(9, 29, 50), at(15, 59, 40), at(11, 0, 0)}) {
        MarketEngine e(3, start);
        const Universe& u = e.universe();
        std::vector<int> watched;
        int seen[8] = {};
        for (int i = 0; i < u.size(); ++i)
            if (seen[int(u.at(i).kind)]++ < 3)
                watched.push_back(i);
        watched.push_back(u.find("IBM")); // with regional listings and options
        for (int i : watched)
            e.watch(i);
        LineFormatter formatter;
        for (int step = 0; step < 60; ++step) {
            e.step();
            for (int i : watched)
                for (size_t l = 0; l < layouts.size(); ++l) {
                    std::string kept, fresh;
                    formatter.appendUpdate(kept, e, i, int(l), layouts[l]);
                    LineFormatter::appendQuote(fresh, 'Q', e, i, layouts[l]);
                    ASSERT_EQ(kept, fresh) << u.at(i).symbol << " in layout " << l << " at step " << step;
                }
        }
    }
}

namespace {

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        out.push_back(line.substr(from, comma - from));
    return out;
}

double number(const std::string& text)
{
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// MM/DD/YYYY as days since 1970.
int64_t dayOf(const std::string& text)
{
    return SessionClock::daysFromCivil(int(number(text.substr(6))), int(number(text.substr(0, 2))),
                                       int(number(text.substr(3, 2))));
}

// The fundamentals fields (after "F,") of every equity on a session date.
std::vector<std::vector<std::string>> equityFundamentals(int y, int m, int d)
{
    MarketEngine e(1, SessionClock(y, m, d, 34200LL * 1000000));
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < e.universe().size(); ++i) {
        if (e.universe().at(i).kind != InstrumentKind::Equity)
            continue;
        std::string line;
        LineFormatter::appendFundamentals(line, e, i, YearRanges(e.clock().daysSinceEpoch()));
        out.push_back(fieldsOf(line.substr(2)));
    }
    return out;
}

} // namespace

// The fundamentals obey a real market's relations, for every equity, on a
// day early in the year (most 52-week extremes fall in the year before)
// and one late in it, and after a session that moved.
TEST(LineFormatterTest, FundamentalsKeepAMarketsRelations)
{
    for (const SessionClock start : {SessionClock(2024, 1, 5, 34200LL * 1000000), SessionClock(2024, 11, 15, 34200LL * 1000000)}) {
        MarketEngine e(1, start);
        HistorySource history(e, 1, 10);
        const int64_t today = start.daysSinceEpoch();
        const int64_t yearStart = SessionClock::daysFromCivil(start.year(), 1, 1);
        const int ibm = e.universe().find("IBM");
        e.watch(ibm);
        for (int s = 0; s < 300; ++s)
            e.step();
        int checked = 0;
        for (int i = 0; i < e.universe().size(); ++i) {
            if (e.universe().at(i).kind != InstrumentKind::Equity)
                continue;
            std::string line;
            LineFormatter::appendFundamentals(line, e, i, history.yearRanges(i));
            const auto f = fieldsOf(line.substr(2)); // after "F,"
            ASSERT_GE(f.size(), 48u) << line;
            const std::string& symbol = f[0];
            if (!f[32].empty()) {
                const double shares = number(f[32]); // in thousands
                EXPECT_GT(shares, 0) << symbol;
                EXPECT_LT(shares, 2147483647.0) << symbol;
            }
            if (f[4].empty())
                continue;
            const double hi52 = number(f[4]), lo52 = number(f[5]), calHi = number(f[6]), calLo = number(f[7]);
            EXPECT_LE(calHi, hi52) << symbol;
            EXPECT_GE(calLo, lo52) << symbol;
            EXPECT_LE(calLo, calHi) << symbol;
            const int64_t hi52Day = dayOf(f[44]), calHiDay = dayOf(f[46]), lo52Day = dayOf(f[45]),
                          calLoDay = dayOf(f[47]);
            EXPECT_TRUE(calHiDay >= yearStart && calHiDay <= today) << symbol << " " << f[46];
            EXPECT_TRUE(calLoDay >= yearStart && calLoDay <= today) << symbol << " " << f[47];
            EXPECT_TRUE(hi52Day > today - 366 && hi52Day <= today) << symbol << " " << f[44];
            if (hi52Day >= yearStart)
                EXPECT_EQ(calHi, hi52) << symbol << ": the 52-week high was set this year";
            if (lo52Day >= yearStart)
                EXPECT_EQ(calLo, lo52) << symbol << ": the 52-week low was set this year";
            const QuoteState& s = e.quoteUpToNow(i);
            if (s.high > 0)
                EXPECT_GE(hi52 + 1e-9, s.high) << symbol << ": today's high";
            ++checked;
        }
        EXPECT_GT(checked, 20);
    }
}

// A company's Balance Date is the end of its latest fiscal quarter before
// the session's date: a month's last day in step with its fiscal year's end,
// the same every day of the quarter, weekends too, and the next quarter's
// once that one has ended.
TEST(LineFormatterTest, TheBalanceDateIsTheLatestQuarterEnd)
{
    const auto balanceDates = [](int y, int m, int d) {
        std::map<std::string, std::pair<int64_t, int>> out; // symbol: balance day, fiscal year's last month
        for (const auto& f : equityFundamentals(y, m, d)) {
            if (f.size() > 30 && !f[30].empty())
                out[f[0]] = {dayOf(f[30]), int(number(f[21]))};
        }
        return out;
    };
    const auto wednesday = balanceDates(2026, 12, 16);
    ASSERT_GT(wednesday.size(), 20u);
    const int64_t today = SessionClock::daysFromCivil(2026, 12, 16);
    for (const auto& [symbol, dates] : wednesday) {
        const auto [day, fiscalEnd] = dates;
        int y, m, d;
        SessionClock::civilFromDays(day, y, m, d);
        EXPECT_EQ(SessionClock::daysFromCivil(y, m, d) + 1, SessionClock::daysFromCivil(m == 12 ? y + 1 : y, m % 12 + 1, 1))
            << symbol << ": not a month's end";
        EXPECT_LT(day, today) << symbol;
        EXPECT_GT(day, today - 93) << symbol << ": not the latest quarter";
        EXPECT_EQ((m - fiscalEnd + 12) % 3, 0) << symbol << ": not a fiscal quarter's end";
    }
    EXPECT_EQ(balanceDates(2026, 12, 19), wednesday) << "a Saturday of the same quarter";
    EXPECT_EQ(balanceDates(2026, 12, 31), wednesday) << "the quarter's last day";
    const auto january = balanceDates(2027, 1, 4);
    for (const auto& [symbol, dates] : wednesday) {
        if (!january.count(symbol))
            continue;
        // The quarters that end in December ended since.
        const int64_t want = dates.second % 3 == 0 ? SessionClock::daysFromCivil(2026, 12, 31) : dates.first;
        EXPECT_EQ(january.at(symbol).first, want) << symbol;
    }
}

// A company's dividend dates are those of its latest dividend: the ex-date
// on or before the session's date, within a quarter, and the pay date weeks
// after it. Both stay the same from one day to the next until the next
// ex-date, and differ between companies.
TEST(LineFormatterTest, DividendDatesStayUntilTheNextExDate)
{
    struct Dividend {
        int64_t pay = 0, ex = 0;
        bool operator==(const Dividend&) const = default;
    };
    const auto dividends = [](int y, int m, int d) {
        std::map<std::string, Dividend> out;
        for (const auto& f : equityFundamentals(y, m, d)) {
            if (f.size() < 13 || f[11].empty())
                continue;
            // The ex-date is "M/D": its year is the one that keeps it on or before the day.
            const size_t slash = f[12].find('/');
            const int em = int(number(f[12].substr(0, slash))), ed = int(number(f[12].substr(slash + 1)));
            const int ey = em > m || (em == m && ed > d) ? y - 1 : y;
            out[f[0]] = {dayOf(f[11]), SessionClock::daysFromCivil(ey, em, ed)};
        }
        return out;
    };
    const int64_t today = SessionClock::daysFromCivil(2026, 12, 16);
    const auto december = dividends(2026, 12, 16);
    ASSERT_GT(december.size(), 20u);
    std::map<int64_t, int> exDays;
    for (const auto& [symbol, div] : december) {
        EXPECT_LE(div.ex, today) << symbol;
        EXPECT_GT(div.ex, today - 92) << symbol << ": not the latest of a quarterly schedule";
        EXPECT_GT(div.pay, div.ex + 7) << symbol;
        EXPECT_LT(div.pay, div.ex + 42) << symbol;
        ++exDays[div.ex];
    }
    EXPECT_GT(exDays.size(), 10u) << "the companies' dividends fall on few days";
    // Later in the quarter: the same, unless the next ex-date came since.
    for (const auto& [y, m, d] : {std::array{2026, 12, 19}, std::array{2027, 1, 8}, std::array{2027, 2, 10}}) {
        SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(d));
        const int64_t later = SessionClock::daysFromCivil(y, m, d);
        const auto then = dividends(y, m, d);
        ASSERT_EQ(then.size(), december.size());
        int same = 0;
        for (const auto& [symbol, div] : then) {
            if (div.ex <= today) {
                EXPECT_EQ(div, december.at(symbol)) << symbol;
                ++same;
            } else {
                EXPECT_LE(div.ex, later) << symbol;
                EXPECT_GT(div.ex, today) << symbol;
            }
        }
        EXPECT_GT(same, 0);
    }
    // A quarter on, every one has had its next dividend.
    for (const auto& [symbol, div] : dividends(2027, 3, 18))
        EXPECT_GT(div.ex, december.at(symbol).ex) << symbol;
}

// No field of any instrument is ever wider than its widest, the bound a
// field selection is held to, at the open, through a session and after it.
TEST(LineFormatterTest, NoFieldPassesItsWidest)
{
    std::vector<Field> every;
    for (int f = 0; f < int(Field::Unknown); ++f)
        every.push_back(Field(f));
    size_t asked = 0;
    const FieldLayout layout = FieldLayout::fromSelection(allNames(every), &asked);
    ASSERT_EQ(layout.fields().size(), every.size());
    EXPECT_EQ(asked, every.size());
    // Every instrument at the open, then a few of each kind through a stretch of session.
    for (const SessionClock start : {at(9, 29, 58), at(15, 59, 30)}) {
        MarketEngine e(5, start);
        const Universe& u = e.universe();
        const bool all = start.timeOfDayUs() < at(10, 0, 0).timeOfDayUs();
        std::vector<int> watched;
        int seen[8] = {};
        for (int i = 0; i < u.size(); ++i)
            if (all || seen[int(u.at(i).kind)]++ < 20)
                watched.push_back(i);
        for (int i : watched)
            e.watch(i);
        for (int step = 0; step < (all ? 3 : 60); ++step)
            e.step();
        for (int i : watched)
            for (const char kind : {'P', 'Q'}) {
                std::string line;
                LineFormatter::appendQuote(line, kind, e, i, layout);
                const std::vector<std::string> texts = fieldsOf(line.substr(2));
                ASSERT_EQ(texts.size(), layout.fields().size()) << line;
                for (size_t k = 0; k < texts.size(); ++k)
                    ASSERT_LE(texts[k].size(), LineFormatter::widest(layout.fields()[k]))
                        << u.at(i).symbol << ' ' << FieldLayout::nameOf(layout.fields()[k]) << ": " << texts[k];
            }
    }
}

TEST(FieldLayoutTest, ASelectionIsCutWhereItsWidestLineWouldPassTheBound)
{
    struct Case { std::string names; size_t kept; size_t asked; };
    std::string lastTimes, l1;
    for (int i = 0; i < 300; ++i)
        lastTimes += "Last Time,";
    for (Field f : FieldLayout::l1UpdateFields())
        l1 += std::string(FieldLayout::nameOf(f)) + ",";
    std::string unknown;
    for (int i = 0; i < 300; ++i)
        unknown += "X" + std::to_string(i) + ",";
    // "P," and the symbol at its widest, then 16 bytes a trade time.
    const size_t times = (size_t(halv::kMaxFeedLineBytes) - 2 - 41) / 16;
    const Case cases[] = {
        {lastTimes, 1 + times, 301},
        {"Symbol," + lastTimes + "Symbol", 1 + times, 301},
        {l1, FieldLayout::l1UpdateFields().size(), FieldLayout::l1UpdateFields().size()},
        {unknown, FieldLayout::kMostFields, 301},
        {"Last,,Bid, ", 3, 3},
    };
    for (const auto& c : cases) {
        size_t asked = 0;
        const FieldLayout l = FieldLayout::fromSelection(c.names, &asked);
        EXPECT_EQ(l.fields().size(), c.kept) << c.names.substr(0, 30);
        EXPECT_EQ(asked, c.asked) << c.names.substr(0, 30);
        size_t widest = 2;
        for (Field f : l.fields())
            widest += LineFormatter::widest(f) + 1;
        EXPECT_LE(widest, size_t(halv::kMaxFeedLineBytes)) << c.names.substr(0, 30);
        EXPECT_LE(l.currentFieldNamesLine().size(), size_t(halv::kMaxFeedLineBytes)) << c.names.substr(0, 30);
    }
    EXPECT_EQ(FieldLayout::cutLine(254, 301), "S,UPDATE FIELDS CUT,254,301");
}
