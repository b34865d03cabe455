/*
 * Picks and orders equities for a scan request, from live quotes, fundamentals and yearly ranges.
 * An instrument must pass the mask, then each criterion, then have a value for the ranking field;
 * the survivors are sorted and cut to the row count. Criteria and ranking read their numbers
 * through the same fieldValue, so a code means the same in both. A missing value is kept apart
 * from zero throughout, and drops the instrument wherever it is needed.
 */
#include "nyrolink/scanranker.h"

#include "nyrolink/historysource.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/marketengine.h"

#include <algorithm>
#include <cmath>

namespace nyro {

bool ScanRanker::inMask(MarketEngine& engine, int index, int mask)
{
    const Instrument& in = engine.universe().at(index);
    if (in.kind != InstrumentKind::Equity || in.noRights)
        return false;
    // The preferred bit comes on top of the market's bit: a preferred issue on NASDAQ needs 4 + 8
    // = 12, and a mask of 8 alone matches nothing.
    if (in.preferred && !(mask & ScanRequest::kPreferreds))
        return false;
    switch (in.listedMarket) {
    case market::NYSE: return mask & ScanRequest::kNyse;
    case market::NYSEALT: return mask & ScanRequest::kNyseAlt;
    case market::NASDAQ: return mask & ScanRequest::kNasdaq;
    default: return false;
    }
}

std::optional<double> ScanRanker::fieldValue(MarketEngine& engine, HistorySource& history, int index, int code)
{
    const Instrument& in = engine.universe().at(index);
    const QuoteState& s = engine.quoteUpToNow(index);
    // A yearly range of zero or less counts as no value, so it cannot lead a smallest-first
    // ranking.
    auto ranged = [&](double YearRanges::*member) {
        const double v = history.yearRanges(index).*member;
        return v > 0 ? std::optional<double>(v) : std::nullopt;
    };
    // Before its first regular trade the day has no open, high or low: none to rank.
    const auto opened = [&s](double v) { return s.high > 0 ? std::optional<double>(v) : std::nullopt; };
    // These codes are the ones ScanRequest::knownField accepts. A code added only here is refused
    // by the parser, and one added only there gives no value for any instrument.
    switch (code) {
    // In percent of the close: a last of 51 on a close of 50 gives 2.0.
    case 0: return s.close > 0 ? std::optional<double>((s.last - s.close) / s.close * 100.0) : std::nullopt;
    case 1: return in.pctHeld;
    case 3: return ranged(&YearRanges::high52);
    case 4: return ranged(&YearRanges::low52);
    case 5: return s.ask;
    case 7: return in.avgVolume;
    case 8: return in.beta;
    case 9: return s.bid;
    case 11: return ranged(&YearRanges::calHigh);
    case 12: return ranged(&YearRanges::calLow);
    case 13: return s.last - s.close;
    case 14: return s.close;
    case 15: return in.sharesOut;
    case 16: return in.eps;
    case 17: return in.assets;
    case 18: return in.liabilities;
    case 19: return in.divRate / 4.0;
    case 20: return in.divRate;
    case 21: return in.basePrice > 0 ? std::optional<double>(in.divRate / in.basePrice * 100.0) : std::nullopt;
    case 22: return in.growth;
    case 23: return opened(s.high);
    case 25: return s.last;
    // The yield goes by the base price, not the last trade, so it stays put as the quote moves:
    // 2.00 a year on a base of 50 is 4 percent.
    case 26: return in.debt;
    case 27: return opened(s.low);
    case 28: return double(s.lastSize);
    case 29: return in.estEps;
    case 30: return opened(s.open);
    // Without positive earnings there is no ratio, so such an issue is left out rather than ranked
    // by a negative one.
    case 31: return in.eps > 0 ? std::optional<double>(s.last / in.eps) : std::nullopt;
    case 34: return opened(s.high - s.low);
    case 36: return s.ask - s.bid;
    case 37: return double(s.volume);
    case 38: return in.volatility * 100.0;
    default: return std::nullopt;
    }
}

namespace {

bool passes(MarketEngine& engine, HistorySource& history, int index, const ScanRequest::Criterion& c)
{
    using R = ScanRequest;
    if (c.field == R::kNoField || c.condition == R::None || c.condition == R::Largest || c.condition == R::Smallest)
        return true; // no filter; the ranking conditions order through the request's own field
    const std::optional<double> v = ScanRanker::fieldValue(engine, history, index, c.field);
    // Without a value even AtMost and Below fail, so a missing number does not pass as a small
    // one.
    if (!v)
        return false;
    const double x = *v;
    switch (c.condition) {
    case R::AtMost: return x <= c.value1;
    case R::Below: return x < c.value1;
    // Computed values such as percentages seldom hit a typed number exactly, hence the tolerance.
    case R::Equal: return std::fabs(x - c.value1) < 1e-9;
    case R::Above: return x > c.value1;
    case R::AtLeast: return x >= c.value1;
    // The two bounds may come in either order.
    case R::Between: return x >= std::min(c.value1, c.value2) && x <= std::max(c.value1, c.value2);
    default: return false;
    }
}

} // namespace

std::vector<int> ScanRanker::rank(MarketEngine& engine, HistorySource& history, const ScanRequest& request)
{
    struct Candidate {
        int index;
        double value;
    };
    std::vector<Candidate> found;
    const int n = engine.universe().size();
    for (int i = 0; i < n; ++i) {
        // The mask goes first as the cheaper test, sparing the quote and history lookups for
        // instruments it rules out.
        if (!inMask(engine, i, request.mask))
            continue;
        if (!std::all_of(request.criteria.begin(), request.criteria.end(),
                         [&](const ScanRequest::Criterion& c) { return passes(engine, history, i, c); }))
            continue;
        // With no ranking field each value stays 0, and the stable sort then leaves the list order
        // as it is.
        double value = 0;
        if (request.field != ScanRequest::kNoField) {
            const std::optional<double> v = fieldValue(engine, history, i, request.field);
            if (!v)
                continue;
            value = *v;
        }
        // The value is stored here so that the sort compares fixed numbers and does not ask for a
        // quote again.
        found.push_back({i, value});
    }
    const bool smallestFirst = request.direction == 1;
    std::stable_sort(found.begin(), found.end(), [smallestFirst](const Candidate& a, const Candidate& b) {
        return smallestFirst ? a.value < b.value : a.value > b.value;
    });
    std::vector<int> out;
    // The cut comes after the sort, so the rows kept are the best of all that qualified; a row
    // count of 0 gives none.
    for (size_t i = 0; i < found.size() && int(i) < request.rows; ++i)
        out.push_back(found[i].index);
    return out;
}

} // namespace nyro
