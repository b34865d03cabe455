/*
 * Copies the settings into the pages' values and back, field by field. Fill and TakeBack mirror
 * each other, so a field added to one needs its line in the other or the user's choice is lost.
 * The interval index is not a settings field: it goes in as an argument and comes back as the
 * result.
 */
#include "controls/timesales/window/tnssettingspages.h"

#include "controls/timesales/pages/colorspage.h"
#include "controls/timesales/pages/generalpage.h"
#include "controls/timesales/window/tnssettings.h"

namespace halv::timesales {

using history::GeneralPageValues;

void CTNSSettingsPages::Fill(const CTNSSettings& s, int intervalIndex, timesales::CGeneralPage& general,
                             timesales::CColorsPage& colors)
{
    GeneralPageValues& v = general.values();
    // Cut to the length the page's face name may have.
    v.fontFace = s.fontFace.left(history::kFaceNameMax);
    v.bold = s.bold;
    v.italic = s.italic;
    v.underline = s.underline;
    v.strikeOut = s.strikeOut;
    v.pointSize = s.pointSize;
    v.requestType = s.requestType;
    v.exchangeFormat = s.exchangeFormat;
    // Starts unticked each time, so saving the request fields as defaults has to be chosen anew
    // for each run of the sheet.
    v.saveAsDefault = false;
    v.quoteUpdates = s.quoteUpdates == 1;
    v.dataType = s.dataType;
    v.intervalIndex = intervalIndex;
    v.extendedTrades = s.extended;
    v.datapoints = s.datapoints;
    v.days = s.days;
    v.filterFlags = s.filterChecked;
    v.mostRecentRequestType = s.recentTypes;
    v.startDates = s.beginDate;
    v.startTimes = s.beginTime;
    v.filterStartTimes = s.beginFilterTime;
    v.stopDates = s.endDate;
    v.stopTimes = s.endTime;
    v.filterStopTimes = s.endFilterTime;
    colors.SetColors(timesales::TnsColors::FromArray(s.colours));
}

// Changes only the fields in memory; storing them is left to CTNSSettings::Save.
int CTNSSettingsPages::TakeBack(timesales::CGeneralPage& general, const timesales::CColorsPage& colors,
                                CTNSSettings& s)
{
    const GeneralPageValues& v = general.values();
    s.fontFace = v.fontFace;
    s.bold = v.bold;
    s.italic = v.italic;
    s.underline = v.underline;
    s.strikeOut = v.strikeOut;
    s.pointSize = v.pointSize;
    s.requestType = v.requestType;
    s.dataType = v.dataType;
    s.exchangeFormat = v.exchangeFormat;
    // This is the flag that lets Save write the font and request fields.
    s.saveRequestSettings = v.saveAsDefault;
    s.quoteUpdates = v.quoteUpdates ? 1 : 0;
    s.extended = v.extendedTrades;
    s.datapoints = v.datapoints;
    s.days = v.days;
    s.filterChecked = v.filterFlags;
    s.recentTypes = v.mostRecentRequestType;
    s.beginDate = v.startDates;
    s.beginTime = v.startTimes;
    s.beginFilterTime = v.filterStartTimes;
    s.endDate = v.stopDates;
    s.endTime = v.stopTimes;
    s.endFilterTime = v.filterStopTimes;
    s.colours = colors.Colors().ToArray();
    return v.intervalIndex;
}

} // namespace halv::timesales
