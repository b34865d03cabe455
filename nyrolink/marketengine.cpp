#include "nyrolink/marketengine.h"

#include "nyrolink/lookuptables.h"
#include "nyrolink/pricetick.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int kOpenSecond = DayPath::kOpenSecond, kCloseSecond = DayPath::kCloseSecond;
constexpr int kPreSecond = DayPath::kPreSecond, kPostSecond = DayPath::kPostSecond;

int64_t overlap(int64_t a, int64_t b, int64_t lo, int64_t hi) { return std::max<int64_t>(0, std::min(b, hi) - std::max(a, lo)); }

// A trade of the session: from its first the quote's trade is the day's own,
// no longer the day before's closing print.
void printAt(QuoteState& s, int64_t atUs)
{
    s.tradeTimeUs = atUs;
    s.printedToday = true;
}

void setMessage(QuoteState& s, const char* text)
{
    std::strncpy(s.message, text, sizeof s.message - 1);
    s.message[sizeof s.message - 1] = 0;
}

// The price before the last change stays until the price moves again, so
// the change a client reads is the last move, however many trades or
// re-quotes at the same price came after it. A price worked out afresh
// from another (a regional's from its listing) may differ in the last bits
// only: that is the same price. True when the price moved.
bool movePrice(double& price, double& before, double to)
{
    if (std::fabs(to - price) < 1e-9)
        return false;
    before = price;
    price = to;
    return true;
}

// An index's values are counted by the millisecond of the day they come
// at, so its tick id never goes back, however many a run computed before
// a restart.
int64_t indexTickId(int64_t previous, int64_t atUs) { return std::max(previous + 1, atUs / 1000); }

// A regular trade: the first opens the session, every one counts in the
// day's high and low. Extended trades count in neither, as in the bars.
void takeRegular(QuoteState& s, double px)
{
    if (!s.opened) {
        s.opened = true;
        s.open = s.high = s.low = px;
        return;
    }
    s.high = std::max(s.high, px);
    s.low = std::min(s.low, px);
}

void appendMessage(QuoteState& s, char c)
{
    const size_t n = std::strlen(s.message);
    if (n + 1 < sizeof s.message) {
        s.message[n] = c;
        s.message[n + 1] = 0;
    }
}


} // namespace

MarketEngine::MarketEngine(uint64_t seed, const SessionClock& start, int minSymbols)
    // Strikes around the closes of the day before: closeOn needs only the seed, set by now.
    : seed_(seed),
      past_(seed, universe_),
      universe_(start.daysSinceEpoch(), minSymbols, strikeCentre()),
      clock_(start),
      options_(universe_, clock_),
      path_(seed, universe_, clock_),
      trades_(size_t(universe_.size()), [this](int index) { return isWatched(index); }),
      news_(seed, universe_, clock_),
      due_(size_t(universe_.size())),
      remaker_(remakerEngine())
{
    fitListing();
    setHistoryBytes(size_t(kDefaultHistoryMb) << 20);
    lastSecond_ = clock_.secondOfDay();
}

StreamRemaker::Engine MarketEngine::remakerEngine()
{
    return {universe_, clock_, states_, watchCount_, gridFrom_, trades_, remake_, untold_.telling(), drawAtUs_,
            [this](int index) { init(index); },
            [this](int index) { catchUp(index); },
            [this](int index, int64_t to, int64_t& updates) { return gridTo(index, to, updates); },
            [this](int index, int64_t t, int64_t& updates) { gridStep(index, t, updates); },
            [this](int index, int64_t after, int64_t until, int lot) { return owedOnGrid(index, after, until, lot); },
            [this](int index, int64_t t) { return grid_.before(symbolKey(index), t); },
            [this](int index) {
                if (listener_)
                    listener_->onRemakeEnded(index);
            },
            [this] { due_.markStale(); }};
}

Universe::StrikeCentre MarketEngine::strikeCentre() const
{
    // Needs only the seed, set before the universe is.
    return [this](const Instrument& u, int64_t day) { return past_.closeOn(u, day); };
}

void MarketEngine::fitListing()
{
    const size_t n = size_t(universe_.size());
    states_.resize(n);
    watchCount_.resize(n, 0);
    watchedAt_.resize(n, -1);
    gridFrom_.resize(n, -1);
    starts_.grow(n);
    untold_.grow(n);
    trades_.grow(n);
    due_.grow(n);
    keys_.reserve(n);
    for (size_t i = keys_.size(); i < n; ++i)
        keys_.push_back(PastCloses::drawKeyOf(universe_.at(int(i)))); // every update is keyed by it
}

uint64_t MarketEngine::symbolKey(int index) const { return keys_[size_t(index)]; }

double MarketEngine::optionValue(int index)
{
    return options_.valueOn(index, quoteUpToNow(universe_.at(index).underlying).last);
}

MarketEngine::OptionQuote MarketEngine::optionQuote(int index)
{
    return options_.quoteOn(index, quoteUpToNow(universe_.at(index).underlying).last);
}

const QuoteState& MarketEngine::quoteUpToNow(int index)
{
    // Streamed by an earlier run and not yet made again: made as it was
    // served, in turns; until then it stands where the making has it.
    if (remake_.dueOnLook(index) && watchCount_[size_t(index)] == 0 && remaker_.begin(index))
        remake_.enqueue(index);
    QuoteState& s = states_[size_t(index)];
    if (!s.ready)
        init(index);
    if (watchCount_[size_t(index)] == 0 && !remaking(index) && clock_.timeOfDayUs() - s.made.movedUs >= kSecondUs)
        catchUp(index);
    return s;
}

void MarketEngine::init(int index)
{
    const auto& in = universe_.at(index);
    QuoteState& s = states_[size_t(index)];
    // Its start of the day: drawn from the seed, its symbol and the date, as
    // every draw of the market is keyed, so no draw stands only to keep
    // another in its place.
    FeedRandom r(FeedRandom::mix(seed_ ^ 0x696e6974ULL) ^ symbolKey(index) ^
                 FeedRandom::mix(uint64_t(clock_.daysSinceEpoch())));
    s.ready = true;
    const double tick = tickSize(index);
    if (in.kind == InstrumentKind::Option) {
        // On the underlying's last trade, or its path's start before any.
        const QuoteState& u = quoteUpToNow(in.underlying);
        const OptionQuote q = options_.quoteOn(index, u.tickId > 0 ? u.last : u.path.start);
        const double v = q.value;
        // Yesterday's close, as yesterday's daily bar has it.
        s.close = closeOf(index, previousWeekday(clock_.daysSinceEpoch()));
        s.mid = v;
        s.bid = q.bid;
        s.ask = q.ask;
        // It opens at its first regular trade; until then the day has no open, high or low.
        s.last = s.close;
        s.open = s.high = s.low = 0;
        s.bidSize = r.range(1, 50) * 10;
        s.askSize = r.range(1, 50) * 10;
        // Keyed by the option, not its place: its daily bars carry it, and
        // a past bar is the same from every session date.
        s.openInterest = FeedRandom(FeedRandom::mix(seed_ ^ 0x6f70656e696eULL) ^ symbolKey(index)).range(0, 20000);
        planDay(index);
    } else if (in.kind == InstrumentKind::Regional) {
        // Its prices are plainly its stock's; its day (volume, trades, open,
        // high and low) is its own, from its own trades. Until its first
        // trade its quote is the day before's as it ended.
        followed_.erase(index);
        QuoteState& b = states_[size_t(in.underlying)];
        if (!b.ready)
            init(in.underlying);
        s.close = s.last = b.close;
        s.mid = b.path.start; // the stock's touch before it moves: its open's
        const Touch t = touchAround(s.mid, tick);
        s.bid = t.bid;
        s.ask = t.ask;
        s.bidSize = r.range(1, 10) * 100;
        s.askSize = r.range(1, 10) * 100;
    } else {
        // Funds are priced once a day and have no past of trades.
        const bool fund = in.kind == InstrumentKind::MutualFund || in.kind == InstrumentKind::MoneyMarket;
        s.close = fund ? in.basePrice : closeOf(index, previousWeekday(clock_.daysSinceEpoch()));
        const double gap = (in.kind == InstrumentKind::MutualFund || in.kind == InstrumentKind::MoneyMarket)
                               ? 0.0 : 0.004 * r.normal();
        double open = std::max(tick, roundTo(s.close * (1.0 + gap), tick));
        if (!fund && planDay(index))
            open = s.plan.open;
        // The touch and the path start at the open; until its first trade
        // the quote is the day before's as it ended: its close, no open,
        // high or low (a fund's price is the day's all day).
        s.mid = s.path.start = open;
        s.last = s.close;
        if (fund)
            s.open = s.high = s.low = open;
        if (in.kind != InstrumentKind::Index && in.kind != InstrumentKind::MutualFund &&
            in.kind != InstrumentKind::MoneyMarket) {
            const double half = std::max(tick, roundTo(open * 0.0003, tick));
            s.bid = std::max(0.0, open - half);
            s.ask = open + half;
            s.bidSize = r.range(1, 20) * 100;
            s.askSize = r.range(1, 20) * 100;
        }
        if (fund)
            s.prevDayVolume = int64_t(in.avgVolume * (0.6 + 0.8 * r.uniform()));
        else
        if (in.kind == InstrumentKind::Future || in.kind == InstrumentKind::Spread)
            s.openInterest = r.range(10000, 900000);
        s.settle = in.kind == InstrumentKind::Future ? s.close : 0.0;
    }
    s.prevBid = s.bid;
    s.prevAsk = s.ask;
    s.tradeMarket = s.bidMarket = s.askMarket = in.listedMarket;
    s.bidTimeUs = s.askTimeUs = clock_.timeOfDayUs();
    s.tradeTimeUs = int64_t(kCloseSecond) * kSecondUs - 1; // the day before's closing print
    // The session traded since the open, whenever it is first looked at.
    s.made.movedUs = std::min(clock_.timeOfDayUs(), int64_t(kOpenSecond) * kSecondUs);
    // The day's path starts at 04:00 from the open; the day is busier or
    // quieter than the average as the seed has it.
    FeedRandom day(FeedRandom::mix(seed_ ^ 0x64617973ULL) ^ symbolKey(index) ^
                   FeedRandom::mix(uint64_t(clock_.daysSinceEpoch())));
    s.path.dayVolume = in.avgVolume * std::exp(0.25 * day.normal() - 0.03125);
    if (s.plan.active) // the close prints the rest of the bar's volume
        s.path.dayVolume = 0.8 * double(s.plan.volume);
    path_.begin(index, s.path, s.plan, in.kind == InstrumentKind::Option ? s.mid : s.path.start);
    // Funds drew theirs; the others' is their previous daily bar's, made
    // when first served (a burst of watches does not wait for it).
    s.prevDayVolumeKnown = in.kind == InstrumentKind::MutualFund || in.kind == InstrumentKind::MoneyMarket;
}

bool MarketEngine::planDay(int index)
{
    const Instrument& in = universe_.at(index);
    QuoteState& s = states_[size_t(index)];
    DayPlan plan;
    if (in.kind == InstrumentKind::Regional || !clock_.tradingDay() || !dayPlan_ ||
        !dayPlan_(index, clock_.daysSinceEpoch(), plan) || !(plan.open > 0) || !(plan.low > 0) ||
        plan.low > std::min(plan.open, plan.close) || plan.high < std::max(plan.open, plan.close))
        return false;
    s.plan.active = true;
    s.plan.open = plan.open;
    s.plan.high = plan.high;
    s.plan.low = plan.low;
    s.plan.close = plan.close;
    s.plan.volume = plan.volume;
    // An option prints its high and its low when its underlying makes the
    // prices that give them, a spread when its legs make theirs.
    const bool option = in.kind == InstrumentKind::Option && in.underlying >= 0;
    const int leader = option ? in.underlying : in.kind == InstrumentKind::Spread ? in.nearLeg : -1;
    if (leader >= 0)
        quoteUpToNow(leader);
    if (leader >= 0 && states_[size_t(leader)].plan.active) {
        const DayPath::Plan& led = states_[size_t(leader)].plan;
        const bool put = option && !in.isCall;
        s.plan.highMinute = put ? led.lowMinute : led.highMinute;
        s.plan.lowMinute = put ? led.highMinute : led.lowMinute;
        return true;
    }
    FeedRandom minutes(FeedRandom::mix(seed_ ^ 0x706c616eULL) ^ symbolKey(index) ^
                       FeedRandom::mix(uint64_t(clock_.daysSinceEpoch())));
    s.plan.highMinute = kOpenSecond / 60 + minutes.range(2, 385);
    s.plan.lowMinute = kOpenSecond / 60 + minutes.range(2, 385);
    if (s.plan.lowMinute == s.plan.highMinute)
        s.plan.lowMinute += s.plan.highMinute > kOpenSecond / 60 + 200 ? -3 : 3;
    return true;
}

int64_t MarketEngine::previousDayVolume(int index)
{
    QuoteState& s = states_[size_t(index)];
    if (!s.ready)
        quoteUpToNow(index);
    if (!s.prevDayVolumeKnown) {
        s.prevDayVolumeKnown = true;
        const Instrument& in = universe_.at(index);
        if (in.kind == InstrumentKind::Regional && in.underlying >= 0)
            s.prevDayVolume = previousDayVolume(in.underlying); // plainly its stock's
        else if (previousDayVolume_)
            s.prevDayVolume = previousDayVolume_(index);
    }
    return s.prevDayVolume;
}

double MarketEngine::pathMidAt(int index, int64_t us)
{
    pathTo(index, us);
    return DayPath::midAt(states_[size_t(index)].path, us);
}

int64_t MarketEngine::pathVolumeAt(int index, int64_t us)
{
    pathTo(index, us);
    return int64_t(DayPath::volumeOf(states_[size_t(index)].path, us));
}

double MarketEngine::lastBefore(int index, int64_t us)
{
    // Made up to us as a streamed one stands there, whether anyone watches
    // it or not: an option quoted on it then is the same after a restart.
    const TickRecord t = tradeBefore(index, us);
    // From the open on, its opening price stands until it prints it: an
    // option quoted then is never under what exercise gives at the open.
    const QuoteState& s = states_[size_t(index)];
    const int64_t openUs = int64_t(kOpenSecond) * kSecondUs;
    if (us >= openUs && t.timeUs < openUs && s.plan.active && s.plan.open > 0)
        return s.plan.open;
    return t.last;
}

double MarketEngine::legsBefore(int index, int64_t us)
{
    const Instrument& in = universe_.at(index);
    const double tick = tickSize(index);
    return std::max(tick, roundTo(tradeBefore(in.nearLeg, us).last - tradeBefore(in.farLeg, us).last, tick));
}

double MarketEngine::stockMidAt(int index, int64_t us)
{
    // The stock's own day path, walked apart from the stock: drawn from the
    // seed, the stock and the minute alone, it is the mid the stock's touch
    // follows, however far the stock was made.
    const int base = universe_.at(index).underlying;
    QuoteState& b = states_[size_t(base)];
    if (!b.ready)
        init(base);
    const int minute = int(std::clamp<int64_t>(us / (60 * kSecondUs), kPreSecond / 60, kPostSecond / 60));
    auto [it, fresh] = followed_.try_emplace(index);
    DayPath::Path& p = it->second;
    if (fresh || p.minute > minute) {
        p = DayPath::Path();
        path_.begin(base, p, b.plan, b.path.start);
    }
    path_.moveTo(base, p, b.plan, us);
    return std::max(tickSize(base), path_.bridgeAt(base, symbolKey(base), p, b.plan, us));
}

MarketEngine::Touch MarketEngine::touchAround(double mid, double tick)
{
    const double half = std::max(tick, roundTo(mid * 0.0003, tick));
    const double bid = std::max(0.0, roundTo(mid - half, tick));
    return {bid, std::max(bid + tick, roundTo(mid + half, tick))};
}

double MarketEngine::stockTradePrice(int index, double px) const
{
    // In the regular session within the stock's day, as the stock's own trades are.
    const DayPath::Plan& plan = states_[size_t(universe_.at(index).underlying)].plan;
    if (plan.active && clock_.marketOpen() && plan.low > 0 && plan.high >= plan.low)
        return std::clamp(px, plan.low, plan.high);
    return px;
}

TickRecord MarketEngine::tradeBefore(int index, int64_t us)
{
    TickRecord t = tradeMadeBefore(index, us);
    // The closing print is dated at the close but made at its first update
    // after it: from the close on it stands however far it was made, else
    // what is quoted on it just after the close would depend on that.
    const QuoteState& b = states_[size_t(index)];
    const int64_t closeUs = int64_t(kCloseSecond) * kSecondUs;
    if (us >= closeUs && t.timeUs < closeUs && b.plan.active && b.plan.close > 0) {
        t.timeUs = closeUs - 1;
        t.last = b.plan.close;
    }
    return t;
}

TickRecord MarketEngine::tradeMadeBefore(int index, int64_t us)
{
    const QuoteState& b = quoteUpToNow(index);
    // One on its grid may stand short of us (nobody watches it, or its
    // turn in a burst comes later): its points before us are made first,
    // as a restart has them; so is an underlying made again in step with
    // its options, for an option's minutes before it joined (StreamRemaker::groupTo).
    const bool stepped = remakeAwaited(index) < 0 || index == remaker_.stepped();
    if (gridFrom_[size_t(index)] >= 0 && stepped && b.made.gridAt < us - 1) {
        constexpr int64_t kAll = std::numeric_limits<int64_t>::max();
        int64_t all = kAll;
        gridTo(index, us - 1, all);
        if (index == remaker_.stepped())
            remaker_.countSteps(kAll - all);
    }
    // Its newest trade, when before us, is the one: kept or given up to the bound.
    if (b.printedToday && b.tradeTimeUs < us)
        return {b.tradeTimeUs, b.last, b.lastSize, b.volume, b.bid, b.ask, b.tickId, 'C', b.tradeMarket, 1};
    const TickHistory& h = trades_.of(index);
    size_t lo = 0, hi = h.size(); // the first kept at or after us
    while (lo < hi) {
        const size_t m = lo + (hi - lo) / 2;
        if (h[m].timeUs < us)
            lo = m + 1;
        else
            hi = m;
    }
    if (lo > 0)
        return h[lo - 1];
    if (b.trades > 0 && h.empty()) // its trades gave way: the last there is
        return {b.tradeTimeUs, b.last, b.lastSize, b.volume, b.bid, b.ask, b.tickId, 'C', b.tradeMarket, 1};
    const double tick = tickSize(index);
    return {0, b.path.start, 0, 0, std::max(0.0, b.path.start - tick), b.path.start + tick, 0, 'C', 0, 1};
}

void MarketEngine::walkMid(int index, double tick)
{
    QuoteState& s = states_[size_t(index)];
    const int64_t now = clock_.timeOfDayUs();
    pathTo(index, now);
    // Updates on one bridge point share its mid: made once.
    const int64_t node = int64_t(s.path.minute) * (DayPath::kBridgeNodes + 1) + DayPath::bridgePos(s.path, now);
    if (node != s.path.bridgeNode) {
        s.path.bridgeNode = node;
        s.path.bridgeMid = std::max(tick, path_.bridgeAt(index, symbolKey(index), s.path, s.plan, now));
    }
    s.mid = s.path.bridgeMid;
}

FeedRandom MarketEngine::updateRandom(int index, int64_t us)
{
    QuoteState& s = states_[size_t(index)];
    if (s.made.lastUpdateUs == us) {
        ++s.made.sameTimeUpdates;
    } else {
        s.made.lastUpdateUs = us;
        s.made.sameTimeUpdates = 0;
    }
    return FeedRandom(FeedRandom::mix(seed_ ^ 0x7570647465ULL) ^ symbolKey(index) ^
                      FeedRandom::mix(uint64_t(clock_.daysSinceEpoch()) * uint64_t(86400 * kSecondUs) + uint64_t(us)) ^
                      FeedRandom::mix(0x5eedULL + s.made.sameTimeUpdates));
}

void MarketEngine::printPlanned(int index, double px, int64_t size, int64_t at)
{
    printTrade(index, {px, size, at, universe_.at(index).listedMarket, 1, "C", true});
    states_[size_t(index)].made.movedPrint = false; // nothing later grows into it
}

void MarketEngine::closeDay(int index)
{
    QuoteState& s = states_[size_t(index)];
    if (!s.plan.active || s.plan.closePrinted)
        return;
    s.plan.closePrinted = true;
    const Instrument& in = universe_.at(index);
    const bool index_ = in.kind == InstrumentKind::Index;
    const int64_t lot = index_ ? 0 : in.kind == InstrumentKind::Equity ? 100 : 1;
    const int64_t closeUs = int64_t(kCloseSecond) * kSecondUs;
    // Whatever of the plan no trade printed yet, then the closing print.
    if (!s.opened)
        printPlanned(index, s.plan.open, lot, closeUs - 1);
    if (!s.plan.highPrinted)
        printPlanned(index, s.plan.high, lot, closeUs - 1);
    if (!s.plan.lowPrinted)
        printPlanned(index, s.plan.low, lot, closeUs - 1);
    s.plan.highPrinted = s.plan.lowPrinted = true;
    printPlanned(index, s.plan.close, index_ ? 0 : std::max<int64_t>(1, s.plan.volume - s.plan.regularVolume), closeUs - 1);
    // After the close the path's volume owes what it adds from here.
    pathTo(index, closeUs);
    s.plan.volumeShift = s.volume - int64_t(DayPath::volumeOf(s.path, closeUs));
}

int64_t MarketEngine::owedShares(int index, int lot, FeedRandom& r)
{
    const QuoteState& s = states_[size_t(index)];
    pathTo(index, clock_.timeOfDayUs());
    const int64_t owed = DayPath::owedAt(s.path, s.plan, s.volume, clock_.timeOfDayUs(), lot);
    if (owed < lot || !r.chance(0.55))
        return 0;
    return owed / lot * lot;
}

void MarketEngine::setPaces(const std::vector<std::pair<int64_t, int>>& paces)
{
    grid_.setPaces(paces);
    due_.markStale(); // every next point may move
}

int64_t MarketEngine::owedOnGrid(int index, int64_t after, int64_t until, int lot)
{
    // On a copy of its path: the instrument's own moves only with its updates.
    QuoteState p = states_[size_t(index)];
    constexpr int64_t kMinuteUs = 60 * kSecondUs;
    const int64_t openUs = int64_t(kOpenSecond) * kSecondUs, closeUs = int64_t(kCloseSecond) * kSecondUs;
    const double want = double(p.volume - p.plan.volumeShift + lot);
    const bool closing = p.plan.active && !p.plan.closePrinted; // the first update from the close on closes the session
    for (int64_t t = grid_.after(symbolKey(index), after); t <= until;) {
        if (closing && t >= closeUs)
            return t;
        path_.moveTo(index, p.path, p.plan, t);
        if (DayPath::owedAt(p.path, p.plan, p.volume, t, lot) >= lot)
            return t;
        if (p.path.minute >= kPostSecond / 60)
            break; // the day's path has ended
        if (p.plan.active && t >= openUs && t < closeUs && p.plan.volume - 3 * int64_t(lot) - p.plan.regularVolume < lot) {
            t = grid_.after(symbolKey(index), closeUs - 1); // what is left is the close's
            continue;
        }
        // Within a minute the path's volume grows evenly: where it gets
        // there, or the next minute.
        const int64_t start = int64_t(p.path.minute) * kMinuteUs;
        int64_t next = start + kMinuteUs;
        if (p.path.nextVolume >= want && p.path.nextVolume > p.path.volume)
            next = start + int64_t(std::ceil((want - p.path.volume) / (p.path.nextVolume - p.path.volume) * double(kMinuteUs)));
        if (closing && t < closeUs)
            next = std::min(next, closeUs);
        t = grid_.after(symbolKey(index), std::max(t, next - 1));
    }
    return -1;
}

void MarketEngine::resumeSession(int64_t fromUs, std::vector<std::pair<int64_t, int>> paces, int cadence,
                                 const std::vector<std::pair<std::string, int64_t>>* gridStarts)
{
    if (paces.empty())
        paces.emplace_back(0, cadence);
    setPaces(paces);
    remake_.begin(fromUs, states_.size(), !gridStarts);
    gridFrom_.assign(states_.size(), -1);
    if (!gridStarts) {
        // A note that kept no starts: everything streamed from where the runs began.
        gridFrom_.assign(states_.size(), fromUs);
        starts_.keepAll(fromUs);
        return;
    }
    for (const auto& [symbol, us] : *gridStarts) {
        const int index = universe_.find(symbol);
        if (index < 0 || us < 0 || us > int64_t(kPostSecond) * kSecondUs)
            continue; // a symbol this run does not list
        gridFrom_[size_t(index)] = us;
        remake_.markDue(index);
        starts_.keep(index, us);
    }
}

bool MarketEngine::gridTo(int index, int64_t to, int64_t& updates)
{
    // The updates that printed a trade, each with the one before it that
    // set the touch; an index prints at every point. Cut anywhere, the
    // instrument ends as if made in one go there.
    QuoteState& s = states_[size_t(index)];
    const InstrumentKind kind = universe_.at(index).kind;
    const int64_t now = clock_.timeOfDayUs();
    const int64_t drawAt = std::exchange(drawAtUs_, -1); // its own times, inside a manual step too
    const auto at = [&](int64_t t) { gridStep(index, t, updates); };
    bool done = false;
    if (kind == InstrumentKind::Index) {
        while (updates > 0) {
            const int64_t g = grid_.after(symbolKey(index), s.made.gridAt);
            if (g > to) {
                done = true;
                break;
            }
            at(g);
        }
    } else if (kind == InstrumentKind::Equity || kind == InstrumentKind::Future || kind == InstrumentKind::Spread ||
               kind == InstrumentKind::Option || kind == InstrumentKind::Regional) {
        const int lot = kind == InstrumentKind::Equity || kind == InstrumentKind::Regional ? 100 : 1;
        while (updates > 0) {
            const int64_t due = owedOnGrid(index, s.made.gridAt, to, lot);
            const int64_t before = grid_.before(symbolKey(index), due < 0 ? to + 1 : due);
            if (before > s.made.gridAt)
                at(before); // prints nothing: the path owed no lot there
            if (due < 0) {
                done = true;
                break;
            }
            at(due);
        }
    } else {
        done = true; // priced once a day
    }
    if (done)
        s.made.gridAt = std::max(s.made.gridAt, to);
    clock_.setTimeOfDayUs(now);
    drawAtUs_ = drawAt;
    return done;
}

void MarketEngine::gridStep(int index, int64_t t, int64_t& updates)
{
    clock_.setTimeOfDayUs(t);
    advance(index);
    states_[size_t(index)].made.gridAt = t;
    --updates;
    if (untold_.untold(index))
        tellUpdate(index); // with the touch it printed at
}

void MarketEngine::catchUp(int index)
{
    const Instrument& in = universe_.at(index);
    QuoteState& s = states_[size_t(index)];
    const int64_t now = clock_.timeOfDayUs();
    const int64_t to = now - now % kSecondUs;
    const int64_t from = s.made.movedUs;
    s.made.movedUs = to;
    if (in.kind == InstrumentKind::MutualFund || in.kind == InstrumentKind::MoneyMarket || to <= from ||
        !clock_.tradingDay())
        return; // funds are priced once a day
    if (gridFrom_[size_t(index)] >= 0) {
        // Once streamed, it keeps to its grid, watched or not.
        int64_t all = std::numeric_limits<int64_t>::max();
        if (to > s.made.gridAt)
            gridTo(index, to, all);
        return;
    }
    // Minute by minute: a session first looked at after hours (a feed
    // started after the close) reads as it traded, a print a minute with
    // the basis of its time, not as one print of the whole day. Only whole
    // minutes: a print served is never grown by a later look, and is the
    // print a restart makes of that minute.
    constexpr int64_t kMinuteUs = 60 * kSecondUs;
    const int64_t minuteTo = to - to % kMinuteUs;
    s.made.movedUs = std::max(from, minuteTo);
    for (int64_t a = from; a < minuteTo;) {
        const int64_t b = std::min(minuteTo, (a / kMinuteUs + 1) * kMinuteUs);
        printInterval(index, a, b);
        a = b;
    }
}

void MarketEngine::printInterval(int index, int64_t from, int64_t to)
{
    const Instrument& in = universe_.at(index);
    QuoteState& s = states_[size_t(index)];
    const int a = int(from / kSecondUs), b = int(to / kSecondUs);
    const double regular = double(overlap(a, b, kOpenSecond, kCloseSecond));
    const double extended = double(overlap(a, b, kPreSecond, kOpenSecond) + overlap(a, b, kCloseSecond, kPostSecond));
    if (regular + extended <= 0)
        return;
    // Drawn from the seed, the instrument, the date and the second reached
    // (the same minute falls otherwise on another day), not from its
    // streamed updates' own sequence, which stays as it was.
    FeedRandom r(FeedRandom::mix(seed_ ^ 0x71756965ULL) ^ symbolKey(index) ^
                 FeedRandom::mix(uint64_t(clock_.daysSinceEpoch()) * uint64_t(86400 * kSecondUs) + uint64_t(to) +
                                 0x9e3779b97f4a7c15ULL));
    const double tick = tickSize(index);
    const bool spread = in.kind == InstrumentKind::Spread && in.nearLeg >= 0;
    double px = 0;
    int64_t shares = 0;
    switch (in.kind) {
    case InstrumentKind::Index:
        s.mid = pathMidAt(index, to);
        px = std::max(tick, roundTo(s.mid, tick));
        shares = -1; // a value, not a trade: no volume
        break;
    case InstrumentKind::Regional: {
        // At its stock's touch, in its own volume.
        s.mid = stockMidAt(index, to);
        const Touch t = touchAround(s.mid, tick);
        movePrice(s.bid, s.prevBid, t.bid);
        movePrice(s.ask, s.prevAsk, t.ask);
        s.bidTimeUs = s.askTimeUs = to;
        px = stockTradePrice(index, r.chance(0.5) ? t.bid : t.ask);
        shares = std::max<int64_t>(0, pathVolumeAt(index, to) - s.volume) / 100 * 100;
        break;
    }
    case InstrumentKind::Option: {
        const OptionQuote q = options_.quoteOn(index, lastBefore(in.underlying, to));
        s.mid = q.value;
        movePrice(s.bid, s.prevBid, q.bid);
        movePrice(s.ask, s.prevAsk, q.ask);
        s.bidTimeUs = s.askTimeUs = to;
        px = std::max(tick, r.chance(0.5) ? s.bid : s.ask);
        pathTo(index, to);
        shares = std::max<int64_t>(0, DayPath::owedAt(s.path, s.plan, s.volume, to, 1, to - 1));
        break;
    }
    default: {
        s.mid = spread ? legsBefore(index, to) : pathMidAt(index, to);
        const Touch t = touchAround(s.mid, tick);
        s.bidTick = t.bid > s.bid ? 173 : t.bid < s.bid ? 175 : 183;
        movePrice(s.bid, s.prevBid, t.bid);
        movePrice(s.ask, s.prevAsk, t.ask);
        s.bidTimeUs = s.askTimeUs = to;
        s.bidMarket = s.askMarket = in.listedMarket;
        const int lot = in.kind == InstrumentKind::Equity ? 100 : 1;
        px = spread ? s.mid : std::max(tick, r.chance(0.5) ? s.bid : s.ask);
        pathTo(index, to);
        shares = std::max<int64_t>(0, DayPath::owedAt(s.path, s.plan, s.volume, to, lot, to - 1)) / lot * lot;
        break;
    }
    }
    setMessage(s, "ba");
    if (s.plan.active && regular > 0 && to >= int64_t(kCloseSecond) * kSecondUs) {
        closeDay(index); // the minute that ends at the close closes the session
        return;
    }
    if (shares == 0 || px <= 0)
        return; // quoted, not traded
    bool planned = false; // a print the plan sets grows no later one into it
    if (s.plan.active && regular > 0) {
        const double was = px;
        const bool open = !s.opened, high = s.plan.highPrinted, low = s.plan.lowPrinted;
        px = DayPath::keepToPlan(s.plan, s.opened, px, to - 1);
        planned = open || high != s.plan.highPrinted || low != s.plan.lowPrinted || px != was;
    }
    // A regular print is the minute's last trade, within it: a bar ends at
    // its minute's end, and a trade at that end is the next bar's;
    const bool regularPrint = regular > 0;
    // and one of the minute that ends at the open or at 20:00 its last
    // extended one: the session trades nothing at 20:00 itself.
    const int64_t openUs = int64_t(kOpenSecond) * kSecondUs;
    const int64_t at = regularPrint ? std::min(to, int64_t(kCloseSecond) * kSecondUs) - 1
                                    : (from < openUs && to >= openUs ? openUs - 1
                                                                     : std::min(to, int64_t(kPostSecond) * kSecondUs - 1));
    // One print for the interval (a minute at most), so the session's
    // trades add up to its volume; a print once made is never changed.
    const int market = in.kind == InstrumentKind::Regional ? in.listedMarket : tradeMarketFor(index, r);
    printTrade(index, {px, std::max<int64_t>(0, shares) /* an index's value carries none */, at, market, 1,
                       regularPrint ? "C" : "E", regularPrint});
    s.made.movedPrint = !planned;
}

int MarketEngine::tradeMarketFor(int index, FeedRandom& r) const
{
    const auto& in = universe_.at(index);
    if (in.kind == InstrumentKind::Equity && !in.regionals.empty() && r.chance(0.25))
        return universe_.at(in.regionals[size_t(r.range(0, int(in.regionals.size()) - 1))]).listedMarket;
    if (in.kind == InstrumentKind::Option)
        return r.chance(0.5) ? market::CBOE : (r.chance(0.5) ? market::ISE : market::OPRA);
    return in.listedMarket;
}

void MarketEngine::printTrade(int index, const Print& p)
{
    if (untold_.untold(index))
        tellUpdate(index); // the print before this one first, under its own id
    QuoteState& s = states_[size_t(index)];
    s.tick = p.px > s.last ? 173 : p.px < s.last ? 175 : 183;
    s.last = p.px;
    s.lastSize = int(std::min<int64_t>(p.size, std::numeric_limits<int>::max()));
    s.volume += p.size;
    if (p.regular)
        s.plan.regularVolume += p.size;
    s.turnover += p.px * double(p.size);
    if (p.size > 0)
        ++s.trades;
    printAt(s, p.at);
    s.tradeMarket = p.market;
    s.conditions = p.conditions;
    setMessage(s, p.message);
    if (p.regular)
        takeRegular(s, p.px);
    s.tickId = universe_.at(index).kind == InstrumentKind::Index ? indexTickId(s.tickId, p.at) : s.tickId + 1;
    recordTrade(index);
    // An index's value is no trade: a burst of them may be told as its last.
    if (untold_.isTelling() && universe_.at(index).kind != InstrumentKind::Index && isWatched(index) && !remaking(index))
        untold_.printed(index);
}

void MarketEngine::recordTrade(int index)
{
    const QuoteState& s = states_[size_t(index)];
    const char basis = s.message[0] == 'E' || s.message[0] == 'O' || s.message[0] == 'S' ? s.message[0] : 'C';
    trades_.record(index, {s.tradeTimeUs, s.last, s.lastSize, s.volume, s.bid, s.ask, s.tickId, basis, s.tradeMarket,
                           s.conditions});
}

bool MarketEngine::advance(int index)
{
    quoteUpToNow(index);
    const auto& in = universe_.at(index);
    QuoteState& s = states_[size_t(index)];
    const int64_t now = clock_.timeOfDayUs();
    FeedRandom r = updateRandom(index, drawAtUs_ >= 0 ? drawAtUs_ : now);
    const double tick = tickSize(index);
    // Nothing trades or quotes from 20:00 to 04:00, nor on a day the
    // exchange is shut: a session held at its end stays as it closed.
    if (!clock_.tradingDay() || clock_.secondOfDay() < kPreSecond || clock_.secondOfDay() >= kPostSecond)
        return false;
    s.message[0] = 0;
    s.made.movedPrint = false;
    if (s.plan.active && !s.plan.closePrinted && clock_.secondOfDay() >= kCloseSecond) {
        closeDay(index);
        return true; // the closing print is an update of its own: no later trade hides it
    }

    switch (in.kind) {
    case InstrumentKind::MutualFund:
    case InstrumentKind::MoneyMarket:
        return false; // priced once a day
    case InstrumentKind::Index: {
        walkMid(index, tick);
        double next = std::max(tick, roundTo(s.mid, tick));
        if (clock_.marketOpen())
            next = DayPath::keepToPlan(s.plan, s.opened, next, now);
        // A value, not a trade: its ticks and bars carry no volume.
        printTrade(index, {next, 0, now, in.listedMarket, 1, clock_.marketOpen() ? "C" : "E", clock_.marketOpen()});
        return true;
    }
    case InstrumentKind::Option: {
        // Quoted on its underlying's last trade before now, not on whatever
        // it printed since: the same however either was looked at.
        const OptionQuote q = options_.quoteOn(index, lastBefore(in.underlying, now));
        if (movePrice(s.bid, s.prevBid, q.bid)) {
            s.bidTimeUs = now;
            appendMessage(s, 'b');
        }
        if (movePrice(s.ask, s.prevAsk, q.ask)) {
            s.askTimeUs = now;
            appendMessage(s, 'a');
        }
        if (const int64_t owed = owedShares(index, 1, r); owed > 0) {
            double px = r.chance(0.5) ? s.bid : s.ask;
            if (px > 0) {
                if (clock_.marketOpen())
                    px = DayPath::keepToPlan(s.plan, s.opened, px, now);
                char buf[8] = {clock_.marketOpen() ? 'C' : 'E', 0};
                std::strcat(buf, s.message);
                printTrade(index, {px, owed, now, tradeMarketFor(index, r), 1, buf, clock_.marketOpen()});
            }
        }
        if (!s.message[0])
            setMessage(s, "ba"); // re-quoted at the same prices
        return true;
    }
    case InstrumentKind::Regional: {
        // On its stock's touch now as the stock's day path has it, not on
        // the stock's trades: the same however either was looked at, and
        // whatever of them the history bound kept.
        s.mid = stockMidAt(index, now);
        const Touch t = touchAround(s.mid, tick);
        const int k = r.range(0, 2);
        // Whole ticks, so a price made again is the same to the last bit.
        movePrice(s.bid, s.prevBid, std::max(0.0, roundTo(t.bid - k * tick, tick)));
        movePrice(s.ask, s.prevAsk, roundTo(t.ask + r.range(0, 2) * tick, tick));
        s.bidSize = r.range(1, 10) * 100;
        s.askSize = r.range(1, 10) * 100;
        s.bidTimeUs = s.askTimeUs = now;
        setMessage(s, "ba");
        if (const int64_t owed = owedShares(index, 100, r); owed > 0) {
            const double px = stockTradePrice(index, r.chance(0.5) ? t.bid : t.ask);
            printTrade(index, {px, owed, now, in.listedMarket, 1, clock_.marketOpen() ? "Cba" : "Eba",
                               clock_.marketOpen()});
        }
        return true;
    }
    default:
        break;
    }

    // Equities, futures and spreads: the mid walks the day's path; trades
    // print at the touch what the path's volume owes, so neither the rate
    // nor how many instruments are watched changes how much trades.
    const bool spread = in.kind == InstrumentKind::Spread && in.nearLeg >= 0;
    if (spread)
        s.mid = legsBefore(index, now); // it trades at its legs' difference
    else
        walkMid(index, tick);
    const int lot = in.kind == InstrumentKind::Equity ? 100 : 1;
    if (const int64_t owed = owedShares(index, lot, r); owed > 0) {
        const bool buy = r.chance(0.5);
        double px = buy ? s.ask : s.bid;
        // A trade that crosses the walked mid moves the touch first.
        if (std::fabs(px - s.mid) > 2 * tick || spread)
            px = roundTo(s.mid, tick);
        px = std::max(tick, px);
        if (clock_.marketOpen())
            px = DayPath::keepToPlan(s.plan, s.opened, px, now);
        const bool odd = lot > 1 && r.chance(0.05);
        const int64_t size = odd ? r.range(1, 99) : owed;
        const int market = tradeMarketFor(index, r);
        int conditions = odd ? 14 : (r.chance(0.05) ? r.range(2, 13) : 1);
        if (r.chance(0.03)) { // up to four condition codes, lowest byte first
            const int extra = r.range(1, 3);
            for (int i = 1; i <= extra; ++i)
                conditions |= r.range(2, 13) << (8 * i);
        }
        // Outside 09:30-16:00 trades are extended; a future's first trade
        // after the close is its settle.
        const char* basis = "C";
        if (in.kind == InstrumentKind::Future && !s.settled && clock_.secondOfDay() >= kCloseSecond) {
            basis = "S";
            s.settled = true;
            s.settle = px;
            conditions = 20;
        } else if (!clock_.marketOpen()) {
            basis = "E";
        } else if (r.chance(0.01)) {
            basis = "O";
        }
        const bool opened = s.opened;
        const double high = s.high, low = s.low;
        printTrade(index, {px, size, now, market, conditions, basis, clock_.marketOpen()});
        if (clock_.marketOpen()) {
            if (opened && s.high > high)
                appendMessage(s, 'h');
            if (opened && s.low < low)
                appendMessage(s, 'l');
        }
    }
    const auto [bid, ask] = touchAround(s.mid, tick);
    if (bid != s.bid || r.chance(0.2)) {
        s.bidTick = bid > s.bid ? 173 : bid < s.bid ? 175 : 183;
        movePrice(s.bid, s.prevBid, bid);
        s.bidSize = r.range(1, 30) * (in.kind == InstrumentKind::Equity ? 100 : 1);
        s.bidTimeUs = now;
        s.bidMarket = tradeMarketFor(index, r);
        appendMessage(s, 'b');
    }
    if (ask != s.ask || r.chance(0.2)) {
        movePrice(s.ask, s.prevAsk, ask);
        s.askSize = r.range(1, 30) * (in.kind == InstrumentKind::Equity ? 100 : 1);
        s.askTimeUs = now;
        s.askMarket = tradeMarketFor(index, r);
        appendMessage(s, 'a');
    }
    if (!s.message[0]) {
        // The prices held: what an update tells is then a size at the touch.
        s.bidSize = r.range(1, 30) * (in.kind == InstrumentKind::Equity ? 100 : 1);
        s.bidTimeUs = now;
        setMessage(s, "b");
    }
    return true;
}

void MarketEngine::joinGrid(int index)
{
    QuoteState& s = states_[size_t(index)];
    if (!s.ready) {
        init(index);
        catchUp(index); // a print a minute up to the whole second
    }
    // One looked at before joins where that left it: its grid makes the rest.
    // What it is quoted on keeps to its grid too, so its trades and so
    // this one's quotes come back the same after a restart.
    const Instrument& in = universe_.at(index);
    if (in.kind == InstrumentKind::Option && in.underlying >= 0 && gridFrom_[size_t(in.underlying)] < 0)
        joinGrid(in.underlying);
    for (const int leg : {in.nearLeg, in.farLeg})
        if (leg >= 0 && gridFrom_[size_t(leg)] < 0)
            joinGrid(leg);
    gridFrom_[size_t(index)] = s.made.movedUs;
    s.made.gridAt = s.made.movedUs;
    starts_.tell(index, s.made.movedUs);
    // Its prints a minute stop at the minute: the grid makes the rest of
    // it up to the clock's second now, as a restart makes it, unannounced.
    const int64_t now = clock_.timeOfDayUs();
    if (const int64_t to = now - now % kSecondUs; to > s.made.gridAt) {
        int64_t all = std::numeric_limits<int64_t>::max();
        gridTo(index, to, all);
        s.made.movedUs = std::max(s.made.movedUs, to);
    }
}

std::vector<std::pair<std::string, int64_t>> MarketEngine::takeGridStarts()
{
    const std::vector<std::pair<int, int64_t>> fresh = starts_.take();
    std::vector<std::pair<std::string, int64_t>> out;
    out.reserve(fresh.size());
    for (const auto& [index, us] : fresh)
        out.emplace_back(universe_.at(index).symbol, us);
    return out;
}

int MarketEngine::streamTo(int64_t nowUs)
{
    if (grid_.empty())
        return 0;
    // Points more than this behind (a machine that slept, a clock many
    // times the machine's) are made in one go, only those that print, each
    // trade told: the quotes between them are passed over.
    constexpr int64_t kMaxBurstUs = kSecondUs;
    if (due_.takeStale(size_t(watchedCount()))) {
        for (const int index : watchedInOrder())
            restGrid(index);
        due_.lookAtAll(watched_);
    }
    const PrintsTold told(*this);
    // Newly watched ones join their grids in bounded turns: a list of tens
    // of thousands opened at once goes on over the next ticks, and the
    // clock's time lines and the other clients' requests between them.
    const std::vector<int> look = due_.takeLook();
    QElapsedTimer lookTurn;
    lookTurn.start();
    for (size_t k = 0; k < look.size(); ++k) {
        const int index = look[k];
        if (k >= kLooksSure && lookTurn.elapsed() >= kLookTurnMs) {
            for (; k < look.size(); ++k)
                if (due_.waitsForLook(look[k]))
                    due_.lookAgain(look[k]);
            break;
        }
        if (!due_.waitsForLook(index))
            continue;
        if (!isWatched(index)) {
            due_.dropLook(index);
        } else if (remakeAwaited(index) >= 0) {
            due_.lookAgain(index);
        } else {
            if (gridFrom_[size_t(index)] < 0)
                joinGrid(index);
            due_.queue(index, grid_.after(symbolKey(index), states_[size_t(index)].made.gridAt));
        }
    }
    // Only the points due now are made, in time order: the rest stand where they are.
    int reported = 0;
    for (DueQueue::Point p; due_.popDue(nowUs, p);) {
        const int index = p.index;
        QuoteState& s = states_[size_t(index)];
        if (p.stood != DueQueue::kNotQueued)
            s.made.gridAt = std::max(s.made.gridAt, p.stood);
        if (remakeAwaited(index) >= 0) {
            due_.lookNext(index);
            continue;
        }
        if (p.at > s.made.gridAt && nowUs - p.at <= kMaxBurstUs) {
            clock_.setTimeOfDayUs(p.at);
            const bool moved = advance(index);
            s.made.gridAt = p.at;
            if (moved) {
                ++reported;
                tellUpdate(index);
            }
        } else if (p.at > s.made.gridAt) {
            const int64_t tickId = s.tickId, bidAt = s.bidTimeUs, askAt = s.askTimeUs;
            int64_t all = std::numeric_limits<int64_t>::max();
            gridTo(index, nowUs - kMaxBurstUs, all);
            // Once more, where it stands: the touch when it moved after its
            // last trade, an index's value when it moved.
            const bool value = universe_.at(index).kind == InstrumentKind::Index && s.tickId != tickId;
            if (value || ((s.bidTimeUs != bidAt || s.askTimeUs != askAt) &&
                          std::max(s.bidTimeUs, s.askTimeUs) > s.tradeTimeUs))
                tellUpdate(index);
        } // else made meanwhile, as what another is quoted on
        if (isWatched(index))
            due_.queue(index, grid_.after(symbolKey(index), s.made.gridAt));
    }
    due_.streamedTo(nowUs);
    clock_.setTimeOfDayUs(std::max(nowUs, clock_.timeOfDayUs()));
    return reported;
}

MarketEngine::PrintsTold::PrintsTold(MarketEngine& e) : engine_(e), telling_(e.untold_.telling(), true) {}

MarketEngine::PrintsTold::~PrintsTold()
{
    // Those printed last, as what another is quoted on, and not told since.
    engine_.untold_.tellRest([this](int index) { engine_.tellUpdate(index); });
}

void MarketEngine::tellUpdate(int index)
{
    untold_.told(index);
    if (listener_)
        listener_->onUpdate(index);
}

void MarketEngine::restGrid(int index)
{
    const int64_t stood = due_.rest(index);
    if (stood != DueQueue::kNotQueued)
        states_[size_t(index)].made.gridAt = std::max(states_[size_t(index)].made.gridAt, stood);
}

void MarketEngine::watch(int index)
{
    if (index < 0 || index >= universe_.size())
        return;
    // Made again in turns between the clients' requests: it streams once made.
    if (watchCount_[size_t(index)] == 0 && remake_.dueOnWatch(index) && remaker_.begin(index))
        remake_.enqueue(index);
    // Its updates go on from where the clock has it. One never looked at is
    // made where it first moves, unless the session has run on since the open.
    const QuoteState& s = states_[size_t(index)];
    if (watchCount_[size_t(index)] == 0 && remakeAwaited(index) < 0 &&
        (s.ready || clock_.timeOfDayUs() - std::min(clock_.timeOfDayUs(), int64_t(kOpenSecond) * kSecondUs) >= kSecondUs))
        quoteUpToNow(index);
    if (watchCount_[size_t(index)]++ == 0) {
        watchedAt_[size_t(index)] = int(watched_.size());
        watched_.push_back(index);
        due_.watch(index);
    }
}

void MarketEngine::unwatch(int index)
{
    if (index < 0 || index >= universe_.size() || watchCount_[size_t(index)] == 0)
        return;
    if (--watchCount_[size_t(index)] == 0) {
        restGrid(index);
        const int64_t now = clock_.timeOfDayUs();
        if (remaking(index)) {
            remaker_.giveUp(index);
        } else {
            states_[size_t(index)].made.movedUs = now - now % kSecondUs; // from here the clock moves it
        }
        trades_.listUnwatched(index);
        watchedAt_[size_t(index)] = -1;
        if (++staleWatched_ > watched_.size() / 2)
            watchedInOrder();
    }
}

const std::vector<int>& MarketEngine::watchedInOrder()
{
    if (staleWatched_ == 0)
        return watched_;
    size_t kept = 0, cursor = 0;
    for (size_t place = 0; place < watched_.size(); ++place) {
        if (place == cursor_)
            cursor = kept; // the round goes on where it stood
        if (!liveWatchedAt(place))
            continue;
        watchedAt_[size_t(watched_[place])] = int(kept);
        watched_[kept++] = watched_[place];
    }
    cursor_ = cursor_ >= watched_.size() ? kept : cursor;
    watched_.resize(kept);
    staleWatched_ = 0;
    return watched_;
}

int MarketEngine::runUpdates(int n)
{
    const PrintsTold told(*this);
    int reported = 0;
    for (int k = 0; k < n && watchedCount() > 0; ++k) {
        if (cursor_ >= watched_.size())
            cursor_ = 0;
        if (!liveWatchedAt(cursor_++)) {
            --k; // no update: stale entries are at most half of them
            continue;
        }
        const int index = watched_[cursor_ - 1];
        if (remakeAwaited(index) >= 0)
            continue;
        if (!starts_.told(index) && gridFrom_[size_t(index)] < 0) {
            // Streamed off any grid, as fast as clients read: a restart
            // makes it again from here at the pace noted for that.
            const int64_t now = clock_.timeOfDayUs();
            starts_.tell(index, now - now % kSecondUs);
        }
        if (gridFrom_[size_t(index)] >= 0) // its grid goes on from here, not back
            states_[size_t(index)].made.gridAt = std::max(states_[size_t(index)].made.gridAt, clock_.timeOfDayUs());
        if (advance(index)) {
            ++reported;
            tellUpdate(index);
        }
    }
    return reported;
}

void MarketEngine::step()
{
    const int64_t start = (clock_.timeOfDayUs() / 1000000 + 1) * 1000000;
    clock_.setTimeOfDayUs(start);
    secondPassed();
    const PrintsTold told(*this);
    // Copy: a listener may change the watched set while we go.
    const std::vector<int> order = watchedInOrder();
    int64_t us = 0;
    drawAtUs_ = start; // each draws as at the second, wherever its turn puts it
    for (int index : order) {
        if (!isWatched(index) || remakeAwaited(index) >= 0)
            continue;
        clock_.setTimeOfDayUs(start + us);
        if (advance(index)) {
            ++us;
            tellUpdate(index);
        }
    }
    drawAtUs_ = -1;
    clock_.setTimeOfDayUs(start);
}

void MarketEngine::setTimeOfDay(int64_t us)
{
    if (us <= clock_.timeOfDayUs())
        return;
    clock_.setTimeOfDayUs(us);
    if (clock_.secondOfDay() != lastSecond_)
        secondPassed();
}

bool MarketEngine::startSession(const SessionClock& start, bool passedMidnight)
{
    if (start.daysSinceEpoch() <= clock_.daysSinceEpoch())
        return false;
    clock_ = start;
    // The contracts the new date lists join (expired ones keep their places, unlisted).
    universe_.listOn(start.daysSinceEpoch(), strikeCentre());
    fitListing();
    for (size_t i = 0; i < states_.size(); ++i) {
        states_[i] = QuoteState();
    }
    trades_.clearAll();
    followed_.clear();
    remake_.clear();
    gridFrom_.assign(states_.size(), -1);
    starts_.clear(states_.size());
    untold_.clear(states_.size());
    grid_.clear();
    due_.clear();
    // The second before the day's first: its 00:00:00 mark is one the clock passed.
    lastSecond_ = passedMidnight ? -1 : clock_.secondOfDay();
    return true;
}

void MarketEngine::secondPassed()
{
    // Every headline mark the clock passed since the second before, however far it moved.
    const int before = lastSecond_;
    lastSecond_ = clock_.secondOfDay();
    if (listener_)
        listener_->onSecond();
    for (Headline& h : news_.makeDue(watchedInOrder(), before, lastSecond_))
        publishHeadline(std::move(h));
}

int64_t MarketEngine::publishHeadline(Headline h)
{
    const Headline& kept = news_.publish(std::move(h));
    if (listener_)
        listener_->onHeadline(kept);
    return kept.storyId;
}

} // namespace nyro
