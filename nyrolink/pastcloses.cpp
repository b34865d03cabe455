/*
 * Works out simulated daily closes from a seed whenever they are asked for, keeping no table of
 * them. A calendar day becomes a weekday number, that number a block and a position in it, and
 * keyed random draws give the log level there, which scales the base price. Options and spreads
 * are built from the closes of their underlying or legs instead. The one-day path and the range
 * path must take the same draws through the same formulas, or a chart's history would disagree
 * with a single close.
 */
#include "nyrolink/pastcloses.h"

#include "nyrolink/feedrandom.h"
#include "nyrolink/optionpricer.h"
#include "nyrolink/pricetick.h"
#include "nyrolink/sessionclock.h"

#include <algorithm>
#include <cmath>

namespace nyro {

int64_t PastCloses::weekdayNumber(int64_t day)
{
    const int64_t since = day - 4; // 1970-01-05 was a Monday
    // Rounds down also before 1970-01-05, where plain integer division would round towards zero.
    // Sunday, day 3, has since -1, so weeks is -1, the rest of 6 is cut to 4 and the number is -1,
    // the same as for Friday, day 1.
    const int64_t weeks = since >= 0 ? since / 7 : -((-since + 6) / 7);
    return weeks * 5 + std::min<int64_t>(since - weeks * 7, 4);
}

int64_t PastCloses::previousWeekday(int64_t day)
{
    do
        --day;
    while (SessionClock::weekday(day) == 0 || SessionClock::weekday(day) == 6);
    return day;
}

// Turns a yearly volatility, held to at least 5 percent, into a daily one over 252 trading days:
// 0.32 gives about 0.020.
double PastCloses::levelSigma(const Instrument& in)
{
    return std::max(0.05, in.volatility) / std::sqrt(252.0);
}

double PastCloses::levelDraw(uint64_t key, int64_t block, int64_t node) const
{
    // Each block takes kLevelBlock + 1 numbers, so its nodes share none with another block's. Any
    // change to this mix moves the whole past.
    FeedRandom r(FeedRandom::mix(seed_ ^ 0x6c6576656cULL) ^ key ^
                 FeedRandom::mix(uint64_t(block) * (kLevelBlock + 1) + uint64_t(node)));
    return r.normal();
}

double PastCloses::levelOf(uint64_t key, double daily, int64_t w) const
{
    // The levels between blocks stay around the base price: a long history
    // neither drifts to nothing nor away.
    const double between = daily * std::sqrt(double(kLevelBlock)) * 0.5;
    // Rounded down, so pos stays within 0 to 255: w = -1 is position 255 of block -1.
    const int64_t block = w >= 0 ? w / kLevelBlock : -((-w + kLevelBlock - 1) / kLevelBlock);
    int64_t lo = 0, hi = kLevelBlock;
    const int64_t pos = w - block * kLevelBlock;
    // The right end is node 0 of the next block, so neighbouring blocks meet at one level.
    double xlo = between * levelDraw(key, block, 0), xhi = between * levelDraw(key, block + 1, 0);
    // Halves the span until its middle is pos. The middle of a bridge spreads by sqrt(span / 4)
    // daily moves, 8 for the full 256. For w = 300, block 1 and pos 44, the middles are 128, 64,
    // 32, 48, 40 and 44. Position 0 skips the loop and takes the left end.
    while (pos != lo) {
        const int64_t mid = (lo + hi) / 2;
        const double xmid = (xlo + xhi) / 2 + std::sqrt(double(hi - lo) / 4.0) * daily * levelDraw(key, block, mid);
        if (pos == mid)
            return xmid;
        if (pos < mid)
            hi = mid, xhi = xmid;
        else
            lo = mid, xlo = xmid;
    }
    return xlo;
}

double PastCloses::closeOf(int index, int64_t day) const
{
    const Instrument& in = universe_.at(index);
    if (in.kind == InstrumentKind::Option && in.underlying >= 0)
        return optionCloseOn(index, day, closeOf(in.underlying, day));
    return closeOn(in, day);
}

void PastCloses::closesOf(int index, int64_t first, int64_t last, std::vector<double>& out) const
{
    const int64_t w0 = weekdayNumber(first), w1 = weekdayNumber(last);
    if (w1 < w0)
        return;
    if (const Instrument& in = universe_.at(index); in.kind == InstrumentKind::Option && in.underlying >= 0) {
        // The underlying's closes are appended first, then replaced in place; from protects what
        // the caller already had in out. Expiry and the option's draw go by calendar day, so the
        // weekday number is turned back into one.
        const size_t from = out.size();
        closesOf(in.underlying, first, last, out);
        for (size_t k = from; k < out.size(); ++k) {
            out[k] = optionCloseOn(index, dayOfWeekday(w0 + int64_t(k - from)), out[k]);
        }
        return;
    }
    if (const Instrument& in = universe_.at(index); in.kind == InstrumentKind::Spread && in.nearLeg >= 0) {
        std::vector<double> far;
        const size_t from = out.size();
        closesOf(in.nearLeg, first, last, out);
        closesOf(in.farLeg, first, last, far);
        const double tick = tickOfDecimals(in.decimals);
        for (size_t k = from; k < out.size() && k - from < far.size(); ++k)
            out[k] = std::max(tick, roundTo(out[k] - far[k - from], tick));
        return;
    }
    const Instrument& in = universe_.at(index);
    const uint64_t key = drawKeyOf(in);
    const double daily = levelSigma(in), base = in.basePrice, tick = tickOfDecimals(in.decimals);
    const bool future = in.kind == InstrumentKind::Future;
    const double between = daily * std::sqrt(double(kLevelBlock)) * 0.5;
    std::vector<double> x(kLevelBlock + 1);
    // A whole block at a time, top down, as levelOf walks it for one day.
    for (int64_t w = w0; w <= w1;) {
        const int64_t block = w >= 0 ? w / kLevelBlock : -((-w + kLevelBlock - 1) / kLevelBlock);
        x[0] = between * levelDraw(key, block, 0);
        x[kLevelBlock] = between * levelDraw(key, block + 1, 0);
        // Each pass fills the middles between points that earlier passes set, so the widest span
        // must come first. Node numbers and spreads are those of levelOf, which keeps both results
        // equal.
        for (int span = kLevelBlock; span > 1; span /= 2)
            for (int lo = 0; lo < kLevelBlock; lo += span) {
                const int mid = lo + span / 2;
                x[size_t(mid)] = (x[size_t(lo)] + x[size_t(lo + span)]) / 2 +
                                 std::sqrt(double(span) / 4.0) * daily * levelDraw(key, block, mid);
            }
        // The first block may be entered partway; the loop leaves w at the start of the next.
        for (; w <= w1 && w < (block + 1) * kLevelBlock; ++w) {
            const double carry = future ? Universe::carryOf(in, dayOfWeekday(w)) : 1.0;
            out.push_back(std::max(tick, roundTo(base * carry * std::exp(x[size_t(w - block * kLevelBlock)]), tick)));
        }
    }
}

int64_t PastCloses::dayOfWeekday(int64_t w)
{
    // 1970-01-05, a Monday, is weekday number 0.
    const int64_t weeks = w >= 0 ? w / 5 : -((-w + 4) / 5);
    // For w = -1, weeks is -1 and the day 4 - 7 + 4 = 1, the Friday before.
    return 4 + weeks * 7 + (w - weeks * 5);
}

uint64_t PastCloses::drawKeyOf(const Instrument& in)
{
    // The "@" keeps a root's key apart from that of an instrument whose symbol reads the same.
    return keyOf(in.kind == InstrumentKind::Future && !in.root.empty() ? "@" + in.root : in.symbol);
}

uint64_t PastCloses::keyOf(const std::string& symbol)
{
    uint64_t h = 1469598103934665603ULL;
    // The cast to uint8_t gives the same key whether char is signed or not.
    for (const char c : symbol)
        h = (h ^ uint64_t(uint8_t(c))) * 1099511628211ULL;
    return FeedRandom::mix(h);
}

double PastCloses::closeOn(const Instrument& in, int64_t day) const
{
    const double tick = std::pow(10.0, -in.decimals);
    // Where the far leg closed at or above the near one, the spread still closes at one tick.
    if (in.kind == InstrumentKind::Spread && in.nearLeg >= 0) // at its legs' difference
        return std::max(tick, roundTo(closeOn(universe_.at(in.nearLeg), day) - closeOn(universe_.at(in.farLeg), day), tick));
    const double level = levelOf(drawKeyOf(in), levelSigma(in), weekdayNumber(day));
    // The day is folded to its Friday for the carry too, as the level already is.
    const double carry = in.kind == InstrumentKind::Future ? Universe::carryOf(in, dayOfWeekday(weekdayNumber(day))) : 1.0;
    return std::max(tick, roundTo(in.basePrice * carry * std::exp(level), tick));
}

double PastCloses::optionCloseOn(int index, int64_t day, double underlyingClose) const
{
    const Instrument& in = universe_.at(index);
    const double value = OptionPricer::modelValue(in, underlyingClose, double(in.expiryDays - day));
    FeedRandom r(FeedRandom::mix(seed_ ^ 0x6f7074636c6f7365ULL) ^ keyOf(universe_.at(index).symbol) ^ FeedRandom::mix(uint64_t(day)));
    // In the option's own tick: a futures option's is its root's.
    const double tick = tickOfDecimals(in.decimals);
    const double close = roundTo(value * (1.0 + 0.05 * r.normal()), tick);
    // Nor did it close under what exercise gave at the underlying's close.
    const double worth = std::max(0.0, in.isCall ? underlyingClose - in.strike : in.strike - underlyingClose);
    // The small 1e-9 keeps a rounding error from lifting the worth a whole tick. A call struck at
    // 50 with the underlying at 52.30 and a tick of 0.01 closes at 2.31 or more; one worth nothing
    // at exercise still closes at a tick.
    return std::max({tick, close, std::ceil(worth / tick - 1e-9) * tick + (worth > 0 ? tick : 0.0)});
}

} // namespace nyro
