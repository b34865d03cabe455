/*
 * Copies chart settings into the plain values of the settings sheet and back again. Fill only
 * reads the settings, while Store updates them, writes them out through CChartSettings and
 * collects flags for what changed. Both directions walk the same name tables for the study values,
 * so a value filled under one name is stored under the same one. Page fields with a negative
 * choice stand for "nothing selected" and leave the setting as it is. A new study list is the
 * exception to the storing: it is written out and returned, but the settings keep the old one.
 */
#include "controls/chart/window/settingsheetexchange.h"

#include "common/splitstring.h"
#include "controls/chart/window/chartwindowconstants.h"


namespace halv::chart {

using namespace chart::value;

namespace {

QString N(const char* name)
{
    return QString::fromLatin1(name);
}

// Puts the kind's name into the place marker of format. kind indexes kTrendlineKindNames
// unchecked, so it must come from a loop over the kinds.
QString TrendName(const char* format, int kind)
{
    return QString::fromLatin1(format).arg(QString::fromLatin1(kTrendlineKindNames[size_t(kind)]));
}

// The pages hold colours as unsigned numbers and the settings as int; the cast keeps the bits, so
// Col gets back the same number.
std::uint32_t Ref(const QColor& color)
{
    return std::uint32_t(CChartSettings::ValueOf(color));
}

QColor Col(std::uint32_t value)
{
    return CChartSettings::ColorOf(int(value));
}

// The study a "Radio Select" value belongs to, in study order.
constexpr const char* kSelects[kStudyTypes] = {kRsiSelect, kMomSelect, kRocSelect, kObvSelect, kMacdSelect,
                                               kStoSelect, kVolumeAllData, kMfSelect, kMfiSelect, kAdxSelect};

// A study value and its field on the lower studies page.
struct IntField {
    // Key in studyValues and at the same time the name the value is written under.
    const char* name;
    int LowerStudiesValues::*field;
};
// Fill and Store both loop over this table, so a further integer value needs one row here to
// travel both ways. A row with the wrong member would be filled and stored consistently, and so go
// unnoticed in a round trip.
constexpr IntField kIntFields[] = {
    {kRsiUpper, &LowerStudiesValues::rsiUpper},       {kRsiLower, &LowerStudiesValues::rsiLower},
    {kMacdShort, &LowerStudiesValues::macdShort},     {kMacdLong, &LowerStudiesValues::macdLong},
    {kMacdCustomShort, &LowerStudiesValues::macdCustomShort},
    {kMacdCustomLong, &LowerStudiesValues::macdCustomLong},
    {kStoUpper, &LowerStudiesValues::stoUpper},       {kStoLower, &LowerStudiesValues::stoLower},
    {kMfiUpper, &LowerStudiesValues::mfiUpper},       {kMfiLower, &LowerStudiesValues::mfiLower},
};
struct ColorField {
    const char* name;
    std::uint32_t LowerStudiesValues::*field;
};
// Same scheme as kIntFields for the colours that lie among the study values. The colours of the
// panes and of the studies' data and labels are not here; they belong to the colours page.
constexpr ColorField kColorFields[] = {
    {kRsiUpperColor, &LowerStudiesValues::rsiUpperColor},
    {kRsiLowerColor, &LowerStudiesValues::rsiLowerColor},
    {kObvZeroColor, &LowerStudiesValues::obvZeroColor},
    {kMomZeroColor, &LowerStudiesValues::momentumZeroColor},
    {kRocColor, &LowerStudiesValues::rocColor},
    {kMacdSignalColor, &LowerStudiesValues::macdSignalColor},
    {kMacdHistogramColor, &LowerStudiesValues::macdHistogramColor},
    {kStoUpperColor, &LowerStudiesValues::stoUpperColor},
    {kStoLowerColor, &LowerStudiesValues::stoLowerColor},
    {kStoDColor, &LowerStudiesValues::stoDColor},
    {kStoKColor, &LowerStudiesValues::stoKColor},
    {kVolumeAverageColor, &LowerStudiesValues::volumeAverageColor},
    {kMfPositiveColor, &LowerStudiesValues::positiveFlowColor},
    {kMfNegativeColor, &LowerStudiesValues::negativeFlowColor},
    {kMfiUpperColor, &LowerStudiesValues::mfiUpperColor},
    {kMfiLowerColor, &LowerStudiesValues::mfiLowerColor},
    {kAdxPlusColor, &LowerStudiesValues::plusDIColor},
    {kAdxMinusColor, &LowerStudiesValues::minusDIColor},
};

// Handles both flags and numbers by casting to int: an array starting true, false gives a text
// starting "1,0". The position in the text is the data kind.
template <typename T> QString JoinList(const std::array<T, CChartSettings::kDataKinds>& entries)
{
    QStringList parts;
    for (T e : entries)
        parts << QString::number(int(e));
    return parts.join(QLatin1Char(','));
}

QString JoinTexts(const std::array<QString, CChartSettings::kDataKinds>& entries)
{
    QString text;
    JoinStrings(QLatin1Char(','), QStringList(entries.begin(), entries.end()), text, true);
    return text;
}

// Goes through JoinStrings with the same arguments as JoinTexts, not through the plain join of
// JoinList; the position in the text is the study type.
QString JoinPeriods(const std::array<int, kStudyTypes>& periods)
{
    QStringList parts;
    for (int p : periods)
        parts << QString::number(p);
    QString text;
    JoinStrings(QLatin1Char(','), parts, text, true);
    return text;
}

} // namespace

// dataKind and interval come from the caller and not from the settings, so the sheet opens on what
// the caller passes even where s.dataType or s.intervalIndex differs.
SettingSheetValues CSettingSheetExchange::Fill(const CChartSettings& s, int dataKind, int interval)
{
    SettingSheetValues v;
    const ChartPaneSettings& p = s.pane;

    v.general.chartType = p.candleStyle;
    v.general.dataPoints = s.zoomLevel;
    v.general.showGrid = p.grid;
    v.general.gridStyle = p.gridStyle;
    // Two-way choices become button indexes, 1 for right, fixed or by items. Store compares with 1
    // to get the flag back.
    v.general.yAxisSide = p.yAxisRight ? 1 : 0;
    v.general.scale = p.fixedScale ? 1 : 0;
    v.general.scrollMode = s.scrollByItems ? 1 : 0;
    v.general.scrollPercent = s.scrollPercent;
    v.general.scrollIncrements = s.scrollItems;

    history::GeneralPageValues& d = v.data;
    d.dataType = dataKind;
    d.intervalIndex = interval;
    // With no valid kind, such as -1 from a box without selection, there is no request type to
    // look up. The -1 set here is skipped by Store, so the stored request type survives.
    d.requestType = dataKind >= 0 && dataKind < CChartSettings::kDataKinds ? s.recentType[size_t(dataKind)] : -1;
    d.exchangeFormat = s.useExchangeFormat;
    for (size_t k = 0; k < size_t(CChartSettings::kDataKinds); ++k) {
        d.mostRecentRequestType[k] = s.recentType[k];
        d.datapoints[k] = s.datapoints[k];
        d.days[k] = s.days[k];
        d.filterFlags[k] = s.filterOn[k];
        d.extendedTrades[k] = s.extendedTrades[k];
        // value() gives an empty text for a kind that has no entry.
        d.startDates[k] = s.beginDate.value(int(k));
        d.stopDates[k] = s.endDate.value(int(k));
        d.startTimes[k] = s.beginTime.value(int(k));
        d.stopTimes[k] = s.endTime.value(int(k));
        d.filterStartTimes[k] = s.beginFilterTime.value(int(k));
        d.filterStopTimes[k] = s.endFilterTime.value(int(k));
    }

    UpperStudiesValues& u = v.upper;
    u.averagesShown = p.averagesShown;
    u.exponential = p.averagesExponential;
    for (size_t k = 0; k < 3; ++k) {
        u.averageSelected[k] = p.averageSelected[k];
        u.averagePoints[k] = p.averagePoints[k];
        u.averageColor[k] = Ref(p.averageColor[k]);
    }
    u.bandsShown = p.bandsShown;
    u.bandsPeriod = p.bandsPeriod;
    u.bandsDeviations = p.bandsDeviations;
    u.bandsColor = Ref(p.bandsColor);
    // A colour that was never stored reads as 0, while width and extendable fall back to 1, so an
    // unknown kind starts as a line of width 1 that is extendable.
    for (int k = 0; k < kTrendlineKinds; ++k) {
        TrendlineStyle& style = u.kinds[size_t(k)];
        style.color = std::uint32_t(s.trendlineValues.value(TrendName(kTrendlineColor, k)));
        style.width = s.trendlineValues.value(TrendName(kTrendlineWidth, k), 1);
        style.extendable = s.trendlineValues.value(TrendName(kTrendlineExtendable, k), 1) != 0;
    }
    // For display on that page only: Store takes the background from the colours page and never
    // reads this field.
    u.sampleBackground = Ref(p.background);

    LowerStudiesValues& l = v.lower;
    l.displayed = s.studyTypes;
    // With no study displayed the page opens on study type 0; otherwise on the first in the list.
    // Store does not read it back.
    l.currentStudy = s.studyTypes.empty() ? 0 : s.studyTypes.front();
    // Index i is the study type, not the place in the displayed list, so studies that are not
    // shown keep their periods and presets too.
    for (size_t i = 0; i < size_t(kStudyTypes); ++i) {
        l.period[i] = s.studyPeriods[i];
        l.customPeriod[i] = s.studyCustomPeriods[i];
        l.preset[i] = s.studyValues.value(N(kSelects[i]));
    }
    // In l.*f.field the member access f.field binds first, then selects the field in l. Names
    // without an entry in studyValues read as 0.
    for (const IntField& f : kIntFields)
        l.*f.field = s.studyValues.value(N(f.name));
    for (const ColorField& f : kColorFields)
        l.*f.field = std::uint32_t(s.studyValues.value(N(f.name)));
    l.stoFast = s.studyValues.value(N(kStoFast)) != 0;
    l.showVolumeAverage = s.studyValues.value(N(kVolumeShowAverage)) != 0;

    ColorPageValues& c = v.colors;
    c.background = Ref(p.background);
    c.grid = Ref(p.gridColor);
    c.priceLabel = Ref(p.priceLabel);
    c.priceData = Ref(p.priceData);
    c.candleUp = Ref(p.upCandle);
    c.candleDown = Ref(p.downCandle);
    c.priceBar = Ref(p.priceBarColor);
    for (size_t i = 0; i < size_t(kStudyTypes); ++i) {
        c.studyData[i] = std::uint32_t(s.studyDataColor[i]);
        c.studyLabel[i] = std::uint32_t(s.studyLabelColor[i]);
    }
    return v;
}

// Compares before it overwrites, section by section, because the old values are the only source
// for the change flags. The settings object is modified in place, and the returned flags are the
// caller's only record of what was different.
SettingChanges CSettingSheetExchange::Store(const SettingSheetValues& v, CChartSettings& s)
{
    SettingChanges changes;
    ChartPaneSettings& p = s.pane;

    // Scalars: stored and written only when they changed.
    const auto scalar = [](auto& field, auto value, const char* name) {
        if (field == value)
            return false;
        field = value;
        // int(value) writes a flag as 0 or 1, so one helper serves numbers and flags alike.
        CChartSettings::WriteInt(N(name), int(value));
        return true;
    };
    const SettingPageValues& g = v.general;
    // Visibility and style share one flag. With |= the second call still runs when the first has
    // already reported a change; a short-circuiting || would skip storing the style.
    changes.grid |= scalar(p.grid, g.showGrid, kGrid);
    // A negative index means that the page had no selection; storing it would replace a valid
    // style.
    if (g.gridStyle >= 0)
        changes.grid |= scalar(p.gridStyle, g.gridStyle, kGridStyle);
    if (g.chartType >= 0)
        changes.priceStyle = scalar(p.candleStyle, g.chartType, kCandleStyle);
    if (g.dataPoints >= 0)
        changes.zoom = scalar(s.zoomLevel, g.dataPoints, kPtsIndex);
    // The results of the scroll settings are dropped, since SettingChanges has no field for them.
    if (g.scrollMode >= 0)
        scalar(s.scrollByItems, g.scrollMode == 1, kScrollingByItems);
    scalar(s.scrollItems, g.scrollIncrements, kScrollItems);
    scalar(s.scrollPercent, g.scrollPercent, kScrollPercent);
    if (g.yAxisSide >= 0)
        changes.yAxis = scalar(p.yAxisRight, g.yAxisSide == 1, kYAxisRight);
    if (g.scale >= 0)
        scalar(p.fixedScale, g.scale == 1, kFixedScale);
    // A request for this one OK, passed on to the caller and not stored.
    changes.rescale = g.resetNow;

    const history::GeneralPageValues& d = v.data;
    // Checked at both ends, unlike the general page: the data kind is used elsewhere as an array
    // index, so a value outside the range must not reach the settings.
    if (d.requestType >= 0 && d.requestType < CChartSettings::kRequestTypes)
        scalar(s.requestType, d.requestType, kRequestType);
    if (d.dataType >= 0 && d.dataType < CChartSettings::kDataKinds)
        changes.dataKind = scalar(s.dataType, d.dataType, kDataType);
    if (d.intervalIndex >= 0 && d.intervalIndex < CChartSettings::kIntervals)
        changes.interval = scalar(s.intervalIndex, d.intervalIndex, kIntervalIndex);

    // The data lists, written in every case.
    for (size_t k = 0; k < size_t(CChartSettings::kDataKinds); ++k) {
        // The lists are taken over whole for all kinds, not just the selected one. Changes in them
        // raise no flag; from the data page only a new kind or interval does.
        s.recentType[k] = d.mostRecentRequestType[k];
        s.datapoints[k] = d.datapoints[k];
        s.days[k] = d.days[k];
        s.filterOn[k] = d.filterFlags[k];
        s.extendedTrades[k] = d.extendedTrades[k];
        s.beginDate[int(k)] = d.startDates[k];
        s.endDate[int(k)] = d.stopDates[k];
        s.beginTime[int(k)] = d.startTimes[k];
        s.endTime[int(k)] = d.stopTimes[k];
        s.beginFilterTime[int(k)] = d.filterStartTimes[k];
        s.endFilterTime[int(k)] = d.filterStopTimes[k];
    }
    s.useExchangeFormat = d.exchangeFormat;
    CChartSettings::WriteText(N(kExtendedTrades), JoinList(d.extendedTrades));
    CChartSettings::WriteText(N(kRecentType), JoinList(d.mostRecentRequestType));
    CChartSettings::WriteText(N(kDatapoints), JoinList(d.datapoints));
    CChartSettings::WriteText(N(kDays), JoinList(d.days));
    CChartSettings::WriteText(N(kFilterOn), JoinList(d.filterFlags));
    CChartSettings::WriteText(N(kBeginDate), JoinTexts(d.startDates));
    CChartSettings::WriteText(N(kBeginTime), JoinTexts(d.startTimes));
    CChartSettings::WriteText(N(kBeginFilterTime), JoinTexts(d.filterStartTimes));
    CChartSettings::WriteText(N(kEndDate), JoinTexts(d.stopDates));
    CChartSettings::WriteText(N(kEndTime), JoinTexts(d.stopTimes));
    CChartSettings::WriteText(N(kEndFilterTime), JoinTexts(d.filterStopTimes));
    CChartSettings::WriteInt(N(kUseExchangeFormat), d.exchangeFormat ? 1 : 0);

    // The price pane's overlays and the trendline styles.
    const UpperStudiesValues& u = v.upper;
    // Overlay fields are only compared and assigned here; writing follows below from p, which by
    // then holds the new values. The comparison is exact for the deviations as well, so the
    // smallest difference counts as a change.
    const auto overlay = [&changes](auto& field, auto value) {
        if (!(field == value)) {
            field = value;
            changes.overlays = true;
        }
    };
    overlay(p.averagesShown, u.averagesShown);
    overlay(p.averagesExponential, u.exponential);
    for (size_t k = 0; k < 3; ++k) {
        overlay(p.averageSelected[k], u.averageSelected[k]);
        overlay(p.averagePoints[k], u.averagePoints[k]);
        overlay(p.averageColor[k], Col(u.averageColor[k]));
    }
    overlay(p.bandsShown, u.bandsShown);
    overlay(p.bandsPeriod, u.bandsPeriod);
    overlay(p.bandsDeviations, u.bandsDeviations);
    overlay(p.bandsColor, Col(u.bandsColor));
    CChartSettings::WriteInt(N(kAveragesShown), p.averagesShown ? 1 : 0);
    CChartSettings::WriteInt(N(kAverageExponential), p.averagesExponential ? 1 : 0);
    // The names count the averages from 1 while the arrays count from 0: k = 0 is written under
    // number 1. The study names further down count from 0.
    for (int k = 0; k < ChartPaneSettings::kAverages; ++k) {
        CChartSettings::WriteInt(QString::fromLatin1(kAverageSelect).arg(k + 1), p.averageSelected[size_t(k)]);
        CChartSettings::WriteInt(QString::fromLatin1(kAveragePoints).arg(k + 1), p.averagePoints[size_t(k)]);
        CChartSettings::WriteInt(QString::fromLatin1(kAverageColor).arg(k + 1),
                                 CChartSettings::ValueOf(p.averageColor[size_t(k)]));
    }
    CChartSettings::WriteInt(N(kBandsShown), p.bandsShown ? 1 : 0);
    CChartSettings::WriteInt(N(kBandsColor), CChartSettings::ValueOf(p.bandsColor));
    CChartSettings::WriteInt(N(kBandsPeriod), p.bandsPeriod);
    CChartSettings::WriteDouble(N(kBandsDeviations), p.bandsDeviations);
    for (int k = 0; k < kTrendlineKinds; ++k) {
        const TrendlineStyle& style = u.kinds[size_t(k)];
        // The three parts are brought to int so that they can share one loop and one map;
        // extendable becomes 1 or 0.
        for (const auto& [format, value] : {std::pair{kTrendlineColor, int(style.color)},
                                            std::pair{kTrendlineWidth, style.width},
                                            std::pair{kTrendlineExtendable, style.extendable ? 1 : 0}}) {
            const QString name = TrendName(format, k);
            // A name without an entry compares as 0 here, so storing width 1 for the first time
            // counts as a change. The test must come before the assignment below it.
            if (s.trendlineValues.value(name) != value)
                changes.trendlines = true;
            s.trendlineValues[name] = value;
            CChartSettings::WriteInt(name, value);
        }
    }

    // The studies: periods, values and colours, all written.
    const LowerStudiesValues& l = v.lower;
    // The list itself is written here; the window's resizer takes it over
    // with the panes' shares and states (the old list tells it who stays).
    changes.studyList = l.displayed != s.studyTypes;
    // An order change alone counts too, since the lists are compared element by element.
    if (changes.studyList) {
        changes.studyTypes = l.displayed;
        // The count tells how many entries are valid. Going from three studies to two writes count
        // 2 and entries 0 and 1, and entry 2 is not cleared.
        CChartSettings::WriteInt(N(kStudyCount), int(l.displayed.size()));
        for (size_t i = 0; i < l.displayed.size(); ++i)
            CChartSettings::WriteInt(QString::fromLatin1(kStudyType).arg(i), l.displayed[i]);
    }
    // Updates the map, writes the value in every case, and raises the flag only for a difference.
    // A missing name compares as 0, so a first 0 is no change.
    const auto study = [&](const QString& name, int value) {
        if (s.studyValues.value(name) != value)
            changes.studyParameters = true;
        s.studyValues[name] = value;
        CChartSettings::WriteInt(name, value);
    };
    // Compared before the assignments below, after which the arrays would be equal. Both period
    // sets share the flag with the study values.
    if (l.period != s.studyPeriods || l.customPeriod != s.studyCustomPeriods)
        changes.studyParameters = true;
    s.studyPeriods = l.period;
    s.studyCustomPeriods = l.customPeriod;
    CChartSettings::WriteText(N(kStudyPeriods), JoinPeriods(s.studyPeriods));
    CChartSettings::WriteText(N(kStudyCustomPeriods), JoinPeriods(s.studyCustomPeriods));
    // The volume study's preset is narrowed to a flag: 1 stays 1, anything else, such as -1 or 2,
    // becomes 0. The other studies keep their preset number as it is.
    for (size_t i = 0; i < size_t(kStudyTypes); ++i)
        study(N(kSelects[i]), i == size_t(kVolumeStudy) ? (l.preset[i] == 1 ? 1 : 0) : l.preset[i]);
    for (const IntField& f : kIntFields)
        study(N(f.name), l.*f.field);
    study(N(kStoFast), l.stoFast ? 1 : 0);
    study(N(kVolumeShowAverage), l.showVolumeAverage ? 1 : 0);
    // These colours go through study, so a change in them is reported as studyParameters and not
    // as colors.
    for (const ColorField& f : kColorFields)
        study(N(f.name), int(l.*f.field));

    const ColorPageValues& c = v.colors;
    // Compares as QColor, after conversion, but writes the page's number itself, even when nothing
    // changed.
    const auto color = [&changes](QColor& field, std::uint32_t value, const char* name) {
        const QColor next = Col(value);
        if (field != next) {
            field = next;
            changes.colors = true;
        }
        CChartSettings::WriteInt(N(name), int(value));
    };
    color(p.background, c.background, kBackground);
    color(p.gridColor, c.grid, kGridColor);
    color(p.priceLabel, c.priceLabel, kPriceLabel);
    color(p.priceData, c.priceData, kPriceData);
    color(p.upCandle, c.candleUp, kUpCandle);
    color(p.downCandle, c.candleDown, kDownCandle);
    color(p.priceBarColor, c.priceBar, kPriceBarColor);
    for (size_t i = 0; i < size_t(kStudyTypes); ++i) {
        // The tuples carry pointers to the settings' fields, because the loop variable is a copy
        // and an assignment to it would be lost. The value is an unsigned page colour, cast to int
        // for comparing and storing.
        for (auto [field, value, format] : {std::tuple{&s.studyDataColor[i], c.studyData[i], kStudyDataColor},
                                            std::tuple{&s.studyLabelColor[i], c.studyLabel[i], kStudyLabelColor}}) {
            if (*field != int(value))
                changes.colors = true;
            *field = int(value);
            CChartSettings::WriteInt(QString::fromLatin1(format).arg(i), int(value));
        }
    }
    // Runs last, when the periods, values and colours are all in s; s.studyTypes is still the old
    // list at this point.
    s.ApplyStudyValues();
    return changes;
}

} // namespace halv::chart
