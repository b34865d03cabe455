#include "nyrolink/optionpricer.h"

#include "nyrolink/pricetick.h"

#include <algorithm>
#include <cmath>

namespace nyro {

namespace {

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

} // namespace

int OptionPricer::daysToExpiration(int index) const
{
    return daysToExpiration(universe_.at(index), clock_.daysSinceEpoch());
}

int OptionPricer::daysToExpiration(const Instrument& option, int64_t day)
{
    if (option.expiryDays == 0)
        return 0;
    return int(std::max<int64_t>(0, option.expiryDays - day));
}

double OptionPricer::valueOn(int index, double s) const
{
    const auto& in = universe_.at(index);
    return modelValue(in, s, double(daysToExpiration(index)));
}

OptionPricer::Quote OptionPricer::quoteOn(int index, double s) const
{
    return quoteAt(universe_.at(index), s, double(daysToExpiration(index)));
}

OptionPricer::Quote OptionPricer::quoteAt(const Instrument& in, double s, double days)
{
    const double v = modelValue(in, s, days);
    const double intrinsic = std::max(0.0, in.isCall ? s - in.strike : in.strike - s);
    // A bid under exercise value is an arbitrage no market keeps: a trade at
    // the bid would close under intrinsic value. Prices in the option's own
    // tick: a futures option's is its root's.
    const double tick = tickOfDecimals(in.decimals);
    const double floor = std::ceil(intrinsic / tick - 1e-9) * tick;
    const double half = std::max(0.05, v * 0.03);
    const double bid = std::max({0.0, floor, roundTo(v - half, tick)});
    return {v, bid, std::max(bid + tick, roundTo(v + half, tick))};
}

double OptionPricer::modelValue(const Instrument& option, double s, double days)
{
    const double t = std::max(0.5, days) / 365.0;
    const double v = std::max(0.05, option.volatility), r = 0.045, k = option.strike;
    const double d1 = (std::log(s / k) + (r + 0.5 * v * v) * t) / (v * std::sqrt(t));
    const double d2 = d1 - v * std::sqrt(t);
    const double call = s * normCdf(d1) - k * std::exp(-r * t) * normCdf(d2);
    const double value = option.isCall ? call : call - s + k * std::exp(-r * t);
    // Exercise is open at any time: never below what it gives at s.
    const double intrinsic = std::max(0.0, option.isCall ? s - k : k - s);
    return std::max({0.01, value, intrinsic});
}

} // namespace nyro
