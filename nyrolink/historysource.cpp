/*
 * Supplies ticks, bars and year ranges, taking sessions that ran from their records and drawing
 * other days from a seed. A drawn day begins with its shape, the open, high, low and close; its
 * ticks are then made to reach that shape, and bars are summed from ticks. Since a shape can be
 * drawn alone, the year ranges need no ticks and still agree with them. The order of random draws
 * is therefore part of the result. planEngine hands the same drawn days to the engine.
 */
#include "nyrolink/historysource.h"

#include "feedwire/exchangehours.h"

#include "nyrolink/feedrandom.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/optionpricer.h"
#include "nyrolink/pricetick.h"
#include "nyrolink/tickhistory.h"

#include <algorithm>
#include <cmath>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int64_t kOpenUs = int64_t(halv::kExchangeOpenSecond) * kSecondUs;
constexpr int64_t kCloseUs = int64_t(halv::kExchangeCloseSecond) * kSecondUs;
constexpr int64_t kPreUs = 28800 * kSecondUs;   // 08:00
constexpr int64_t kPostUs = 64800 * kSecondUs;  // 18:00

// Packs up to four codes into one number, a byte each with the first lowest: 1 with an extra 5
// gives 0x501. It draws from the day's stream, so adding or dropping a draw changes the rest of
// that day.
unsigned conditionsFor(FeedRandom& r, int size, bool equity)
{
    unsigned codes = equity && size < 100 ? 14u : 1u;
    if (r.chance(0.04)) {
        const int extra = r.range(1, 3); // up to four codes in all
        for (int i = 1; i <= extra; ++i)
            codes |= unsigned(r.range(2, 13)) << (8 * i);
    }
    return codes;
}

} // namespace

HistorySource::HistorySource(MarketEngine& engine, uint64_t seed, int tickDays)
    : engine_(engine), seed_(seed), tickDays_(std::max(1, tickDays))
{
}

int64_t HistorySource::today() const { return engine_.clock().daysSinceEpoch(); }

bool HistorySource::isWeekday(int64_t day)
{
    const int w = SessionClock::weekday(day);
    return w != 0 && w != 6;
}

int64_t HistorySource::previousWeekday(int64_t day) const
{
    do
        --day;
    while (!isWeekday(day));
    return day;
}

int64_t HistorySource::firstTickDay() const { return today() - (tickDays_ - 1); }

int64_t HistorySource::firstIntervalDay() const
{
    int64_t day = today();
    for (int i = 0; i < kMinuteBarTradingDays; ++i)
        day = previousWeekday(day);
    return day;
}

int64_t HistorySource::firstServedDay() const { return std::min(firstTickDay(), firstIntervalDay()); }

int64_t HistorySource::firstDailyDay() const { return today() - 365 * kDailyBarYears; }

bool HistorySource::hasPastDays(int index) const
{
    const auto kind = engine_.universe().at(index).kind;
    return kind != InstrumentKind::MutualFund && kind != InstrumentKind::MoneyMarket;
}

// A regional listing shares its underlying's past. Callers apply this before they look into a
// cache of past days, so both listings meet in one entry.
int HistorySource::pastOf(int index) const
{
    const Instrument& in = engine_.universe().at(index);
    return in.kind == InstrumentKind::Regional && in.underlying >= 0 ? in.underlying : index;
}

// Also called with day + 1 to get the close of day itself: for a weekday, the weekday before day +
// 1 is that day.
double HistorySource::closeBefore(int index, int64_t day) const
{
    return engine_.closeOf(index, previousWeekday(day));
}

// Depends on nothing but the seed, the symbol's key and the day, so the draws are the same
// whenever and in whatever order days are asked for.
FeedRandom HistorySource::dayStream(int index, int64_t day) const
{
    return FeedRandom(FeedRandom::mix(seed_ ^ engine_.symbolKey(index) ^ FeedRandom::mix(uint64_t(day) * 131)));
}

// Takes one normal and then two uniform draws. makeDay goes on with the same stream, so these must
// stay first and in this order for ranges and ticks to agree.
HistorySource::DayShape HistorySource::shapeOf(int index, FeedRandom& r, double previous, double close) const
{
    const double tick = engine_.tickSize(index);
    const double open = std::max(tick, roundTo(previous * (1.0 + 0.004 * r.normal()), tick));
    // The day's path is a Brownian bridge from the open to the close with the
    // day's variance; its highest and lowest points are drawn from their exact
    // law, P(max >= m) = exp(-2 (m - open) (m - close) / variance).
    const double sd = previous * std::max(0.05, engine_.universe().at(index).volatility) / std::sqrt(252.0);
    // With mid and half, the product in that law is (m - mid)^2 - half^2, which solves to the root
    // in reach. For open 100, close 102, sd 2 and a logarithm of -1 the root is sqrt(1 + 2), so
    // the high is about 101 + 1.73 = 102.73.
    const double mid = (open + close) / 2.0, half = std::fabs(close - open) / 2.0;
    auto reach = [&] { return std::sqrt(half * half - sd * sd * std::log(1.0 - r.uniform()) / 2.0); };
    const double up = reach(), down = reach();
    return {open, close, std::max(std::max(open, close), roundTo(mid + up, tick)),
            std::min(std::min(open, close), std::max(tick, roundTo(mid - down, tick)))};
}

// Draws both legs' shapes from new streams, which start just as those makeDay uses for the legs.
// Each leg needs its close before the day and its close of the day.
HistorySource::DayShape HistorySource::spreadShapeOf(int index, int64_t day, double previousNear, double closeNear,
                                                    double previousFar, double closeFar) const
{
    // The legs draw their days from one stream (their root's): they reach
    // their highs and their lows at the same trades.
    const Instrument& in = engine_.universe().at(index);
    const double tick = engine_.tickSize(index);
    FeedRandom rn = dayStream(in.nearLeg, day), rf = dayStream(in.farLeg, day);
    const DayShape n = shapeOf(in.nearLeg, rn, previousNear, closeNear), f = shapeOf(in.farLeg, rf, previousFar, closeFar);
    const auto at = [&](double a, double b) { return std::max(tick, roundTo(a - b, tick)); };
    const double open = at(n.open, f.open), close = at(n.close, f.close);
    // The highs need not give the highest difference: near 50 rising to 51 and far 40 rising to
    // 41.5 open at 10 but stand at 9.5 at the highs. So open and close are taken in.
    return {open, close, std::max({at(n.high, f.high), open, close}), std::min({at(n.low, f.low), open, close})};
}

bool HistorySource::isOption(int index) const
{
    const Instrument& in = engine_.universe().at(index);
    return in.kind == InstrumentKind::Option && in.underlying >= 0;
}

// The range follows from the underlying's shape, redrawn here from the underlying's stream. The
// close is handed in and not priced, so it stays the engine's.
HistorySource::DayShape HistorySource::optionShapeOf(int index, int64_t day, double previousUnder, double closeUnder,
                                                    double close) const
{
    const Instrument& in = engine_.universe().at(index);
    FeedRandom r = dayStream(in.underlying, day);
    const DayShape under = shapeOf(in.underlying, r, previousUnder, closeUnder);
    const double tick = engine_.tickSize(index), days = OptionPricer::daysToExpiration(in, day);
    // Both ends of the underlying's day are priced because a call is dearest at the high and a put
    // at the low. The highest ask and lowest bid below then serve either.
    const OptionPricer::Quote high = OptionPricer::quoteAt(in, under.high, days);
    const OptionPricer::Quote low = OptionPricer::quoteAt(in, under.low, days);
    const double open = std::max(tick, roundTo(OptionPricer::modelValue(in, under.open, days), tick));
    return {open, close, std::max({high.ask, low.ask, open, close}),
            std::max(tick, std::min({high.bid, low.bid, open, close}))};
}

// Pairs the legs' trades by their position in the lists and makes no draws of its own. It relies
// on the legs trading at the same moments.
void HistorySource::makeSpreadDay(int index, int64_t day, std::vector<HistoryTick>& out)
{
    const Instrument& in = engine_.universe().at(index);
    const double tick = engine_.tickSize(index);
    std::vector<HistoryTick> near, far;
    makeDay(in.nearLeg, day, near);
    makeDay(in.farLeg, day, far);
    const DayShape shape = spreadShapeOf(index, day, closeBefore(in.nearLeg, day), closeBefore(in.nearLeg, day + 1),
                                         closeBefore(in.farLeg, day), closeBefore(in.farLeg, day + 1));
    std::vector<size_t> regular;
    for (size_t k = 0; k < near.size() && k < far.size(); ++k)
        if (near[k].basis != 'S' && near[k].basis != 'E')
            regular.push_back(k);
    size_t peak = 0, trough = 0; // the near leg's: the far one's are at the same trades
    for (const size_t k : regular) {
        peak = near[k].price > near[peak].price ? k : peak;
        trough = near[k].price < near[trough].price ? k : trough;
    }
    // Sizes follow the ratio of the average volumes: 5000 against 100000 is 0.05, so a near trade
    // of 40 becomes 2. The floor of 1 avoids a division by zero.
    const double scale = in.avgVolume / std::max(1.0, engine_.universe().at(in.nearLeg).avgVolume);
    int64_t volume = 0, tickId = 0;
    for (size_t j = 0; j < regular.size(); ++j) {
        const size_t k = regular[j];
        double price = std::clamp(std::max(tick, roundTo(near[k].price - far[k].price, tick)), shape.low, shape.high);
        // The shape's four points are set outright, so the ticks reach what the year ranges were
        // given. First and last are tested before peak and trough, because open and close must
        // hold there.
        if (j == 0)
            price = shape.open;
        else if (j + 1 == regular.size())
            price = shape.close;
        else if (k == peak)
            price = shape.high;
        else if (k == trough)
            price = shape.low;
        const int size = std::max(1, int(std::lround(near[k].size * scale)));
        volume += size;
        out.push_back({day, near[k].timeUs, price, size, volume, std::max(0.0, price - tick), price + tick, ++tickId,
                       near[k].basis, in.listedMarket, near[k].conditions});
    }
}

// Works on a copy, so today's moving high and low never enter the kept ranges. The past may be the
// underlying's; today's quote is the listing's own.
YearRanges HistorySource::yearRanges(int index)
{
    YearRanges ranges = pastYearRanges(pastOf(index));
    // Today's trading belongs to both ranges once the session has opened;
    // before that its high and low are the open it expects, not trades.
    const QuoteState& s = engine_.quoteUpToNow(index);
    if (s.opened && s.high > 0 && s.low > 0)
        ranges.take(today(), s.high, s.low);
    return ranges;
}

// Made once per index and day. The reference points into a map that is emptied when the day
// changes, so use it at once and do not keep it.
const YearRanges& HistorySource::pastYearRanges(int index)
{
    const int64_t now = today();
    if (pastRangesDay_ != now) {
        pastRanges_.clear();
        pastRangesDay_ = now;
    }
    if (auto it = pastRanges_.find(index); it != pastRanges_.end())
        return it->second;
    YearRanges ranges(now);
    if (index >= 0 && index < engine_.universe().size() && hasPastDays(index)) {
        // Along the closes up to yesterday; a day's shape is
        // the first draws of its stream, so no tick is made. The walk goes
        // on to the previous year's last trading day, which on the 31st of
        // December lies before the 52 weeks.
        const int64_t yearEnd = previousWeekday(YearRanges::firstDayOfYear(now));
        int64_t first = std::max(std::min(ranges.firstDay(), yearEnd), firstDailyDay());
        // Must end on a weekday, so that the list of closes begins exactly one trading day before
        // the walk.
        while (!isWeekday(first))
            ++first;
        const int64_t last = previousWeekday(now);
        std::vector<double> closes, near, far, under;
        engine_.closesOf(index, previousWeekday(first), last, closes);
        const Instrument& in = engine_.universe().at(index);
        const bool spread = in.kind == InstrumentKind::Spread && in.nearLeg >= 0;
        const bool option = isOption(index);
        if (spread) {
            engine_.closesOf(in.nearLeg, previousWeekday(first), last, near);
            engine_.closesOf(in.farLeg, previousWeekday(first), last, far);
        }
        if (option)
            engine_.closesOf(in.underlying, previousWeekday(first), last, under);
        // closes[0] belongs to the weekday before first: if first is a Monday, closes[0] is
        // Friday's and closes[1] Monday's. k moves on weekdays alone, and the legs' and
        // underlying's lists start on the same day, so it serves them too.
        size_t k = 1;
        for (int64_t d = first; d <= last && k < closes.size(); ++d) {
            if (!isWeekday(d))
                continue;
            FeedRandom r = dayStream(index, d);
            const DayShape shape = spread   ? spreadShapeOf(index, d, near[k - 1], near[k], far[k - 1], far[k])
                                   : option ? optionShapeOf(index, d, under[k - 1], under[k], closes[k])
                                            : shapeOf(index, r, closes[k - 1], closes[k]);
            ranges.take(d, shape.high, shape.low);
            ranges.takeClose(d, closes[k]);
            ++k;
        }
    }
    return pastRanges_.emplace(index, ranges).first->second;
}

// Appends the day's ticks in time order. The callers see to it that day is a weekday and the
// instrument has past days; neither is tested here.
void HistorySource::makeDay(int index, int64_t day, std::vector<HistoryTick>& out)
{
    const auto& in = engine_.universe().at(index);
    if (in.kind == InstrumentKind::Spread && in.nearLeg >= 0)
        return makeSpreadDay(index, day, out);
    const double tick = engine_.tickSize(index);
    const double previous = closeBefore(index, day);
    FeedRandom r = dayStream(index, day);
    // Comes before the other draws from r. An option takes its shape from the underlying's stream,
    // which leaves r at its start for the ticks.
    const DayShape shape = isOption(index) ? optionShapeOf(index, day, closeBefore(in.underlying, day),
                                                           closeBefore(in.underlying, day + 1), closeBefore(index, day + 1))
                                           : shapeOf(index, r, previous, closeBefore(index, day + 1));
    const double open = shape.open, close = shape.close;
    const bool equity = in.kind == InstrumentKind::Equity;
    const bool future = in.kind == InstrumentKind::Future;
    const bool noVolume = in.kind == InstrumentKind::Index;

    std::vector<int64_t> times;
    // About 120 trades an hour. The fraction added is under a second and the steps are at least 20
    // seconds, so the times rise and stay before the close.
    for (int64_t t = kOpenUs + r.range(0, 20) * kSecondUs; t < kCloseUs; t += r.range(20, 40) * kSecondUs)
        times.push_back(t + r.range(0, 999999));
    const size_t n = times.size();
    // A Brownian bridge from the open to the close.
    std::vector<double> walk(n, 0.0);
    const double step = previous * std::max(0.05, in.volatility) / std::sqrt(252.0 * double(n));
    for (size_t k = 1; k < n; ++k)
        walk[k] = walk[k - 1] + step * r.normal();
    std::vector<double> path(n);
    for (size_t k = 0; k < n; ++k) {
        // f runs from 0 to 1. Taking off that share of the walk's last value pins the ends to open
        // and close. A lone trade gets f = 1, the close, without a division by zero.
        const double f = n > 1 ? double(k) / double(n - 1) : 1.0;
        path[k] = open + (close - open) * f + walk[k] - walk[n - 1] * f;
    }
    // Stretched beyond the open and the close so that it reaches the day's
    // high and low: its highest and lowest points between them become them.
    const double top = std::max(open, close), bottom = std::min(open, close);
    // (A day holds hundreds of trades: there is always a point between.)
    size_t peak = n, trough = n;
    for (size_t k = 1; k + 1 < n; ++k) {
        if (peak == n || path[k] > path[peak])
            peak = k;
        if (trough == n || path[k] < path[trough])
            trough = k;
    }
    // With top 102, a path peak of 103 and a high of 102.5 the factor is 0.5, so a point at 102.6
    // moves to 102.3. It is zero when the path never passes top, which also avoids dividing by
    // zero.
    const double above = peak < n && path[peak] > top ? (shape.high - top) / (path[peak] - top) : 0.0;
    const double below = trough < n && path[trough] < bottom ? (bottom - shape.low) / (bottom - path[trough]) : 0.0;
    // Close, high and low are returned outright because stretching and rounding could miss them. A
    // point that is both peak and trough counts as the peak.
    auto priceAt = [&](size_t k) {
        if (k + 1 == n)
            return close;
        if (k == peak)
            return shape.high;
        if (k == trough && trough != peak)
            return shape.low;
        double p = path[k];
        p = p > top ? top + (p - top) * above : p < bottom ? bottom - (bottom - p) * below : p;
        return std::clamp(roundTo(p, tick), shape.low, shape.high);
    };

    // The day trades about the instrument's average volume, as the live
    // session does: its regular trades share the day's volume out by the
    // intraday profile, extended ones are small.
    const double dayVolume = std::max(0.0, in.avgVolume) * std::exp(0.25 * r.normal() - 0.03125);
    // The random factor above averages 1, since 0.25^2 / 2 is 0.03125, so over many days the
    // volume averages avgVolume.
    const double perTrade = dayVolume / double(std::max<size_t>(1, n));
    int64_t volume = 0, tickId = 0;
    auto add = [&](int64_t t, double price, char basis) {
        // x goes from -1 at the open to 1 at the close: regular trades average twice perTrade at
        // either end and half of it midway. The parabola averages 1, which keeps the total near
        // dayVolume.
        const double x = std::clamp(double(t - kOpenUs) / double(kCloseUs - kOpenUs), 0.0, 1.0) * 2.0 - 1.0;
        const double mean = basis == 'E' ? perTrade * 0.05 : perTrade * (0.5 + 1.5 * x * x);
        const double want = mean * (0.5 + r.uniform());
        const int lots = int(std::clamp(std::round(want / (equity ? 100.0 : 1.0)), 1.0, 1e7));
        // An index's values are no trades: its ticks and bars carry no volume.
        const int drawn = equity ? (r.chance(0.05) ? r.range(1, 99) : lots * 100) : lots;
        const int size = noVolume ? 0 : drawn;
        volume += size;
        int market = in.listedMarket;
        if (equity && !in.regionals.empty() && r.chance(0.25))
            market = engine_.universe().at(in.regionals[size_t(r.range(0, int(in.regionals.size()) - 1))]).listedMarket;
        const unsigned conditions = basis == 'S' ? 20u : conditionsFor(r, size, equity);
        out.push_back({day, t, price, size, volume, std::max(0.0, price - tick), price + tick, ++tickId, basis,
                       market, conditions});
    };
    // Extended trades repeat the open before the session and the close after it, so they do not
    // widen the day's range. Adding them in time order keeps the running volume and tick ids
    // rising.
    if (equity)
        for (int64_t t = kPreUs + r.range(60, 600) * kSecondUs; t < kOpenUs; t += r.range(300, 900) * kSecondUs)
            add(t, open, 'E');
    for (size_t k = 0; k < n; ++k)
        add(times[k], priceAt(k), k > 0 && k + 1 < n && r.chance(0.01) ? 'O' : 'C');
    if (future)
        add(kCloseUs, close, 'S');
    if (equity)
        for (int64_t t = kCloseUs + r.range(60, 600) * kSecondUs; t < kPostUs; t += r.range(300, 900) * kSecondUs)
            add(t, close, 'E');
}

// The trades of a session that ran, or null when the day has to be drawn. Callers check the index
// first.
const TickHistory* HistorySource::sessionOf(int index, int64_t day)
{
    if (day == today())
        return &engine_.tradesUpToNow(index);
    return served_ ? served_(index, day) : nullptr;
}

// Gives the engine the previous day's volume and the bar a day is to reach; false means no plan
// for that day. Both functions hold this, so the source must outlive their use.
void HistorySource::planEngine()
{
    engine_.setPreviousDayVolume([this](int index) { return previousDayVolume(index); });
    engine_.setDayPlan([this](int index, int64_t day, DayPlan& plan) {
        HistoryBar bar;
        if (!plannedBar(index, day, bar))
            return false;
        plan = {bar.open, bar.high, bar.low, bar.close, bar.periodVolume};
        return true;
    });
}

void HistorySource::ticksOfDay(int index, int64_t day, std::vector<HistoryTick>& out)
{
    if (index < 0 || index >= engine_.universe().size() || day > today() || day < firstDailyDay())
        return;
    // Looked up before pastOf and the weekday test, so trades that were served come back as
    // served, under the listing's own index.
    if (const TickHistory* h = sessionOf(index, day)) {
        for (size_t i = 0; i < h->size(); ++i) {
            const TickRecord& t = (*h)[i];
            out.push_back({day, t.timeUs, t.last, t.size, t.volume, t.bid, t.ask, t.tickId, t.basis, t.market,
                           unsigned(t.conditions)});
        }
        return;
    }
    index = pastOf(index);
    if (!isWeekday(day) || !hasPastDays(index))
        return;
    const auto made = madeDay(index, day);
    out.insert(out.end(), made->begin(), made->end());
}

// Expects an index already passed through pastOf. The ticks are shared, so a caller can go on
// using them after a full cache has been emptied.
std::shared_ptr<const std::vector<HistoryTick>> HistorySource::madeDay(int index, int64_t day)
{
    const uint64_t key = uint64_t(index) << 32 | uint64_t(day & 0xffffffff);
    auto it = dayCache_.find(key);
    if (it == dayCache_.end()) {
        if (dayCache_.size() >= kMaxCachedDays)
            dropCaches();
        auto ticks = std::make_shared<std::vector<HistoryTick>>();
        makeDay(index, day, *ticks);
        dayCacheBytes_ += ticks->capacity() * sizeof(HistoryTick);
        it = dayCache_.emplace(key, std::move(ticks)).first;
    }
    return it->second;
}

int64_t HistorySource::previousDayVolume(int index)
{
    HistoryBar bar;
    return dailyBar(index, previousWeekday(today()), bar) ? bar.totalVolume : 0;
}

void HistorySource::dropCaches()
{
    dayCache_.clear();
    dayCacheBytes_ = 0;
}

void HistorySource::barsOfDay(int index, int64_t day, int seconds, std::vector<HistoryBar>& out)
{
    if (seconds <= 0)
        return;
    std::vector<HistoryTick> ticks;
    ticksOfDay(index, day, ticks);
    // out may already hold other days' bars; those before first must not be continued by this day.
    const size_t first = out.size();
    // A session's trades given up to the bound left their minutes: bars of
    // whole minutes are made of those and the trades kept.
    const TickHistory* session =
        seconds % 60 == 0 && index >= 0 && index < engine_.universe().size() ? sessionOf(index, day) : nullptr;
    if (session) {
        const int64_t span = int64_t(seconds) * kSecondUs;
        for (const MinuteBar& m : session->droppedMinutes()) {
            // The minute's start decides its bar. With 300-second bars the minute ending at 09:35
            // starts at 34440 seconds; 34440 / 300 is 114, so the bar ends at 115 * 300 = 34500,
            // which is 09:35.
            const int64_t end = std::min<int64_t>(((m.endUs - 60 * kSecondUs) / span + 1) * span, 86400 * kSecondUs);
            if (out.size() == first || out.back().endUs != end)
                out.push_back({day, end, m.open, m.high, m.low, m.close, m.totalVolume, 0, 0});
            HistoryBar& bar = out.back();
            bar.high = std::max(bar.high, m.high);
            bar.low = std::min(bar.low, m.low);
            bar.close = m.close;
            bar.totalVolume = m.totalVolume;
            bar.periodVolume += m.periodVolume;
        }
    }
    barsOfTicks(ticks, day, seconds, out, first);
}

void HistorySource::barsOfTicks(const std::vector<HistoryTick>& ticks, int64_t day, int seconds,
                                std::vector<HistoryBar>& out, size_t first)
{
    const int64_t span = int64_t(seconds) * kSecondUs;
    HistoryBar* bar = out.size() > first ? &out.back() : nullptr; // goes on with the minutes given up
    for (const HistoryTick& t : ticks) {
        if (!TickHistory::inBars(t.basis))
            continue;
        // A trade on a boundary opens the next bar: for 09:35:00 and 60-second bars, 34500 / 60 is
        // 575 and the end is 576 * 60 = 34560, or 09:36.
        const int64_t end = (t.timeUs / span + 1) * span;
        if (!bar || bar->endUs != end) {
            out.push_back({day, std::min<int64_t>(end, 86400 * kSecondUs), t.price, t.price, t.price, t.price,
                           t.volume, 0, 0});
            // Taken again after the push, which may have moved the vector's elements.
            bar = &out.back();
        }
        bar->high = std::max(bar->high, t.price);
        bar->low = std::min(bar->low, t.price);
        bar->close = t.price;
        bar->totalVolume = t.volume;
        bar->periodVolume += t.size;
    }
}

bool HistorySource::dailyBar(int index, int64_t day, HistoryBar& out)
{
    if (dailyCacheDay_ != today()) {
        dailyCacheDay_ = today();
        dailyCache_.clear();
    }
    // Today's bar moves with the session; earlier ones are kept.
    const bool past = day != today();
    if (past)
        index = pastOf(index);
    auto& cache = dailyCache_[index];
    if (past) {
        if (auto it = cache.find(day); it != cache.end()) {
            out = it->second;
            return true;
        }
    }
    std::vector<HistoryBar> bars;
    if (past) {
        // The bar its session was made to reach, whether the day's ticks are
        // the ones it served or drawn from the seed. A day's bar alone (the
        // previous day's volume of every instrument looked at, a daily
        // chart) does not fill the cache of made days.
        const uint64_t key = uint64_t(index) << 32 | uint64_t(day & 0xffffffff);
        if (auto it = dayCache_.find(key); it != dayCache_.end()) {
            barsOfTicks(*it->second, day, 86400, bars);
        } else if (day <= today() && day >= firstDailyDay()) {
            std::vector<HistoryTick> ticks;
            if (isWeekday(day) && hasPastDays(index))
                makeDay(index, day, ticks);
            barsOfTicks(ticks, day, 86400, bars);
        }
    } else {
        // Goes through barsOfDay because a running session may have dropped early trades to
        // minutes, which barsOfTicks alone would not see.
        barsOfDay(index, day, 86400, bars);
    }
    if (bars.empty())
        return false;
    out = bars.front();
    out.endUs = 0;
    // Not the running total: that counts pre-market trades no bar holds.
    out.totalVolume = out.periodVolume;
    // Comes from the current quote for past days too, as drawn ticks carry no open interest.
    out.openInterest = engine_.quoteUpToNow(index).openInterest;
    if (past)
        cache.emplace(day, out);
    return true;
}

// Draws the day from the seed even when it is today or was served, so the result is the plan and
// not what was traded.
bool HistorySource::plannedBar(int index, int64_t day, HistoryBar& out)
{
    if (index < 0 || index >= engine_.universe().size() || !isWeekday(day) || !hasPastDays(index))
        return false;
    // Made into a buffer kept for it: every instrument first looked at asks.
    planTicks_.clear();
    makeDay(pastOf(index), day, planTicks_);
    std::vector<HistoryBar> bars;
    barsOfTicks(planTicks_, day, 86400, bars);
    const bool any = !bars.empty();
    if (any) {
        out = bars.front();
        out.endUs = 0;
        out.totalVolume = out.periodVolume;
    }
    // clear keeps the memory for the next call; a buffer grown beyond the limit is given back by
    // swapping it with an empty one.
    if (planTicks_.capacity() > kPlanTicksKept)
        std::vector<HistoryTick>().swap(planTicks_);
    return any;
}

} // namespace nyro
