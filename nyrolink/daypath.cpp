#include "nyrolink/daypath.h"

#include "nyrolink/pastcloses.h"

#include "nyrolink/feedrandom.h"
#include "nyrolink/pricetick.h"
#include "nyrolink/sessionclock.h"

#include <algorithm>
#include <cmath>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int kOpenSecond = DayPath::kOpenSecond, kCloseSecond = DayPath::kCloseSecond;
constexpr int kPreSecond = DayPath::kPreSecond, kPostSecond = DayPath::kPostSecond;
constexpr double kExtendedActivity = 0.02;                        // of the day's average rate, outside the hours
constexpr double kSessionSeconds = double(kCloseSecond - kOpenSecond);

// Intraday volume: heavy at the open and the close, light at midday; 1 on average.
double profileAt(int second)
{
    const double t = double(second - kOpenSecond) / kSessionSeconds;
    const double x = std::clamp(t, 0.0, 1.0) * 2.0 - 1.0;
    return 0.5 + 1.5 * x * x;
}

// Folds a log price back into [lo, hi] as a path reflected at both walls:
// it keeps moving inside the day's range instead of sitting at a wall.
double reflectInto(double x, double lo, double hi)
{
    const double w = hi - lo;
    if (!(w > 0))
        return lo;
    double y = std::fmod(x - lo, 2 * w);
    if (y < 0)
        y += 2 * w;
    return lo + (y <= w ? y : 2 * w - y);
}

} // namespace

double DayPath::insideRange(const Plan& plan, double mid, int second)
{
    if (!plan.active || second < kOpenSecond || second > kCloseSecond || mid <= 0 || plan.low <= 0 ||
        plan.high < plan.low)
        return mid;
    return std::exp(reflectInto(std::log(mid), std::log(plan.low), std::log(plan.high)));
}

int64_t DayPath::bridgePos(const Path& path, int64_t us)
{
    constexpr int64_t kMinuteUs = 60 * kSecondUs;
    return std::clamp<int64_t>((us - int64_t(path.minute) * kMinuteUs) * kBridgeNodes / kMinuteUs, 0, kBridgeNodes);
}

double DayPath::midAt(const Path& path, int64_t us)
{
    const double f = std::clamp(double(us - int64_t(path.minute) * 60 * kSecondUs) / double(60 * kSecondUs), 0.0, 1.0);
    return path.mid * std::exp(f * std::log(path.nextMid / path.mid));
}

void DayPath::drawMinute(int index, Path& path, const Plan& plan) const
{
    const Instrument& in = universe_.at(index);
    const int second = path.minute * 60;
    path.nextMid = path.mid;
    path.nextVolume = path.volume;
    if (second < kPreSecond || second >= kPostSecond || !clock_.tradingDay())
        return;
    FeedRandom r(FeedRandom::mix(seed_ ^ 0x70617468ULL) ^ PastCloses::drawKeyOf(universe_.at(index)) ^
                 FeedRandom::mix(uint64_t(clock_.daysSinceEpoch()) * 1440 + uint64_t(path.minute)));
    const bool regular = second >= kOpenSecond && second < kCloseSecond;
    const double activity = regular ? profileAt(second + 30) : kExtendedActivity;
    // The history's volatility: a day's moves add up to its annual figure over 252 days.
    const double sigma = std::max(0.05, in.volatility) / std::sqrt(252.0 * kSessionSeconds) *
                         std::sqrt(60.0 * (regular ? 1.0 : kExtendedActivity));
    const double z = r.normal();
    path.nextMid = std::max(tickOfDecimals(in.decimals), path.mid * std::exp(sigma * z));
    if (plan.active && path.minute + 1 <= kCloseSecond / 60) {
        // A bridge to the plan's next point: the open at 09:30, the high and
        // the low at their minutes, the close at 16:00.
        const int hiLo[2][2] = {{std::min(plan.highMinute, plan.lowMinute), 0},
                                {std::max(plan.highMinute, plan.lowMinute), 0}};
        int target = kCloseSecond / 60;
        double to = plan.close;
        if (path.minute + 1 <= kOpenSecond / 60) {
            target = kOpenSecond / 60;
            to = plan.open;
        } else {
            for (const auto& point : hiLo)
                if (path.minute + 1 <= point[0]) {
                    target = point[0];
                    to = point[0] == plan.highMinute ? plan.high : plan.low;
                    break;
                }
        }
        const double n = double(target - path.minute);
        const double x = std::log(path.mid);
        path.nextMid = std::exp(x + (std::log(to) - x) / n + sigma * std::sqrt((n - 1.0) / n) * z);
        // The session's prices keep to its range: a touch above the day's
        // high would leave every trade held at the high.
        path.nextMid = insideRange(plan, path.nextMid, second + 60);
    }
    const double weight = std::exp(0.5 * r.normal() - 0.125); // one on average
    path.nextVolume = path.volume + path.dayVolume * activity * 60.0 / kSessionSeconds * weight;
}

void DayPath::begin(int index, Path& path, const Plan& plan, double start) const
{
    path.minute = kPreSecond / 60;
    path.mid = path.start = start;
    path.volume = 0;
    drawMinute(index, path, plan);
}

void DayPath::moveTo(int index, Path& path, const Plan& plan, int64_t us) const
{
    const int minute = int(std::clamp<int64_t>(us / (60 * kSecondUs), kPreSecond / 60, kPostSecond / 60));
    while (path.minute < minute) {
        path.mid = path.nextMid;
        path.volume = path.nextVolume;
        ++path.minute;
        drawMinute(index, path, plan);
    }
}

double DayPath::bridgeAt(int index, uint64_t key, const Path& path, const Plan& plan, int64_t us) const
{
    const int second = path.minute * 60;
    if (second < kPreSecond || second >= kPostSecond || path.mid <= 0 || path.nextMid <= 0)
        return path.mid;
    constexpr int kNodes = kBridgeNodes;
    const int64_t pos = bridgePos(path, us);
    if (pos == 0)
        return path.mid;
    if (pos == kNodes)
        return path.nextMid;
    const bool regular = second >= kOpenSecond && second < kCloseSecond;
    const double sigma = std::max(0.05, universe_.at(index).volatility) / std::sqrt(252.0 * kSessionSeconds) *
                         std::sqrt(60.0 * (regular ? 1.0 : kExtendedActivity));
    const uint64_t bridgeKey = FeedRandom::mix(seed_ ^ 0x6272696467ULL) ^ key ^
                         FeedRandom::mix(uint64_t(clock_.daysSinceEpoch()) * 1440 + uint64_t(path.minute));
    const double x0 = std::log(path.mid), x1 = std::log(path.nextMid);
    // The bridge's offset from the straight line, zero at both marks, built
    // top down: the midpoint of a span h of the minute has variance h / 4.
    int64_t lo = 0, hi = kNodes;
    double blo = 0, bhi = 0;
    for (;;) {
        const int64_t mid = (lo + hi) / 2;
        // Four 16-bit uniforms of one hash, summed: near enough a normal
        // draw, at a fraction of its cost (every update walks this).
        const uint64_t h = FeedRandom::mix(bridgeKey ^ uint64_t(mid));
        const double sum = double(h & 0xffff) + double((h >> 16) & 0xffff) + double((h >> 32) & 0xffff) + double(h >> 48);
        const double z = (sum / 65536.0 - 2.0) * std::sqrt(3.0);
        const double b = (blo + bhi) / 2 + sigma * std::sqrt(double(hi - lo) / (4.0 * kNodes)) * z;
        if (pos == mid)
            return insideRange(plan, std::exp(x0 + (x1 - x0) * double(pos) / kNodes + b),
                               second + int(pos * 60 / kNodes));
        if (pos < mid)
            hi = mid, bhi = b;
        else
            lo = mid, blo = b;
    }
}

double DayPath::volumeOf(const Path& path, int64_t us)
{
    const double f = std::clamp(double(us - int64_t(path.minute) * 60 * kSecondUs) / double(60 * kSecondUs), 0.0, 1.0);
    return double(int64_t(path.volume + (path.nextVolume - path.volume) * f));
}

int64_t DayPath::owedAt(const Path& path, const Plan& plan, int64_t volume, int64_t us, int lot, int64_t sessionAt)
{
    const int64_t owed = int64_t(volumeOf(path, us)) - (volume - plan.volumeShift);
    if (sessionAt < 0)
        sessionAt = us;
    const bool regular = sessionAt >= int64_t(kOpenSecond) * kSecondUs && sessionAt < int64_t(kCloseSecond) * kSecondUs;
    if (!plan.active || !regular)
        return owed;
    // What the close prints is kept back: a few lots at least.
    return std::min(owed, plan.volume - 3 * int64_t(lot) - plan.regularVolume);
}

double DayPath::keepToPlan(Plan& plan, bool opened, double px, int64_t at)
{
    if (!plan.active || at < int64_t(kOpenSecond) * kSecondUs || at >= int64_t(kCloseSecond) * kSecondUs)
        return px;
    if (!opened)
        return plan.open;
    const int minute = int(at / (60 * kSecondUs));
    if (!plan.highPrinted && minute >= plan.highMinute) {
        plan.highPrinted = true;
        return plan.high;
    }
    if (!plan.lowPrinted && minute >= plan.lowMinute) {
        plan.lowPrinted = true;
        return plan.low;
    }
    return std::clamp(px, plan.low, plan.high);
}

} // namespace nyro
