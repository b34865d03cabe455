/*
 * Computes the greeks, fair value, implied volatility and price difference texts of one option
 * row. Calculate first turns away rows that cannot be priced, and only then calls the pricing
 * functions, so a returned set has every column filled, with "NA" where a result is unusable.
 * CPriceText's no-value marks a missing price throughout and has to be tested before any
 * arithmetic.
 */
#include "controls/optionchains/engine/rowgreeks.h"

#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/pricing/optionpricing.h"
#include "controls/pricetext/pricetext.h"

#include <cmath>

namespace halv::optionchains {

// An underlying that is left unset fails the price test in Calculate.
OptionRowInputs::OptionRowInputs()
    : underlying(CPriceText::kNoValue)
{
}

double CRowGreeks::MarketPrice(const OptionRowInputs& row, const QString& choice)
{
    if (choice == QLatin1String(kPriceLast))
        return CPriceText(row.last).Value();
    if (choice == QLatin1String(kPriceBid))
        return CPriceText(row.bid).Value();
    if (choice == QLatin1String(kPriceAsk))
        return CPriceText(row.ask).Value();
    if (choice == QLatin1String(kPriceMean)) {
        const CPriceText bid(row.bid), ask(row.ask);
        // An empty side would average the no-value with a real price.
        if (!bid.HasValue() || !ask.HasValue())
            return CPriceText::kNoValue;
        return (bid.Value() + ask.Value()) / 2;
    }
    // An unknown choice counts as a missing price, so Calculate returns nothing for it.
    return CPriceText::kNoValue;
}

QString CRowGreeks::Format(double value, const char* format)
{
    if (!std::isfinite(value))
        return QString::fromLatin1(kNotAvailable);
    return QString::asprintf(format, value);
}

const char* CRowGreeks::ColumnName(Column column)
{
    // The enum runs in step with the catalogue, so one offset finds the name; reordering either
    // alone breaks the match.
    return kCatalogue[size_t(kFirstGreeksColumn + column)];
}

std::optional<CRowGreeks::Texts> CRowGreeks::Calculate(const OptionRowInputs& row,
                                                       const COptionChainsSettings& settings)
{
    if (row.strike.isEmpty())
        return std::nullopt;
    const double K = CPriceText(row.strike).Value();
    const double daysInYear = settings.greeks365DaysInYear ? kDaysInYear : kTradingDaysInYear;
    if (row.days < 0)
        return std::nullopt;
    if (settings.greeksInterestRate < 0 || settings.greeksHistoricalVolatility < 0)
        return std::nullopt;
    if (!row.inRowMap)
        return std::nullopt;
    const double market = MarketPrice(row, settings.useBidAskMeanPrice);
    const double S = row.underlying;
    // Negating the whole condition also turns away NaN, for which each comparison is false.
    if (!(S > CPriceText::kNoValue && market > CPriceText::kNoValue && K > CPriceText::kNoValue))
        return std::nullopt;

    const double T = row.days / daysInYear;
    // The settings hold percentages and the pricing functions take fractions: 5 becomes 0.05.
    const double r = settings.greeksInterestRate / 100;
    const double sigma = settings.greeksHistoricalVolatility / 100;
    const bool american = settings.greeksUseAmericanStyle;
    const int type = row.optionType;

    Texts texts;
    const double implied = optionchains::ImpliedVolatility(american, type, S, K, r, T, market);
    // The search codes are tested before scaling, as Format would print a finite code like a
    // result. A volatility of 0.25 shows as 25.0000.
    texts[ImpliedVolatility] = IsImpliedVolatilityCode(implied) ? QString::fromLatin1(kNotAvailable)
                                                                : Format(implied * 100);
    // Greeks and fair value use the historical volatility of the settings; the implied one feeds
    // only its own column.
    const OptionValues v = PriceAndGreeks(american, type, S, K, r, sigma, T);
    texts[Delta] = Format(v.delta);
    texts[Gamma] = Format(v.gamma);
    // Theta arrives per year, because T is in years, and is scaled down for display.
    texts[Theta] = Format(v.theta / kWeeksInYear);
    texts[Vega] = Format(v.vega);
    texts[Rho] = Format(v.rho);
    // A tree's error value or a price no option can have is no fair value.
    const bool priced = IsPlausiblePrice(type, v.price, S, K);
    texts[FairValue] = priced ? Format(v.price) : QString::fromLatin1(kNotAvailable);
    if (!priced || row.last.isEmpty() || row.last == QLatin1String(kNotAvailable))
        texts[Diff] = QString::fromLatin1(kNotAvailable);
    else
        texts[Diff] = Format(v.price - CPriceText(row.last).Value(), "%.6f");
    return texts;
}

} // namespace halv::optionchains
