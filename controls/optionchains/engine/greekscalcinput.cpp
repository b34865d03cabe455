/*
 * Turns the calculator's six typed texts into model values and the model's results into texts.
 * Read checks one field after another and returns at the first refusal, so one message at a time
 * reaches the caller. Calculate expects Values that passed Read, because it tests no input itself.
 * Percentages are divided by 100 on the way in, and the implied volatility is multiplied by 100 on
 * the way out.
 */
#include "controls/optionchains/engine/greekscalcinput.h"

#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/pricing/optionpricing.h"
#include "controls/pricetext/pricetext.h"

#include <cmath>

namespace halv::optionchains {

namespace {

using Refusal = CGreeksCalcInput::Refusal;

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// A price or percentage as typed: the strict price reader, so "1e308",
// "abc" and "5x" are no number rather than a part of one.
bool number(const QString& text, double& value)
{
    // The value is set even when the answer is false, so callers must look at the answer first.
    const CPriceText price(text);
    value = price.Value();
    return price.HasValue() && std::isfinite(value);
}

// The format must hold exactly one conversion for a double, such as %.0f, which shows 100.0 as
// 100.
QString textOf(const char* format, double limit)
{
    return QString::asprintf(format, limit);
}

} // namespace

std::variant<CGreeksCalcInput::Values, CGreeksCalcInput::Refusal> CGreeksCalcInput::Read(const Texts& t)
{
    Values v;
    if (t.days.trimmed().isEmpty())
        return Refusal{Days, latin(kMissingDays)};
    // A number too large for an int also leaves whole false, so it is refused like a text.
    bool whole = false;
    v.days = t.days.trimmed().toInt(&whole); // digits only, whatever the desktop's locale
    if (!whole || v.days < 1 || v.days > kMaxDays)
        return Refusal{Days, QString::asprintf(kInvalidDaysFormat, kMaxDays)};

    if (t.rate.trimmed().isEmpty())
        return Refusal{Rate, latin(kMissingRate)};
    double rate = 0;
    if (!number(t.rate, rate) || rate < 0 || rate > kMaxRatePercent)
        return Refusal{Rate, textOf(kInvalidRateFormat, kMaxRatePercent)};
    // 5 percent becomes 0.05; a rate of 0 is accepted.
    v.r = rate / 100;

    if (t.optionPrice.trimmed().isEmpty())
        return Refusal{OptionPrice, latin(kMissingOptionPrice)};
    if (!number(t.optionPrice, v.market) || v.market < 0)
        return Refusal{OptionPrice, latin(kInvalidOptionPrice)};

    if (t.stockPrice.trimmed().isEmpty())
        return Refusal{StockPrice, latin(kMissingStockPrice)};
    // Zero is refused here and for the strike, whereas an option price of 0 passes.
    if (!number(t.stockPrice, v.S) || v.S <= 0)
        return Refusal{StockPrice, latin(kInvalidStockPrice)};

    if (t.strike.trimmed().isEmpty())
        return Refusal{Strike, latin(kMissingStrike)};
    if (!number(t.strike, v.K) || v.K <= 0)
        return Refusal{Strike, latin(kInvalidStrike)};

    if (t.volatility.trimmed().isEmpty())
        return Refusal{Volatility, latin(kMissingVolatility)};
    double volatility = 0;
    if (!number(t.volatility, volatility) || volatility <= 0
        || volatility > kMaxVolatilityPercent)
        return Refusal{Volatility, textOf(kInvalidVolatilityFormat, kMaxVolatilityPercent)};
    v.sigma = volatility / 100;
    return v;
}

// daysInYear is a divisor and must not be 0.
CGreeksCalcInput::Outputs CGreeksCalcInput::Calculate(const Values& v, double daysInYear, int type, bool american)
{
    const auto format = [](double value) {
        return std::isfinite(value) ? QString::asprintf("%.4f", value) : latin(kNotAvailable);
    };
    // The double divisor keeps the fraction: 30 days of 365 give about 0.0822 years.
    const double T = v.days / daysInYear;
    const OptionValues o = PriceAndGreeks(american, type, v.S, v.K, v.r, v.sigma, T);
    Outputs out;
    out.fairValue = IsPlausiblePrice(type, o.price, v.S, v.K) ? format(o.price) : latin(kNotAvailable);
    out.delta = format(o.delta);
    out.gamma = format(o.gamma);
    out.theta = format(o.theta);
    out.vega = format(o.vega);
    out.rho = format(o.rho);
    const double implied = ImpliedVolatility(american, type, v.S, v.K, v.r, T, v.market);
    // The code test comes before the scaling, as a result code times 100 would no longer be
    // recognised. An implied 0.25 shows as 25.0000.
    out.impliedVolatility = IsImpliedVolatilityCode(implied) ? latin(kNotAvailable) : format(implied * 100);
    return out;
}

} // namespace halv::optionchains
