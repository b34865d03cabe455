/*
 * Builds the list of instruments from fixed tables and seeded draws, then lays futures and options
 * day by day around past prices. An instrument is known everywhere by its index in items_, so
 * entries are appended and marked expired, not removed, and the order of adding decides the
 * indices. bySymbol_ holds the symbols still listed. The constructor lays the first session and
 * the days before it; listOn later moves the session forward, retires contracts and lays those of
 * the days between. Each of these runs ends with sortOptions and endLaying.
 */
#include "nyrolink/universe.h"

#include "nyrolink/feedrandom.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/pastcloses.h"
#include "nyrolink/sessionclock.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cmath>

namespace nyro {

namespace {

constexpr uint64_t kUniverseSeed = 0x4e79726f4c696e6bULL; // fixed: symbols never depend on the price seed

struct Named {
    const char* symbol;
    const char* name;
    int market;
    double price;
    double vol;
    double avgVolMillions;
};

// These rows are added first, so they hold the lowest indices and the constructor can tell them by
// index alone. A row inserted or moved shifts the indices after it and changes the fundamentals
// drawn for the rows below. The issuers named in addPreferreds must stay in this table.
const Named kNamed[] = {
    {"IBM", "INTL BUSINESS MACHINES CORP", market::NYSE, 121.50, 0.22, 6.2},
    {"MSFT", "MICROSOFT CORP", market::NASDAQ, 27.35, 0.25, 62.0},
    {"INTC", "INTEL CORP", market::NASDAQ, 21.10, 0.30, 55.0},
    {"CSCO", "CISCO SYSTEMS INC", market::NASDAQ, 18.75, 0.32, 48.0},
    {"ORCL", "ORACLE CORP", market::NASDAQ, 12.40, 0.35, 30.0},
    {"DELL", "DELL INC", market::NASDAQ, 34.20, 0.30, 18.0},
    {"AAPL", "APPLE INC", market::NASDAQ, 64.85, 0.40, 25.0},
    {"GOOG", "GOOGLE INC", market::NASDAQ, 412.30, 0.38, 9.5},
    {"AMZN", "AMAZON COM INC", market::NASDAQ, 45.10, 0.45, 8.0},
    {"EBAY", "EBAY INC", market::NASDAQ, 41.60, 0.40, 14.0},
    {"QCOM", "QUALCOMM INC", market::NASDAQ, 46.05, 0.33, 16.0},
    {"YHOO", "YAHOO INC", market::NASDAQ, 38.90, 0.42, 28.0},
    {"GE", "GENERAL ELECTRIC CO", market::NYSE, 34.70, 0.18, 35.0},
    {"XOM", "EXXON MOBIL CORP", market::NYSE, 58.20, 0.22, 20.0},
    {"WMT", "WAL MART STORES INC", market::NYSE, 46.50, 0.20, 15.0},
    {"KO", "COCA COLA CO", market::NYSE, 41.25, 0.15, 9.0},
    {"PG", "PROCTER AND GAMBLE CO", market::NYSE, 57.80, 0.15, 10.0},
    {"JNJ", "JOHNSON AND JOHNSON", market::NYSE, 60.10, 0.14, 9.5},
    {"MRK", "MERCK AND CO INC", market::NYSE, 32.40, 0.25, 12.0},
    {"PFE", "PFIZER INC", market::NYSE, 25.90, 0.22, 30.0},
    {"T", "AT AND T INC", market::NYSE, 24.60, 0.20, 18.0},
    {"VZ", "VERIZON COMMUNICATIONS", market::NYSE, 30.15, 0.20, 14.0},
    {"C", "CITIGROUP INC", market::NYSE, 48.70, 0.22, 20.0},
    {"JPM", "JPMORGAN CHASE AND CO", market::NYSE, 39.80, 0.24, 16.0},
    {"BAC", "BANK OF AMERICA CORP", market::NYSE, 46.30, 0.20, 17.0},
    {"HPQ", "HEWLETT PACKARD CO", market::NYSE, 28.95, 0.30, 13.0},
    {"MO", "ALTRIA GROUP INC", market::NYSE, 74.60, 0.20, 7.0},
    {"DIS", "WALT DISNEY CO", market::NYSE, 24.10, 0.25, 11.0},
    {"MCD", "MCDONALDS CORP", market::NYSE, 34.50, 0.22, 8.0},
    {"BA", "BOEING CO", market::NYSE, 70.20, 0.25, 5.0},
    {"CAT", "CATERPILLAR INC", market::NYSE, 57.70, 0.27, 6.0},
    {"MMM", "3M CO", market::NYSE, 77.40, 0.18, 4.0},
    {"AA", "ALCOA INC", market::NYSE, 29.60, 0.30, 7.5},
    {"HD", "HOME DEPOT INC", market::NYSE, 40.50, 0.24, 12.0},
    {"AXP", "AMERICAN EXPRESS CO", market::NYSE, 51.40, 0.22, 6.5},
    {"XYZ", "XYZ INDUSTRIES INC", market::NYSEALT, 12.25, 0.35, 0.4},
};

// The length of this list and of the next is the range of a draw, so a word added to either
// changes the names of generated instruments.
const char* const kWords[] = {"ACME", "ALLIED", "ATLAS", "BEACON", "CAPITAL", "CENTURY", "CONTINENTAL",
                               "DELTA", "EAGLE", "EMPIRE", "FIRST", "FRONTIER", "GENERAL", "GLOBAL",
                               "HARBOR", "HERITAGE", "LIBERTY", "MERIDIAN", "NATIONAL", "NORTHERN",
                               "PACIFIC", "PIONEER", "PREMIER", "SUMMIT", "UNITED", "VANGUARD", "WESTERN"};
const char* const kTrades[] = {"HOLDINGS INC", "INDUSTRIES", "SYSTEMS CORP", "BANCORP", "ENERGY CO",
                                "TECHNOLOGIES", "PHARMACEUTICALS", "RESOURCES", "FOODS INC", "MINING CO",
                                "RETAIL GROUP", "NETWORKS INC", "INSURANCE CO", "REALTY TRUST", "MOTORS"};

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Falls back to the base price when there is no callback or its answer is zero, negative or not
// finite, so a day without a usable close still gets strikes.
double centreOf(const Instrument& underlying, const Universe::StrikeCentre& centre, int64_t day)
{
    const double p = centre ? centre(underlying, day) : underlying.basePrice;
    return std::isfinite(p) && p > 0 ? p : underlying.basePrice;
}

// `count` strikes by step around p, the lowest still above nothing, so an
// underlying has as many strikes wherever its price stands.
std::vector<double> strikesAround(double p, double step, int below, int count)
{
    // With p 121.50 and step 5 the nearest multiple is 120, and four steps below gives 100, so
    // eight strikes run from 100 to 135. With p 6 and step 2.5 the start would be -5; it is raised
    // to 2.5 and the strikes run to 20.
    const double first = std::max(step, std::round(p / step) * step - below * step);
    std::vector<double> strikes;
    for (int k = 0; k < count; ++k)
        strikes.push_back(first + k * step);
    return strikes;
}

int64_t thirdFriday(int y, int m)
{
    const int64_t first = SessionClock::daysFromCivil(y, m, 1);
    const int wd = SessionClock::weekday(first);
    // Weekday 5 is Friday. A month that begins on weekday 3 has its first Friday on the 3rd and
    // its third on the 17th; one that begins on weekday 6 gives 6 days, the 7th and the 21st, the
    // latest possible.
    const int toFriday = (5 - wd + 7) % 7;
    return first + toFriday + 14;
}

// The text becomes part of option symbols, so the same strike must give the same text: 25 gives
// "25" and 2.5 gives "2.5". One decimal is enough because the strike steps are multiples of a
// half.
std::string strikeText(double strike)
{
    char buf[32];
    if (std::fabs(strike - std::round(strike)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%d", int(std::lround(strike)));
    else
        return halv::CFormat("%.1f", strike);
    return buf;
}

// Needs basePrice and avgVolume set beforehand. Later figures build on earlier ones: shares from
// volume, assets from shares and price, liabilities from assets, debt from liabilities. The order
// and number of draws is part of the result, since callers share one generator among many
// instruments; a draw added or removed changes all that follow.
void fillFundamentals(Instrument& in, FeedRandom& r)
{
    const double p = in.basePrice;
    // The price is about 10 to 30 times earnings: a price of 60 gives earnings between 6.00 and
    // 2.00.
    in.eps = round2(p / (10.0 + r.uniform() * 20.0));
    in.estEps = round2(in.eps * (0.9 + r.uniform() * 0.3));
    in.growth = round2(r.uniform() * 25.0);
    in.divRate = r.chance(0.6) ? round2(p * r.uniform() * 0.04) : 0.0;
    in.pctHeld = round2(20.0 + r.uniform() * 60.0);
    in.beta = round2(0.5 + r.uniform() * 1.3);
    in.sharesOut = std::round((in.avgVolume * (40.0 + r.uniform() * 200.0)) / 1000.0) * 1000.0;
    // Counted in millions, and liabilities and debt with it.
    in.assets = std::round(in.sharesOut * p * (0.2 + r.uniform()) / 1e6);
    in.liabilities = std::round(in.assets * (0.2 + r.uniform() * 0.6));
    in.debt = std::round(in.liabilities * r.uniform() * 0.5);
    in.fiscalYearEnd = r.chance(0.7) ? 12 : r.range(1, 11);
    in.sic = 1000 + r.range(0, 8000);
    in.naics = 110000 + r.range(0, 800000);
    in.shortInterest = std::round(in.sharesOut * r.uniform() * 0.03);
    // Draws that once made up a year's range, which now comes from the
    // history: still spent, so every instrument after this one stays the same.
    for (int i = 0; i < 6; ++i)
        r.next();
}

} // namespace

// The order of the steps below fixes the indices. Options need the list of optionable equities,
// and options on futures need the futures to be there to find.
Universe::Universe(int64_t sessionDays, int minSymbols, const StrikeCentre& centre) : sessionDays_(sessionDays)
{
    // Room to start with, not a limit: the list may outgrow it, and then references into items_ no
    // longer hold.
    items_.reserve(size_t(std::max(5000, minSymbols)));
    addNamedEquities();
    addIndices();
    addGeneratedEquities(1500);
    addFunds(100, 30);
    layFutures(sessionDays_);
    for (int i = 0; i < size(); ++i) {
        const auto& in = items_[size_t(i)];
        // Takes the named equities and, of the generated ones, those whose index divides by 37.
        // The test uses the index, so anything inserted earlier in the list changes which equities
        // have options. Regional listings and preferreds come later and are not considered.
        if (in.kind == InstrumentKind::Equity && (i < int(std::size(kNamed)) || i % 37 == 0) && !in.noRights)
            optionable_.push_back(i);
    }
    layOptions(sessionDays_, centre);
    addRegionals();
    // Last, so that every other instrument keeps its index.
    addPreferreds();
    layFutureOptions(sessionDays_, centre);
    // The market's size counts today's contracts alone, so it has as many
    // equities however many strikes the days before laid.
    const int today = size();
    // What the days before laid and is still listed, after all of today's.
    layDays(sessionDays_ - kListedReachDays, sessionDays_ - 1, centre);
    // The second call has a salt of its own, or it would retrace the draws of the first and throw
    // most of them away as symbols already in use.
    if (minSymbols > today)
        addGeneratedEquities(minSymbols - today, 0x4444);
    // Strikes of earlier days were appended behind today's, so the option lists are in order only
    // after this.
    sortOptions();
    endLaying();
}

// Gives -1 for a symbol never added and also for an expired contract, whose symbol listOn has
// erased.
int Universe::find(std::string_view symbol) const
{
    auto it = bySymbol_.find(std::string(symbol));
    return it == bySymbol_.end() ? -1 : it->second;
}

// Laying several days meets the same contract again and again; the first one stays and its index
// is returned, and the new copy is dropped.
int Universe::addOrFind(Instrument&& in)
{
    const int found = find(in.symbol);
    return found >= 0 ? found : add(std::move(in));
}

// A symbol already listed changes nothing and gives -1, which the generating loops take as a
// failed try. Otherwise the new index is the old size. The push may move the whole list, so
// callers go back through an index afterwards instead of holding a reference.
int Universe::add(Instrument&& in)
{
    if (bySymbol_.count(in.symbol))
        return -1;
    const int index = size();
    // The symbol is copied into the map before the instrument, symbol included, is moved away.
    bySymbol_.emplace(in.symbol, index);
    items_.push_back(std::move(in));
    return index;
}

void Universe::addNamedEquities()
{
    FeedRandom r(kUniverseSeed);
    for (const auto& n : kNamed) {
        Instrument in;
        in.symbol = n.symbol;
        in.name = n.name;
        in.listedMarket = n.market;
        in.secType = sectype::EQUITY;
        in.basePrice = n.price;
        in.volatility = n.vol;
        // The table counts in millions: 6.2 becomes 6,200,000 shares a day.
        in.avgVolume = n.avgVolMillions * 1e6;
        fillFundamentals(in, r);
        add(std::move(in));
    }
}

void Universe::addIndices()
{
    struct Idx { const char* s; const char* n; double p; };
    static const Idx kIdx[] = {{"INDU", "DOW JONES INDUSTRIAL AVERAGE", 10717.50}, {"TRAN", "DOW JONES TRANSPORTATION AVERAGE", 4196.03},
                               {"UTIL", "DOW JONES UTILITY AVERAGE", 405.46}, {"COMPX", "NASDAQ COMPOSITE INDEX", 2243.74},
                               {"NDX", "NASDAQ 100 INDEX", 1692.64}, {"SPX", "S AND P 500 INDEX", 1268.80},
                               {"OEX", "S AND P 100 INDEX", 578.12}, {"RUT", "RUSSELL 2000 INDEX", 673.22},
                               {"VIX", "VOLATILITY INDEX", 11.23}, {"XAU", "GOLD AND SILVER INDEX", 123.45},
                               {"SOX", "SEMICONDUCTOR INDEX", 486.20}, {"TICK", "NYSE TICK", 120.00},
                               {"TRIN", "NYSE ARMS INDEX", 0.95}, {"VOLNYSE", "NYSE VOLUME", 1500000.00}};
    // Takes no draws, but a row added here still shifts the indices behind it and so the choice of
    // optionable equities.
    for (const auto& x : kIdx) {
        Instrument in;
        in.symbol = x.s;
        in.name = x.n;
        in.kind = InstrumentKind::Index;
        in.listedMarket = market::INDEX;
        in.secType = sectype::INDEX;
        in.basePrice = x.p;
        in.volatility = 0.15;
        add(std::move(in));
    }
}

void Universe::addGeneratedEquities(int count, uint64_t salt)
{
    // Each salt starts its own repeatable sequence, so a change in one group leaves the draws of
    // the others alone.
    FeedRandom r(kUniverseSeed ^ salt);
    int made = 0;
    // Counts the instruments added, not the tries, so symbols that clash are replaced and exactly
    // `count` join.
    while (made < count) {
        const int len = r.chance(0.5) ? 3 : 4;
        std::string s;
        for (int i = 0; i < len; ++i)
            s += char('A' + r.range(0, 25));
        // Tested before the remaining draws, so a rejected symbol costs just the draws for its
        // length and letters.
        if (s.back() == 'X' || find(s) >= 0)
            continue;
        Instrument in;
        const double pick = r.uniform();
        // About 45 in 100 go to NYSE, 40 to NASDAQ, 10 to NYSEALT and 2.5 each to OTCBB and PINK.
        in.listedMarket = pick < 0.45 ? market::NYSE : pick < 0.85 ? market::NASDAQ
                        : pick < 0.95 ? market::NYSEALT : pick < 0.975 ? market::OTCBB : market::PINK;
        // The 150th, 300th and so on: ten of the first 1500. The market drawn above is overwritten
        // but its draw is spent. The suffix comes after the test for a known symbol, so add has to
        // check the full one.
        if (made % 150 == 149) { // a few listings the demo account has no rights to
            in.listedMarket = market::TSX;
            in.noRights = true;
            s += ".TO";
        }
        in.symbol = s;
        in.name = std::string(kWords[r.range(0, int(std::size(kWords)) - 1)]) + " " +
                  kTrades[r.range(0, int(std::size(kTrades)) - 1)];
        in.secType = sectype::EQUITY;
        // Spread evenly in the logarithm from 2 to 200, so low prices are as common as high ones
        // in proportion: a draw of 0.5 gives 20, not 101.
        in.basePrice = round2(std::exp(std::log(2.0) + r.uniform() * std::log(100.0)));
        in.volatility = 0.2 + r.uniform() * 0.5;
        // The same spread from 20,000 to 10,000,000 shares; a draw of 0.5 gives about 447,000.
        in.avgVolume = std::round(std::exp(std::log(2e4) + r.uniform() * std::log(500.0)));
        fillFundamentals(in, r);
        if (add(std::move(in)) >= 0)
            ++made;
    }
}

// Both passes share one generator, so the number of mutual funds wanted also changes which money
// market symbols follow.
void Universe::addFunds(int mutuals, int money)
{
    FeedRandom r(kUniverseSeed ^ 0x2222);
    for (int kindPass = 0; kindPass < 2; ++kindPass) {
        const int want = kindPass == 0 ? mutuals : money;
        int made = 0;
        while (made < want) {
            std::string s;
            const int letters = kindPass == 0 ? 4 : 3;
            for (int i = 0; i < letters; ++i)
                s += char('A' + r.range(0, 25));
            // Both kinds come to five letters. A mutual fund whose fourth letter is X also ends in
            // XX, so the two can clash; add then refuses the later one and the loop draws again.
            s += kindPass == 0 ? "X" : "XX";
            Instrument in;
            in.symbol = s;
            in.name = std::string(kWords[r.range(0, int(std::size(kWords)) - 1)]) +
                      (kindPass == 0 ? " GROWTH FUND" : " MONEY MARKET FUND");
            in.kind = kindPass == 0 ? InstrumentKind::MutualFund : InstrumentKind::MoneyMarket;
            in.listedMarket = kindPass == 0 ? market::MUTUAL : market::MONEY;
            in.secType = kindPass == 0 ? sectype::MUTUAL : sectype::MONEY;
            // A money market fund stands at 1.0 and takes no draw for its price.
            in.basePrice = kindPass == 0 ? round2(8.0 + r.uniform() * 40.0) : 1.0;
            in.volatility = 0.0;
            if (add(std::move(in)) >= 0)
                ++made;
        }
    }
}

namespace {

struct FuturesRoot {
    const char* root;
    const char* name;
    int market;
    double price;
    int decimals;
};

const FuturesRoot kRoots[] = {{"ES", "E-MINI S AND P 500", market::CME, 1270.25, 2},
                              {"NQ", "E-MINI NASDAQ 100", market::CME, 1695.50, 2},
                              {"YM", "MINI DOW", market::CBOT, 10730.00, 0},
                              {"ZB", "30 YEAR T-BOND", market::CBOT, 113.50, 2},
                              {"CL", "CRUDE OIL", market::NYMEX, 62.30, 2},
                              {"NG", "NATURAL GAS", market::NYMEX, 9.15, 3},
                              {"GC", "GOLD", market::COMEX, 535.40, 1},
                              {"SI", "SILVER", market::COMEX, 9.05, 3}};

// The next four quarterly contracts after a day: (symbol after the root, expiry).
std::vector<std::pair<std::string, int64_t>> quarterliesAfter(int64_t day)
{
    // Indexed by month less one; the quarterly months give H, M, U and Z.
    static const char kCodes[] = "FGHJKMNQUVXZ";
    int y, m, d;
    SessionClock::civilFromDays(day, y, m, d);
    std::vector<std::pair<std::string, int64_t>> out;
    for (int cy = y, cm = m; out.size() < 4;) {
        // On its expiry day a contract is already left out. A day in March after the third Friday
        // gives June, September and December, then March of the next year.
        if (cm % 3 == 0 && thirdFriday(cy, cm) > day) {
            std::string s(1, kCodes[cm - 1]);
            SessionClock::appendTwo(s, cy % 100);
            out.emplace_back(std::move(s), thirdFriday(cy, cm));
        }
        if (++cm > 12) {
            cm = 1;
            ++cy;
        }
    }
    return out;
}

// The option expiries a day lists: the next three months' and the January after its year's.
std::vector<int64_t> optionExpiriesAfter(int64_t day)
{
    int y, m, d;
    SessionClock::civilFromDays(day, y, m, d);
    std::vector<int64_t> expiries;
    for (int cy = y, cm = m; expiries.size() < 3;) {
        const int64_t f = thirdFriday(cy, cm);
        if (f > day)
            expiries.push_back(f);
        if (++cm > 12) {
            cm = 1;
            ++cy;
        }
    }
    // Late in the year this January can be among the three already: after November's third Friday
    // they are December, January and February. The result then has three expiries instead of four,
    // in rising order either way.
    const int64_t leap = thirdFriday(y + 1, 1);
    if (std::find(expiries.begin(), expiries.end(), leap) == expiries.end())
        expiries.push_back(leap);
    return expiries;
}

double strikeStep(double p) { return p < 5 ? 0.5 : p < 25 ? 2.5 : p < 200 ? 5.0 : 10.0; }
// The power of ten at or below a hundredth of the price, but at least a half: 1270.25 gives 10,
// 113.50 gives 1, and 62.30 would give 0.1 and is raised to 0.5.
double futureStrikeStep(double p) { return std::max(0.5, std::pow(10.0, std::floor(std::log10(p / 100.0)))); }

} // namespace

// Days close together mostly have the same four contracts, so a repeat of the last set returns at
// once. The set depends on the day alone, while what is added also depends on sessionDays_, which
// must be up to date before the call.
void Universe::layFutures(int64_t day)
{
    auto contracts = quarterliesAfter(day);
    if (contracts == laidQuarterlies_)
        return;
    laidQuarterlies_ = contracts;
    for (const auto& rt : kRoots) {
        std::vector<int> legs;
        for (const auto& [code, expiry] : contracts) {
            // Contracts over before the session are not added, but their place is kept with -1 so
            // that legs stays in step with contracts. One that expires on the session day is still
            // listed.
            if (expiry < sessionDays_) {
                legs.push_back(-1);
                continue;
            }
            Instrument in;
            in.symbol = std::string("@") + rt.root + code;
            in.name = std::string(rt.name);
            in.kind = InstrumentKind::Future;
            in.listedMarket = rt.market;
            in.secType = sectype::FUTURE;
            in.decimals = rt.decimals;
            in.basePrice = rt.price; // the root's level: carryOf sets each contract on the curve
            in.volatility = 0.2;
            in.avgVolume = 150000;
            in.expiryDays = expiry;
            in.root = rt.root;
            legs.push_back(addOrFind(std::move(in)));
        }
        // Without the nearest contract there is no spread. Expiries rise, so if the first leg is
        // there the second is too.
        if (legs[0] < 0)
            continue;
        Instrument sp; // calendar spread of the two nearest contracts
        // Only the first leg keeps its "@", as in "@ESH26-ESM26".
        sp.symbol = items_[size_t(legs[0])].symbol + "-" + items_[size_t(legs[1])].symbol.substr(1);
        sp.name = std::string(rt.name) + " CALENDAR SPREAD";
        sp.kind = InstrumentKind::Spread;
        sp.listedMarket = rt.market;
        sp.secType = sectype::SPREAD;
        sp.decimals = rt.decimals;
        // 0.4% of the root's price, at least 0.05: 1270.25 gives about 5.08, while 9.05 would give
        // 0.036 and is raised.
        sp.basePrice = std::max(0.05, rt.price * 0.004);
        sp.nearLeg = legs[0];
        sp.farLeg = legs[1];
        sp.volatility = 0.5;
        sp.avgVolume = 5000;
        sp.root = rt.root;
        addOrFind(std::move(sp));
    }
}


double Universe::carryOf(const Instrument& future, int64_t day)
{
    // Days left count as a fraction of a 365.25-day year. On the expiry day and after it they
    // count as zero, so the factor is exactly 1.
    return std::exp(-kFuturesCarry * double(std::max<int64_t>(0, future.expiryDays - day)) / 365.25);
}

// The root, two digits each for year, month and day, then C or P and the strike, as in "C120" or
// "P2.5". Symbols built this way are what find compares, so the same contract laid on two days is
// recognised.
std::string Universe::optionSymbol(const std::string& root, int64_t expiryDays, bool call, double strike)
{
    int y, m, d;
    SessionClock::civilFromDays(expiryDays, y, m, d);
    std::string s = root;
    SessionClock::appendTwo(s, y % 100);
    SessionClock::appendTwo(s, m);
    SessionClock::appendTwo(s, d);
    s += call ? 'C' : 'P';
    s += strikeText(strike);
    return s;
}

// Lays the options a given day would have listed, centred on the weekday before it, leaving out
// expiries that ended before the session. An underlying gets at most four expiries of eight
// strikes, a call and a put each: 64 contracts a day, fewer when earlier days laid some.
void Universe::layOptions(int64_t day, const StrikeCentre& centre)
{
    std::vector<int64_t> expiries = optionExpiriesAfter(day);
    std::erase_if(expiries, [&](int64_t e) { return e < sessionDays_; });
    if (expiries.empty())
        return;
    const int64_t before = PastCloses::previousWeekday(day);
    int64_t series = 0; // the expiries, each below 2^16, in one number
    // optionExpiriesAfter gives four at most, which fill the 64 bits at 16 each; a fifth would
    // need a wider key.
    for (size_t k = 0; k < expiries.size(); ++k)
        series |= expiries[k] << (16 * k);
    for (int u : optionable_) {
        const double p = centreOf(items_[size_t(u)], centre, before);
        const double step = strikeStep(p);
        // The first strike and the step fix all eight strikes, so with the expiries they tell
        // whether this day lays anything the last one did not.
        if (!layNew(u, strikesAround(p, step, 4, 8).front(), step, series))
            continue;
        // A pattern that addOptionPair copies for each contract. Inside this block the name hides
        // the packed number above, so layNew has to be called before it. Being a local copy, it
        // stays valid while adding moves the instruments.
        Instrument series;
        series.name = items_[size_t(u)].symbol;
        series.listedMarket = market::OPRA;
        series.secType = sectype::IEOPTION;
        series.multiplier = 100;
        series.root = items_[size_t(u)].symbol;
        series.volatility = items_[size_t(u)].volatility;
        series.avgVolume = 500;
        for (int64_t exp : expiries) {
            series.expiryDays = exp;
            for (const double strike : strikesAround(p, step, 4, 8))
                if (layStrike(u, exp, strike))
                    addOptionPair(u, series, strike,
                                  [&](bool call) { return optionSymbol(series.root, exp, call, strike); });
        }
    }
}

void Universe::layFutureOptions(int64_t day, const StrikeCentre& centre)
{
    // The two nearest contracts of each root, eight strikes around each, so
    // a day's move leaves strikes on both sides of the last.
    const auto contracts = quarterliesAfter(day);
    const int64_t before = PastCloses::previousWeekday(day);
    for (const auto& rt : kRoots) {
        for (size_t k = 0; k < 2; ++k) {
            // Found by symbol, so layFutures must have run for the same day first. Contracts that
            // ended before the session count as not found.
            const int f = contracts[k].second < sessionDays_ ? -1 : find(std::string("@") + rt.root + contracts[k].first);
            if (f < 0)
                continue;
            // Copied: adding options moves the instruments.
            const Instrument future = items_[size_t(f)];
            const double p = centreOf(future, centre, before);
            // For 1270.25 the step is 10 and the strikes run from 1230 to 1300.
            const double step = futureStrikeStep(p);
            if (!layNew(f, strikesAround(p, step, 4, 8).front(), step, future.expiryDays))
                continue;
            Instrument series;
            series.name = future.name;
            series.listedMarket = future.listedMarket;
            series.secType = sectype::FOPTION;
            series.decimals = future.decimals;
            series.expiryDays = future.expiryDays;
            series.multiplier = 50;
            series.root = future.root;
            series.volatility = future.volatility;
            series.avgVolume = 200;
            for (const double strike : strikesAround(p, step, 4, 8))
                if (layStrike(f, future.expiryDays, strike))
                    addOptionPair(f, series, strike,
                                  [&](bool call) { return future.symbol + (call ? 'C' : 'P') + strikeText(strike); });
        }
    }
}

// Callers pass a series that is not an element of items_, since the first add may move the list
// while the put still has to be copied from it.
void Universe::addOptionPair(int underlying, const Instrument& series, double strike,
                             const std::function<std::string(bool call)>& symbolOf)
{
    for (bool call : {true, false}) {
        Instrument in = series;
        in.symbol = symbolOf(call);
        // This is what finally keeps a contract from being listed twice; layNew and layStrike just
        // save the work of building symbols for strikes already laid.
        if (find(in.symbol) >= 0)
            continue;
        in.name = series.name + (call ? " CALL " : " PUT ") + strikeText(strike);
        in.kind = InstrumentKind::Option;
        in.underlying = underlying;
        in.isCall = call;
        in.strike = strike;
        const int idx = add(std::move(in));
        // Reached through the index again because add may have moved the underlying.
        if (idx >= 0)
            items_[size_t(underlying)].options.push_back(idx);
    }
}

// Remembers just the last grid of each underlying. With step 5 a move from 121.50 to 122.40 keeps
// the first strike at 100 and gives false; 123 rounds to 125, the first strike becomes 105 and it
// gives true. A return to an older grid gives true as well, and layStrike then passes over its
// strikes.
bool Universe::layNew(int underlying, double firstStrike, double step, int64_t series)
{
    const std::tuple<double, double, int64_t> laid(firstStrike, step, series);
    auto [it, fresh] = laid_.emplace(underlying, laid);
    if (fresh)
        return true;
    if (it->second == laid)
        return false;
    it->second = laid;
    return true;
}

bool Universe::layStrike(int underlying, int64_t expiry, double strike)
{
    // Strikes are whole halves; one too large to pack is simply laid again.
    const double halves = std::round(strike * 2.0);
    if (underlying >= (1 << 22) || expiry < 0 || expiry >= (1 << 17) || halves < 0 || halves >= double(1 << 24))
        return true;
    // The halves take the low 24 bits, the expiry the next 17 and the underlying 22 above them, so
    // the parts cannot overlap within the limits tested. A strike of 2.5 is stored as 5.
    const uint64_t key = uint64_t(underlying) << 41 | uint64_t(expiry) << 24 | uint64_t(halves);
    return laidStrikes_.insert(key).second;
}

// Both ends are included, and a first day after the last lays nothing. The oldest day goes first,
// and within a day the futures go before the options that look them up. Weekends are not skipped;
// they centre on the same weekday as the day after, so they seldom add anything.
void Universe::layDays(int64_t first, int64_t last, const StrikeCentre& centre)
{
    for (int64_t day = first; day <= last; ++day) {
        layFutures(day);
        layOptions(day, centre);
        layFutureOptions(day, centre);
    }
}

// A contract is still listed on its expiry day itself. A spread ends with its near leg, and kinds
// other than spreads, futures and options do not expire.
bool Universe::expiresBefore(const Instrument& in, int64_t day) const
{
    if (in.kind == InstrumentKind::Spread && in.nearLeg >= 0)
        return items_[size_t(in.nearLeg)].expiryDays < day;
    return (in.kind == InstrumentKind::Future || in.kind == InstrumentKind::Option) && in.expiryDays < day;
}

// Moves the session forward and returns how many instruments joined, which are the last ones in
// the list. Expired ones are not subtracted, since they keep their places. A day not after the
// current one changes nothing and gives 0.
int Universe::listOn(int64_t day, const StrikeCentre& centre)
{
    if (day <= sessionDays_)
        return 0;
    const int before = size();
    const int64_t from = sessionDays_ + 1;
    // Set before laying, because the laying functions leave out whatever expired before
    // sessionDays_.
    sessionDays_ = day;
    for (Instrument& in : items_) {
        if (!in.expired && expiresBefore(in, day)) {
            // The entry stays so that indices held elsewhere remain valid; with its symbol erased,
            // find no longer gives it.
            in.expired = true;
            bySymbol_.erase(in.symbol);
        }
    }
    // A pass of its own: options stand behind their underlyings in the list, so in a single pass
    // their marks would not be set yet when the underlying is reached.
    for (Instrument& in : items_)
        std::erase_if(in.options, [this](int o) { return items_[size_t(o)].expired; });
    // After a long gap just the last kListedReachDays days and the new one are laid; after a short
    // gap, the days since the old session.
    layDays(std::max(from, day - kListedReachDays), day, centre);
    sortOptions();
    endLaying();
    return size() - before;
}

// The notes serve a single run of laying. The next run starts without them and may try contracts
// that are already there, which addOrFind and addOptionPair pass over.
void Universe::endLaying()
{
    laid_.clear();
    laidStrikes_.clear();
    laidQuarterlies_.clear();
}

// By expiry, then strike, with the call before the put. Just the index lists are reordered; the
// instruments keep their places.
void Universe::sortOptions()
{
    for (Instrument& u : items_) {
        std::stable_sort(u.options.begin(), u.options.end(), [this](int a, int b) {
            const Instrument& x = items_[size_t(a)];
            const Instrument& y = items_[size_t(b)];
            if (x.expiryDays != y.expiryDays)
                return x.expiryDays < y.expiryDays;
            if (x.strike != y.strike)
                return x.strike < y.strike;
            return x.isCall && !y.isCall;
        });
    }
}


void Universe::addRegionals()
{
    const int named = int(std::size(kNamed));
    for (int b = 0; b < named; ++b) {
        const int base = find(kNamed[b].symbol);
        const bool nyse = items_[size_t(base)].listedMarket == market::NYSE;
        const std::vector<int> regions = nyse ? std::vector<int>{market::CHX, market::PSE, market::BSE}
                                              : std::vector<int>{market::PHLX, market::CSE};
        // NYSE names get three regional listings and all others two, as far as kMostRegionals
        // allows.
        for (size_t k = 0; k < regions.size() && k < kMostRegionals; ++k) {
            const int mk = regions[k];
            Instrument in = items_[size_t(base)];
            // The copy brings along the base's options and the regionals added so far; left in
            // place, the listing would claim them as its own.
            in.options.clear();
            in.regionals.clear();
            in.symbol = items_[size_t(base)].symbol + "--" + std::string(LookupTables::marketName(mk));
            in.kind = InstrumentKind::Regional;
            in.listedMarket = mk;
            in.underlying = base;
            // A regional listing trades a twentieth of the base's volume.
            in.avgVolume = items_[size_t(base)].avgVolume * 0.05;
            const int idx = add(std::move(in));
            if (idx >= 0)
                items_[size_t(base)].regionals.push_back(idx);
        }
    }
}

void Universe::addPreferreds()
{
    struct Preferred { const char* symbol; const char* issuer; const char* name; double price; double rate; };
    static const Preferred kPreferreds[] = {{"BAC-PA", "BAC", "BANK OF AMERICA CORP PFD SER A", 25.40, 1.65},
                                            {"C-PF", "C", "CITIGROUP INC PFD SER F", 51.20, 3.18},
                                            {"JPM-PH", "JPM", "JPMORGAN CHASE AND CO PFD SER H", 25.85, 1.70},
                                            {"GE-PB", "GE", "GENERAL ELECTRIC CO PFD SER B", 26.10, 1.50}};
    FeedRandom r(kUniverseSeed ^ 0x3333);
    for (const auto& p : kPreferreds) {
        // The reference is read before add, which may move the list. The issuer must be among the
        // named equities, since a -1 from find is not tested here.
        const Instrument& issuer = items_[size_t(find(p.issuer))];
        Instrument in;
        in.symbol = p.symbol;
        in.name = p.name;
        in.listedMarket = issuer.listedMarket;
        in.secType = sectype::EQUITY;
        in.preferred = true;
        in.basePrice = p.price;
        in.volatility = 0.08;
        in.avgVolume = 60000;
        fillFundamentals(in, r);
        // Set after fillFundamentals, which would overwrite them. The rate is money per share:
        // 1.65 on a price of 25.40 is about 6.5%.
        in.divRate = p.rate;
        in.beta = 0.3;
        add(std::move(in));
    }
}

} // namespace nyro
