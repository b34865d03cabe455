/*
 * Builds the status bar's texts from printf formats, handing strings over as UTF-8, which
 * QString::asprintf expects for %s.
 */
#include "controls/optionchains/engine/greeksstatus.h"

#include "controls/optionchains/engine/greeksconstants.h"

namespace halv::optionchains {

QString CGreeksStatus::CountsText(int calls, int puts, const QString& text, int enabledAlerts)
{
    // The temporary bytes live until the whole call is done, so the pointer stays valid.
    return QString::asprintf(kStatusCountsFormat, calls, puts, text.toUtf8().constData(), enabledAlerts);
}

// The first flag set wins, in the order on request, always, timer; with none set, GreeksText shows
// no mode.
QString CGreeksStatus::ModeText(const COptionChainsSettings& settings)
{
    if (settings.greeksCalcOnRequest)
        return QString::fromLatin1(kModeOnRequest);
    if (settings.greeksCalcAlways)
        return QString::fromLatin1(kModeAlways);
    if (settings.greeksCalcTimer)
        return QString::asprintf(kModeTimerFormat, settings.greeksTimerMinutes.toUtf8().constData());
    return {};
}

QString CGreeksStatus::GreeksText(const COptionChainsSettings& settings)
{
    return QString::asprintf(kStatusGreeksFormat, ModeText(settings).toUtf8().constData(),
                             settings.greeksHistoricalVolatility, settings.greeksInterestRate,
                             settings.greeksUseAmericanStyle ? kAmericanStyleText : kEuropeanStyleText);
}

} // namespace halv::optionchains
