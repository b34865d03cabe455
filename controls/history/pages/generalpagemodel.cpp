/*
 * Runs a request settings page on two sets of state: values, stored mostly per data type, and
 * controls, what the page shows now. Open loads the controls and ends in DataTypeChange, which
 * stores the type being left, loads the new one and lets SetMode choose the enabled controls and
 * the request type. m_shown names the type the controls currently belong to, and Store writes
 * there. Open therefore has to come before any Store, and each load of controls before the next
 * one.
 */
#include "controls/history/pages/generalpagemodel.h"

#include "controls/history/pages/requestpagetexts.h"
#include "platform/leadingnumber.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace halv::history {

namespace {

// Request type of each data type for the datapoints, days and date-range
// forms; the daily days form falls back to datapoints, weekly and monthly
// know only datapoints.
constexpr int kRequestTypes[3][kPageDataTypes] = {
    {0, 3, 6, 8, 9},
    {1, 4, 6, 8, 9},
    {2, 5, 7, 8, 9},
};

bool validType(int d)
{
    return d >= 0 && d < kPageDataTypes;
}

int daysShown(int days)
{
    // Clear leaves 0 days for some types; the control shows 1 for them, and the next Store writes
    // that 1 back.
    return std::max(days, 1);
}

} // namespace

GeneralPageModel::GeneralPageModel(MessageSink messages, GeneralPageRules rules)
    : m_messages(std::move(messages)), m_rules(rules)
{
}

const char* GeneralPageModel::DataTypeName(int d)
{
    static const char* const names[kPageDataTypes] = {"Tick", "Minute", "Daily", "Weekly", "Monthly"};
    return validType(d) ? names[d] : "";
}

long long GeneralPageModel::ReadNumber(const QString& text)
{
    // As atoi reads it, but wide enough that an overlong number stays out of range.
    const QByteArray bytes = text.toLatin1();
    return Strtoll(std::string_view(bytes.constData(), size_t(bytes.size())));
}

QDate GeneralPageModel::ParseDate(const QString& text)
{
    // Characters past the eighth are ignored, so "20240315xx" reads as 15 March 2024.
    if (text.size() < 8)
        return {};
    bool y = false, m = false, d = false;
    const QDate date(text.left(4).toInt(&y), text.mid(4, 2).toInt(&m), text.mid(6, 2).toInt(&d));
    return (y && m && d) ? date : QDate();
}

QTime GeneralPageModel::ParseTime(const QString& text)
{
    if (text.size() < 6)
        return {};
    bool h = false, m = false, s = false;
    const QTime time(text.left(2).toInt(&h), text.mid(2, 2).toInt(&m), text.mid(4, 2).toInt(&s));
    // A part that does not convert gives 0, which is a valid hour, minute or second. Without the
    // flags "ab3000" would read as 00:30:00.
    return (h && m && s) ? time : QTime();
}

void GeneralPageModel::Message(const QString& text)
{
    // Without a sink the text is dropped, but the correction that led to it still takes place.
    if (m_messages)
        m_messages(text, QString::fromLatin1(kInvalidSettingCaption));
}

void GeneralPageModel::SetFontFace(const QString& face)
{
    // The description is not rebuilt here, so RebuildFontDescription has to follow, as it does in
    // Open.
    values.fontFace = face.left(kFaceNameMax);
}

QString GeneralPageModel::FontDescription() const
{
    // A bold "Courier" of size 10 gives "Courier,BOLD,Size: 10".
    QString text = values.fontFace + QLatin1Char(',');
    if (values.bold)
        text += QStringLiteral("BOLD,");
    if (values.italic)
        text += QStringLiteral("Italic,");
    if (values.underline)
        text += QStringLiteral("Underline,");
    if (values.strikeOut)
        text += QStringLiteral("StrikeOut,");
    return text + QStringLiteral("Size: ") + QString::number(double(values.pointSize), 'g', 7);
}

void GeneralPageModel::RebuildFontDescription()
{
    controls.fontDescription = FontDescription();
}

// The caller must have checked d, as it indexes the arrays directly. With onlyFullLength, as Open
// and Clear ask, a date must have exactly 8 characters and a time 6; Show also takes longer texts
// and reads their leading part.
void GeneralPageModel::ApplyPickers(int d, bool onlyFullLength)
{
    // A text that does not parse leaves its picker as it was.
    auto setDate = [&](QDate& picker, const QString& text) {
        if (onlyFullLength && text.size() != 8)
            return;
        if (const QDate date = ParseDate(text); date.isValid())
            picker = date;
    };
    auto setTime = [&](QTime& picker, const QString& text) {
        if (onlyFullLength && text.size() != 6)
            return;
        if (const QTime time = ParseTime(text); time.isValid())
            picker = time;
    };
    setDate(controls.startDate, values.startDates[d]);
    setDate(controls.stopDate, values.stopDates[d]);
    setTime(controls.startTime, values.startTimes[d]);
    setTime(controls.stopTime, values.stopTimes[d]);
    setTime(controls.filterStart, values.filterStartTimes[d]);
    setTime(controls.filterStop, values.filterStopTimes[d]);
}

void GeneralPageModel::Open(const QDateTime& now)
{
    controls.dataTypeSel = values.dataType;
    controls.intervalSel = values.intervalIndex;
    // Set before DataTypeChange, whose first step stores the controls: they then go back to the
    // type they were just loaded from.
    m_shown = values.dataType;
    // The current date and time are the fallback for stored texts that do not parse.
    controls.startDate = controls.stopDate = now.date();
    controls.startTime = controls.stopTime = controls.filterStart = controls.filterStop = now.time();
    SetFontFace(values.fontFace);
    RebuildFontDescription();

    const int d = values.dataType;
    if (validType(d)) {
        if (values.datapoints[d] > 0)
            controls.datapointsText = QString::number(values.datapoints[d]);
        controls.days = daysShown(values.days[d]);
        ApplyPickers(d, true);
        controls.filterChecked = values.filterFlags[d];
        controls.extendedTrades = values.extendedTrades[d];
    }
    controls.exchangeFormat = values.exchangeFormat;
    controls.quoteUpdates = values.quoteUpdates;
    controls.saveAsDefault = false;

    // The radio has to match the stored request type, because the Store inside DataTypeChange
    // turns it into the remembered type that then picks the mode. For Minute, 4 selects days here,
    // is stored as 4 again and comes back as days mode.
    switch (values.requestType) {
    case 0: case 3: case 6: controls.radio = kDatapointsMode; break;
    case 1: case 4: controls.radio = kDaysMode; break;
    case 2: case 5: case 7: controls.radio = kDateRangeMode; break;
    default: controls.radio = kNoMode; break;
    }

    // All of these start off, and SetMode turns on what the mode needs. With a data type out of
    // range DataTypeChange returns before that, and they stay off.
    controls.datapointsEnabled = controls.daysEnabled = false;
    controls.startDateEnabled = controls.stopDateEnabled = false;
    controls.startTimeEnabled = controls.stopTimeEnabled = false;
    controls.filterTimesEnabled = controls.filterBoxEnabled = false;
    controls.datapointsRadioEnabled = controls.daysRadioEnabled = controls.rangeRadioEnabled = false;
    controls.intervalEnabled = false;

    DataTypeChange();
}

void GeneralPageModel::Store()
{
    values.exchangeFormat = controls.exchangeFormat;
    values.saveAsDefault = controls.saveAsDefault;
    // Not controls.dataTypeSel: after a change of selection that already names the new type, while
    // the other controls still hold the old one's settings. The two flags above are shared by all
    // types and are stored even when no valid type is shown.
    const int d = m_shown;
    if (!validType(d))
        return;

    const long long datapoints = ReadNumber(controls.datapointsText);
    // 0 is accepted. A number outside the range is replaced by the default in both the value and
    // the control, so the two agree after the message.
    if (datapoints < 0 || datapoints > kMaxDatapoints) {
        values.datapoints[d] = kDefaultDatapoints;
        Message(QString::fromLatin1(m_rules.datapointsRangeText ? m_rules.datapointsRangeText
                                                                : kDatapointsRangeText));
        controls.datapointsText = QString::number(kDefaultDatapoints);
    } else {
        values.datapoints[d] = int(datapoints);
    }
    values.days[d] = controls.days;
    values.filterFlags[d] = controls.filterChecked;

    // With no mode selected, or days mode on Daily, neither branch applies and the type keeps the
    // request type remembered before.
    const int radio = controls.radio;
    if (d == kWeekly || d == kMonthly)
        values.mostRecentRequestType[d] = kRequestTypes[kDatapointsMode][d];
    else if (radio == kDatapointsMode || radio == kDateRangeMode || (radio == kDaysMode && d != kDaily))
        values.mostRecentRequestType[d] = kRequestTypes[radio][d];

    // These formats give the 8 and 6 digits that ParseDate and ParseTime read, so a stored picker
    // comes back through ApplyPickers even under its length check.
    values.startDates[d] = controls.startDate.toString(QStringLiteral("yyyyMMdd"));
    values.stopDates[d] = controls.stopDate.toString(QStringLiteral("yyyyMMdd"));
    values.startTimes[d] = controls.startTime.toString(QStringLiteral("HHmmss"));
    values.stopTimes[d] = controls.stopTime.toString(QStringLiteral("HHmmss"));
    values.filterStartTimes[d] = controls.filterStart.toString(QStringLiteral("HHmmss"));
    values.filterStopTimes[d] = controls.filterStop.toString(QStringLiteral("HHmmss"));

    values.extendedTrades[d] = controls.extendedTrades;
    values.quoteUpdates = controls.quoteUpdates;
}

void GeneralPageModel::Show(int d)
{
    if (!validType(d))
        return;
    controls.datapointsText = QString::number(values.datapoints[d]);
    controls.days = daysShown(values.days[d]);
    controls.filterChecked = values.filterFlags[d];
    controls.filterTimesEnabled = controls.filterChecked;
    ApplyPickers(d, false);
    controls.extendedTrades = values.extendedTrades[d];
    // The mode of the type being left does not carry over; DataTypeChange picks one from what this
    // type remembers.
    controls.radio = kNoMode;
}

void GeneralPageModel::DataTypeChange()
{
    // Must run before m_shown moves on, or the old type's controls would be written into the new
    // type's values.
    Store();
    values.dataType = controls.dataTypeSel;
    values.intervalIndex = controls.intervalSel;
    m_shown = values.dataType;
    const int d = m_shown;
    Show(d);
    controls.intervalEnabled = false;

    static const char* const units[kPageDataTypes] = {"Ticks", "Intervals", "Days", "Weeks", "Months"};
    // The message is all that follows here: values.requestType keeps its earlier value and no mode
    // is set.
    if (!validType(d)) {
        Message(QString::fromLatin1(kInvalidDataTypeText));
        return;
    }
    controls.unitLabel = QString::fromLatin1(units[d]);
    controls.datapointsRadioEnabled = true;
    controls.daysRadioEnabled = d == kTick || d == kMinute;
    controls.rangeRadioEnabled = d == kTick || d == kMinute || d == kDaily;
    if (d == kMinute)
        controls.intervalEnabled = true;

    // Datapoints is the mode for Weekly and Monthly, and also the fallback when the remembered
    // type matches no form, which brings a message. For Minute, a remembered 5 matches the
    // date-range row and selects that mode.
    int mode = kDatapointsMode;
    if (d == kTick || d == kMinute || d == kDaily) {
        const int recent = values.mostRecentRequestType[d];
        if (recent == kRequestTypes[kDatapointsMode][d])
            mode = kDatapointsMode;
        else if (recent == kRequestTypes[kDaysMode][d] && d != kDaily)
            mode = kDaysMode;
        else if (recent == kRequestTypes[kDateRangeMode][d])
            mode = kDateRangeMode;
        else
            Message(QString::fromLatin1(kUnknownRequestTypeText));
    }
    SetMode(mode);
}

void GeneralPageModel::SetMode(int mode)
{
    const int d = m_shown;
    controls.radio = mode;
    const bool tickOrMinute = d == kTick || d == kMinute;
    auto setRange = [&](bool on) {
        controls.startDateEnabled = controls.stopDateEnabled = on;
        controls.startTimeEnabled = controls.stopTimeEnabled = on;
    };
    switch (mode) {
    case kDatapointsMode:
        controls.daysEnabled = false;
        setRange(false);
        // Datapoints mode offers the time filter only if the page's rules allow it; the other two
        // modes offer it for every Tick or Minute request.
        controls.filterBoxEnabled = m_rules.filterWithDatapoints && tickOrMinute;
        controls.datapointsEnabled = true;
        controls.extendedEnabled = d == kTick || d == kMinute || d == kDaily;
        break;
    case kDaysMode:
        controls.datapointsEnabled = false;
        setRange(false);
        controls.daysEnabled = true;
        controls.filterBoxEnabled = tickOrMinute;
        break;
    case kDateRangeMode:
        controls.datapointsEnabled = controls.daysEnabled = false;
        setRange(true);
        controls.filterBoxEnabled = tickOrMinute;
        // Daily ranges take dates without times. This has to follow setRange(true), which has just
        // enabled the time pickers.
        if (d == kDaily)
            controls.startTimeEnabled = controls.stopTimeEnabled = false;
        break;
    default:
        // An unknown mode still lands in controls.radio, but the enabled states and the request
        // type stay as they were.
        return;
    }
    // Daily with a date range gives 7, for example; -1 means that no valid data type is shown.
    values.requestType = validType(d) ? kRequestTypes[mode][d] : -1;
}

void GeneralPageModel::FilterSwitch()
{
    controls.filterTimesEnabled = controls.filterChecked;
}

void GeneralPageModel::Clear(const QDate& today)
{
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    for (int d = 0; d < kPageDataTypes; ++d) {
        values.datapoints[d] = kDefaultDatapoints;
        values.days[d] = 0;
        values.filterFlags[d] = false;
        values.extendedTrades[d] = false;
        values.startDates[d] = values.stopDates[d] = date;
        values.startTimes[d] = values.filterStartTimes[d] = QString::fromLatin1(kSessionStart);
        values.stopTimes[d] = values.filterStopTimes[d] = QString::fromLatin1(kSessionStop);
    }
    // These come after the loop, which sets the days of every type to 0.
    values.days[kTick] = 1;
    values.days[kMinute] = 5;

    // Only the control is set; the Store inside DataTypeChange copies it to values.
    controls.saveAsDefault = true;
    values.exchangeFormat = controls.exchangeFormat = true;
    values.quoteUpdates = controls.quoteUpdates = false;
    // The cleared values must reach the controls before DataTypeChange, because its Store would
    // otherwise write the old control contents back over the shown type.
    const int d = m_shown;
    if (validType(d)) {
        controls.extendedTrades = values.extendedTrades[d];
        controls.datapointsText = QString::number(values.datapoints[d]);
        controls.days = daysShown(values.days[d]);
        ApplyPickers(d, true);
        controls.filterChecked = values.filterFlags[d];
    }
    // The radio and the remembered request types were not cleared, so a valid mode selected for
    // the shown type survives the reset.
    DataTypeChange();
}

bool GeneralPageModel::Apply()
{
    // A bad datapoints number does not stop the apply: Store replaces it with the default, so the
    // result is true in every case.
    Store();
    return true;
}

} // namespace halv::history
