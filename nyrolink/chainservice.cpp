/*
 * Answers the lookup port's chain requests: CEO for options on an equity, CFU for futures, CFS for
 * spreads and CFO for options on futures. The installed handler passes the whole line to reply,
 * which cuts it at the commas and picks a builder by the first field. A builder checks the fields
 * before it looks anything up, so a malformed request gets kError even for an unknown symbol. It
 * then narrows the universe's instruments by month, year, nearest expiries and strike, and formats
 * what is left. Nothing is kept between requests; prices come through the PriceOf callback.
 */
#include "nyrolink/chainservice.h"

#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <vector>

namespace nyro {

namespace {

// A letter's position plus one is its month: F is 1, M is 6, Z is 12.
constexpr std::string_view kFutureMonths = "FGHJKMNQUVXZ";

// Months 1..12 chosen for calls and for puts; an empty list chooses all.
struct MonthChoice {
    // Thirteen places, so that a month number indexes directly; place 0 stays unused.
    std::array<bool, 13> calls{};
    std::array<bool, 13> puts{};
};

// One letter gives both month and right: 'C' sets calls[3] and 'O' sets puts[3]. Codes that name
// call months alone leave every put month off, so such a request lists no puts. On false, out may
// be partly filled and the caller must drop it.
bool optionMonths(std::string_view codes, MonthChoice* out)
{
    if (codes.empty()) {
        out->calls.fill(true);
        out->puts.fill(true);
        return true;
    }
    for (const char c : codes) {
        if (c >= 'A' && c <= 'L')
            out->calls[size_t(c - 'A' + 1)] = true;
        else if (c >= 'M' && c <= 'X')
            out->puts[size_t(c - 'M' + 1)] = true;
        else
            return false;
    }
    return true;
}

bool futureMonths(std::string_view codes, std::array<bool, 13>* out)
{
    if (codes.empty()) {
        out->fill(true);
        return true;
    }
    for (const char c : codes) {
        const size_t at = kFutureMonths.find(c);
        if (at == std::string_view::npos)
            return false;
        (*out)[at + 1] = true;
    }
    return true;
}

// Years are chosen by their last digit, so "4" takes 2024 and 2034 alike. No digits at all choose
// every year.
bool yearDigits(std::string_view digits, std::array<bool, 10>* out)
{
    if (digits.empty()) {
        out->fill(true);
        return true;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        (*out)[size_t(c - '0')] = true;
    }
    return true;
}

// An empty code asks for both rights. Letters are lower case, and repeating one changes nothing.
bool callsPuts(std::string_view code, bool* calls, bool* puts)
{
    *calls = code.empty();
    *puts = code.empty();
    for (const char c : code) {
        if (c == 'c')
            *calls = true;
        else if (c == 'p')
            *puts = true;
        else
            return false;
    }
    return true;
}

bool count(std::string_view text, int* out)
{
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "3x". Empty text fails through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size() && *out >= 0 && *out <= ChainService::kMaxNearMonths;
}

bool real(std::string_view text, double* out)
{
    // from_chars also reads "inf" and "nan", which isfinite turns away before they reach the
    // strike comparisons.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(*out) && *out >= 0;
}

void monthYear(int64_t days, int* month, int* year)
{
    int d;
    SessionClock::civilFromDays(days, *year, *month, d);
}

// The nearest `near` of the given expiries (all when near is 0).
std::set<int64_t> nearest(std::set<int64_t> expiries, int near)
{
    // The set is ordered by day number, so cutting its tail keeps the earliest. What is counted is
    // distinct expiry dates, not contracts: a call and a put of one date count once.
    if (near > 0 && int(expiries.size()) > near)
        expiries.erase(std::next(expiries.begin(), near), expiries.end());
    return expiries;
}

// The root may come with or without its leading '@': "@ES" and "ES" both give "ES".
std::string_view futuresRoot(std::string_view symbol)
{
    return symbol.substr(0, 1) == "@" ? symbol.substr(1) : symbol;
}

// Futures of a root (Future or Spread), with the expiry that the month and
// year choices apply to: a spread is placed by its front contract.
std::vector<std::pair<int, int64_t>> futuresOf(const Universe& universe, std::string_view root, InstrumentKind kind)
{
    std::vector<std::pair<int, int64_t>> found;
    for (int i = 0; i < universe.size(); ++i) {
        const Instrument& in = universe.at(i);
        if (in.kind != kind || in.root != root || in.expired)
            continue;
        int64_t expiry = in.expiryDays;
        if (kind == InstrumentKind::Spread) {
            // The front contract's symbol is the part of the spread's symbol before the '-'. A
            // spread whose front is not in the universe has no date to be placed by and is left
            // out.
            const int front = universe.find(std::string_view(in.symbol).substr(0, in.symbol.find('-')));
            if (front < 0)
                continue;
            expiry = universe.at(front).expiryDays;
        }
        found.emplace_back(i, expiry);
    }
    return found;
}

// Month and year are applied before the nearest expiries are counted, so near counts among the
// chosen contracts. With contracts in March, June and September, months "MU" and near 1, June is
// kept; counting first would have kept March and then lost it to the month choice.
std::vector<std::pair<int, int64_t>> chooseFutures(std::vector<std::pair<int, int64_t>> found,
                                                   const std::array<bool, 13>& months,
                                                   const std::array<bool, 10>& years, int near)
{
    std::erase_if(found, [&](const auto& f) {
        int m, y;
        monthYear(f.second, &m, &y);
        return !months[size_t(m)] || !years[size_t(y % 10)];
    });
    std::set<int64_t> expiries;
    for (const auto& f : found)
        expiries.insert(f.second);
    const std::set<int64_t> kept = nearest(expiries, near);
    std::erase_if(found, [&](const auto& f) { return !kept.count(f.second); });
    return found;
}

// Every symbol is followed by a comma, the last one too. With separated set, call A1 and put B1
// give "A1,:,B1," and a put alone gives ":,B1,", so a reader can tell the rights apart by the
// mark. Two empty lists give kNoData by itself, without the end text added here.
std::string listReply(const std::vector<std::string>& calls, const std::vector<std::string>& puts, bool separated)
{
    if (calls.empty() && puts.empty())
        return std::string(ChainService::kNoData);
    std::string out;
    for (const std::string& s : calls) {
        out += s;
        out += ',';
    }
    if (separated)
        out += ":,";
    for (const std::string& s : puts) {
        out += s;
        out += ',';
    }
    out += '\n';
    out += ChainService::kEnd;
    return out;
}

// What first and second mean depends on type: 0 ignores them, 1 takes them as the lowest and
// highest strike, both included, and 2 as how many strikes to keep in and out of the money.
struct OptionFilter {
    bool calls = true, puts = true;
    int type = 0;
    double first = 0, second = 0;
};

// The options the strike filter keeps, in order, into picked; `price` is
// what moneyness is measured against.
void pickOptions(const Universe& universe, const std::vector<int>& options, const OptionFilter& f, double price,
                 std::vector<std::pair<int, double>>* picked)
{
    // Right and strike range are settled first, so the moneyness step below counts among options
    // that already passed.
    std::vector<int> kept;
    for (const int o : options) {
        const Instrument& in = universe.at(o);
        if ((in.isCall && !f.calls) || (!in.isCall && !f.puts))
            continue;
        if (f.type == 1 && (in.strike < f.first || in.strike > f.second))
            continue;
        kept.push_back(o);
    }
    if (f.type == 2) {
        // Per expiry and right, the strikes nearest the money on each side.
        const size_t in = size_t(f.first), out = size_t(f.second);
        std::vector<int> chosen;
        // Each expiry and right is a group with its own counts, so a date with many strikes takes
        // no places from another.
        std::set<std::pair<int64_t, bool>> groups;
        for (const int o : kept)
            groups.emplace(universe.at(o).expiryDays, universe.at(o).isCall);
        for (const auto& [expiry, call] : groups) {
            std::vector<int> itm, otm;
            for (const int o : kept) {
                const Instrument& opt = universe.at(o);
                if (opt.expiryDays != expiry || opt.isCall != call)
                    continue;
                // A strike equal to the price is out of the money for calls and puts alike. With
                // price 100, calls at 90, 95, 100 and 105 and counts of 1 and 1, the sides are 90,
                // 95 and 100, 105, and 95 and 100 are kept.
                const bool inMoney = call ? opt.strike < price : opt.strike > price;
                (inMoney ? itm : otm).push_back(o);
            }
            const auto nearer = [&](int a, int b) {
                return std::abs(universe.at(a).strike - price) < std::abs(universe.at(b).strike - price);
            };
            std::stable_sort(itm.begin(), itm.end(), nearer);
            std::stable_sort(otm.begin(), otm.end(), nearer);
            // The min matters where a side holds fewer strikes than asked for: all of them are
            // taken, and the range stays inside the vector.
            chosen.insert(chosen.end(), itm.begin(), itm.begin() + std::min(in, itm.size()));
            chosen.insert(chosen.end(), otm.begin(), otm.begin() + std::min(out, otm.size()));
        }
        // chosen is in order of distance, so it serves as a membership test alone. Erasing from
        // kept leaves the options in the order they came in.
        std::erase_if(kept, [&](int o) { return std::find(chosen.begin(), chosen.end(), o) == chosen.end(); });
    }
    // The price travels with each option because a futures options reply mixes underlyings, and
    // optionsReply needs the right one to measure distance.
    for (const int o : kept)
        picked->emplace_back(o, price);
}

// The picked options as one reply line within the feed's bound: a chain that
// grew past it over its series' lives leaves out the strikes farthest from
// their underlying's price first.
std::string optionsReply(const Universe& universe, const std::vector<std::pair<int, double>>& picked)
{
    size_t bytes = 3; // ":," and the line end
    // Each symbol costs its length and a comma. With 19-character symbols that is 20 bytes each,
    // so 204 fit in the 4094 allowed (4083 bytes) and a 205th makes 4103.
    for (const auto& [o, price] : picked)
        bytes += universe.at(o).symbol.size() + 1;
    std::vector<char> left(picked.size(), 0);
    if (bytes > size_t(halv::kMaxFeedLineBytes)) {
        std::vector<size_t> farthest(picked.size());
        for (size_t k = 0; k < picked.size(); ++k)
            farthest[k] = k;
        // Distance is a share of the price, so that underlyings at different levels compare
        // fairly: strike 110 at price 100 and strike 22 at price 20 are both 0.1 away. Without a
        // positive price the strike itself stands in, which avoids a division by zero.
        const auto away = [&](size_t k) {
            const double price = picked[k].second;
            const double strike = universe.at(picked[k].first).strike;
            return price > 0 ? std::abs(strike - price) / price : std::abs(strike);
        };
        // Indices are sorted instead of picked itself, so the options that stay keep their order
        // in the reply.
        std::stable_sort(farthest.begin(), farthest.end(), [&](size_t a, size_t b) { return away(a) > away(b); });
        // Stops at the first total that fits, so no more options are dropped than this order
        // needs.
        for (size_t k = 0; k < farthest.size() && bytes > size_t(halv::kMaxFeedLineBytes); ++k) {
            left[farthest[k]] = 1;
            bytes -= universe.at(picked[farthest[k]].first).symbol.size() + 1;
        }
    }
    std::vector<std::string> calls, puts;
    for (size_t k = 0; k < picked.size(); ++k)
        if (!left[k])
            (universe.at(picked[k].first).isCall ? calls : puts).push_back(universe.at(picked[k].first).symbol);
    return listReply(calls, puts, true);
}

std::string equityOptions(const Universe& universe, const std::vector<std::string_view>& t,
                          const ChainService::PriceOf& priceOf)
{
    // symbol, pc, months, near, binary, filter, v1, v2, [empty]
    if (t.size() < 9 || t.size() > 10 || (t.size() == 10 && !t[9].empty()))
        return std::string(ChainService::kError);
    OptionFilter f;
    MonthChoice months;
    int near = 0;
    // Every field must be well formed even when it has no effect: both filter values have to be
    // numbers under filter "0" too.
    if (!halv::IsFeedSymbol(t[1]) || !callsPuts(t[2], &f.calls, &f.puts) || !optionMonths(t[3], &months)
        || !count(t[4], &near) || (t[5] != "T" && t[5] != "F") || (t[6] != "0" && t[6] != "1" && t[6] != "2")
        || !real(t[7], &f.first) || !real(t[8], &f.second))
        return std::string(ChainService::kError);
    f.type = t[6][0] - '0';
    // An unknown symbol and one without options get the same answer, no data, as distinct from an
    // error.
    const int u = universe.find(t[1]);
    if (u < 0 || universe.at(u).options.empty())
        return std::string(ChainService::kNoData);
    // No binary options are listed, so "T" and "F" choose the same ones.
    std::vector<int> options;
    std::set<int64_t> expiries;
    for (const int o : universe.at(u).options) {
        const Instrument& in = universe.at(o);
        int m, y;
        monthYear(in.expiryDays, &m, &y);
        // The option's own right decides which month list applies. The dates of both rights go
        // into one set, so near is shared: with months "AN" (January calls, February puts) and
        // near 1, January alone is left and no put is listed.
        if ((in.isCall ? months.calls : months.puts)[size_t(m)]) {
            options.push_back(o);
            expiries.insert(in.expiryDays);
        }
    }
    const std::set<int64_t> kept = nearest(expiries, near);
    std::erase_if(options, [&](int o) { return !kept.count(universe.at(o).expiryDays); });
    std::vector<std::pair<int, double>> picked;
    pickOptions(universe, options, f, priceOf(u), &picked);
    return optionsReply(universe, picked);
}

// Serves CFU and CFS, which differ in the instrument kind alone. The reply is a single list
// without the ":," mark, as futures have no calls and puts.
std::string futures(const Universe& universe, const std::vector<std::string_view>& t, InstrumentKind kind)
{
    // root, months, years, near, [empty]
    if (t.size() < 5 || t.size() > 6 || (t.size() == 6 && !t[5].empty()))
        return std::string(ChainService::kError);
    std::array<bool, 13> months{};
    std::array<bool, 10> years{};
    int near = 0;
    if (!halv::IsFeedSymbol(t[1]) || !futureMonths(t[2], &months) || !yearDigits(t[3], &years) || !count(t[4], &near))
        return std::string(ChainService::kError);
    std::vector<std::string> symbols;
    for (const auto& f : chooseFutures(futuresOf(universe, futuresRoot(t[1]), kind), months, years, near))
        symbols.push_back(universe.at(f.first).symbol);
    return listReply(symbols, {}, false);
}

// Months and years choose the underlying futures contracts, not the options' own expiry dates. The
// request has no strike filter, so f.type stays 0 and every strike of the wanted rights is picked.
std::string futuresOptions(const Universe& universe, const std::vector<std::string_view>& t,
                           const ChainService::PriceOf& priceOf)
{
    // root, pc, months, years, near, [empty]
    if (t.size() < 6 || t.size() > 7 || (t.size() == 7 && !t[6].empty()))
        return std::string(ChainService::kError);
    OptionFilter f;
    std::array<bool, 13> months{};
    std::array<bool, 10> years{};
    int near = 0;
    if (!halv::IsFeedSymbol(t[1]) || !callsPuts(t[2], &f.calls, &f.puts) || !futureMonths(t[3], &months)
        || !yearDigits(t[4], &years) || !count(t[5], &near))
        return std::string(ChainService::kError);
    std::vector<std::pair<int, double>> picked;
    const auto contracts = futuresOf(universe, futuresRoot(t[1]), InstrumentKind::Future);
    // Options are gathered contract by contract, each with its own contract's price, and the
    // length bound is then applied once to them all.
    for (const auto& c : chooseFutures(contracts, months, years, near))
        pickOptions(universe, universe.at(c.first).options, f, priceOf(c.first), &picked);
    return optionsReply(universe, picked);
}

} // namespace

void ChainService::install(FeedService& service)
{
    // The handlers keep this bare pointer, so the engine must live as long as they can be called.
    MarketEngine* engine = &service.engine();
    // The last trade, or yesterday's close before the day's first.
    const PriceOf priceOf = [engine](int index) {
        const QuoteState& s = engine->quoteUpToNow(index);
        return s.trades > 0 ? s.last : s.close;
    };
    // All four names share one handler, because reply reads the command again from the line's
    // first field.
    for (const char* command : {"CEO", "CFU", "CFO", "CFS"})
        service.lookup().addCommand(command, [engine, priceOf](std::string_view line) {
            return reply(engine->universe(), line, priceOf);
        });
}

std::string ChainService::reply(const Universe& universe, std::string_view line, const PriceOf& priceOf)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // The fields are views into the caller's line and last no longer than it does. Empty fields
    // are kept, since position gives a field its meaning: "CEO,XYZ,,,0" has two. An empty line
    // still yields one empty field, so front() below has something to return.
    std::vector<std::string_view> tokens;
    while (true) {
        const size_t comma = line.find(',');
        tokens.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    const std::string_view command = tokens.front();
    if (command == "CEO")
        return equityOptions(universe, tokens, priceOf);
    if (command == "CFU")
        return futures(universe, tokens, InstrumentKind::Future);
    if (command == "CFS")
        return futures(universe, tokens, InstrumentKind::Spread);
    if (command == "CFO")
        return futuresOptions(universe, tokens, priceOf);
    return std::string(kError);
}

} // namespace nyro
