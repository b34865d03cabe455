/*
 * Loads the window's settings from stored texts, keeps them as plain fields and writes them back.
 * Load reads the simple values first, then takes over values under older names, then the comma
 * lists with one entry per data type, and last the columns of each view through LoadColumns. The
 * list readers rely on flags set by the older values, so that order matters. Save writes the
 * request fields only when saveRequestSettings is set, but colours, symbols and columns on each
 * call. In a view, names, ids, widths and visible describe the same columns by position and must
 * change together.
 */
#include "controls/timesales/window/tnssettings.h"

#include "controls/timesales/pages/tnscolors.h"
#include "controls/timesales/window/appsetting.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "common/appsetting.h"
#include "common/splitcommalist.h"
#include "platform/colortext.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <cstdlib>

namespace halv::timesales {

namespace {

using namespace timesales;

const std::array<uint32_t, 9> kDefaultColours = TnsColors{}.ToArray();
const char* const kColourNames[9] = {"ColorBackgroundOne",   "ColorBackgroundTwo",      "ColorForeground",
                                     "ColorUpTick",          "ColorDownTick",           "ColorQuoteBackground",
                                     "ColorQuoteForeground", "ColorExtendedBackground", "ColorExtendedForeground"};
// Fills the places a stored list is too short for, by data type: tick, minute, daily, weekly,
// monthly.
constexpr int kShortDatapoints[5] = {1000, 1000, 0, 0, 0};
constexpr int kShortDays[5] = {1, 5, 0, 0, 0};
// Used when no days list is stored at all. It differs from kShortDays for minutes: a stored "3"
// gives 3,5,0,0,0, while a missing list gives 1,1,0,0,0.
constexpr int kMissingDays[5] = {1, 1, 0, 0, 0};
constexpr char kWidthPad[] = "59";

// The stored value names of one view, with the columns it falls back on.
struct ViewNames {
    const char* count;
    const char* list;
    const char* widths;
    int defaultCount;
    const char* defaultList;
    const char* defaultWidths;
};
// Indexed by View. Each count equals the number of names and of widths beside it (13, 8 and 7), so
// a column added to one must be added to the others.
constexpr ViewNames kViews[3] = {
    {"NumVisibleTickCols", "TickColumnList", "TickColumnWidths", 13,
     "Time,Date,Price,Inc Vol,Bid,Ask,Volume,B Size,A Size,TickID,Info,Mkt Center,Trade Conditions",
     "67,63,59,43,59,59,69,43,43,39,39,68,68"},
    {"NumVisibleIntervalCols", "IntervalColumnList", "IntervalColumnWidths", 8,
     "Date,Time,Open,High,Low,Close,Inc Vol,Volume", "67,63,59,59,59,59,69,79"},
    {"NumVisibleHistoryCols", "HistoryColumnList", "HistoryColumnWidths", 7,
     "Date,Open,High,Low,Close,Volume,Open Int", "67,59,59,59,59,89,69"},
};

// Store columns by name: Date 0 .. Trade Conditions 17.
const char* const kStoreNames[] = {"Date", "Time",   "Open",   "High",   "Low",  "Close",      "Price",
                                   "Bid",  "B Size", "Ask",    "A Size", "Open Int", "Inc Vol", "Volume",
                                   "TickID", "Info", "Mkt Center", "Trade Conditions"};

QStringList Split(const QString& text)
{
    QStringList out;
    SplitCommaList(text, out);
    return out;
}

// Writes one entry per data type, zeros included, because the position alone tells which type a
// number belongs to.
QString JoinNumbers(const std::array<int, 5>& v)
{
    QStringList parts;
    for (int n : v)
        parts << QString::number(n);
    return parts.join(u',');
}

QString JoinFlags(const std::array<bool, 5>& v)
{
    QStringList parts;
    for (bool b : v)
        parts << QString::number(b ? 1 : 0);
    return parts.join(u',');
}

QString JoinTexts(const std::array<QString, 5>& v)
{
    return QStringList(v.begin(), v.end()).join(u',');
}

} // namespace

// Gives usable request defaults before Load. The views have their default visible count here but
// no names or ids yet, so their columns can be used only after Load or SetVisibleColumns has
// filled them.
CTNSSettings::CTNSSettings()
{
    colours = kDefaultColours;
    datapoints.fill(1000);
    for (int t = 0; t < kDataTypes; ++t) {
        recentTypes[size_t(t)] = kDefaultRequestTypes[t];
        beginTime[size_t(t)] = beginFilterTime[size_t(t)] = QStringLiteral("093000");
        endTime[size_t(t)] = endFilterTime[size_t(t)] = QStringLiteral("160000");
    }
    for (int v = 0; v < ViewCount; ++v)
        views[size_t(v)].visible = kViews[v].defaultCount;
}

// The view is clamped to 0..2. LoadColumns appends names a stored list lacks in the order given
// here, so this order decides where they land.
const QStringList& CTNSSettings::KnownColumns(int view)
{
    static const QStringList known[3] = {
        {"Date", "Time", "Price", "Inc Vol", "Bid", "Ask", "Volume", "B Size", "A Size", "TickID", "Info",
         "Mkt Center", "Trade Conditions"},
        {"Date", "Time", "Inc Vol", "Volume", "Open", "High", "Low", "Close"},
        {"Date", "Volume", "Open", "High", "Low", "Close", "Open Int"},
    };
    return known[std::clamp(view, 0, 2)];
}

// The id is the position in kStoreNames, but the view's own list is asked first: "Price" gives 6
// in the tick view and -1 in the history view.
int CTNSSettings::ColumnId(int view, const QString& name)
{
    if (!KnownColumns(view).contains(name))
        return -1;
    for (int i = 0; i < int(std::size(kStoreNames)); ++i)
        if (name == QLatin1String(kStoreNames[i]))
            return i;
    return -1;
}

void CTNSSettings::Load(const QString& today)
{
    QString text;
    // Each successful read replaces the shared text, so a value must be converted or copied before
    // the next one is read.
    auto read = [&text](const char* name) {
        return ReadAppSetting(kSettingsKey, QString::fromLatin1(name), text, {kAppSettingBytes});
    };

    fontFace = read("FontFace") ? text.left(kMaxFaceChars) : QStringLiteral("Arial");
    bold = read("FontBold") && Atoi(text) == 1;
    italic = read("FontItalic") && Atoi(text) == 1;
    underline = read("FontUnderline") && Atoi(text) == 1;
    strikeOut = read("FontStrikeOut") && Atoi(text) == 1;
    pointSize = read("FontSize") ? float(Atof(text)) : 8.0f;
    // Written as a negated range so that a value that is not a number fails too and becomes 8, as
    // do zero, negatives and sizes above 72.
    if (!(pointSize > 0 && pointSize <= kMaxPointSize))
        pointSize = 8;
    // A colour that does not read as one keeps its default.
    for (int i = 0; i < 9; ++i)
        colours[size_t(i)] = (read(kColourNames[i]) ? ColorFromText(text) : std::nullopt)
                                 .value_or(kDefaultColours[size_t(i)]);

    symbols.clear();
    if (read("Symbols"))
        symbols = Split(text).mid(0, kRecentSymbolsShown);
    // Without a stored value the flags stay as they were; a list that is too short switches the
    // remaining types off.
    if (read("EnableExtendedTradeUpdates")) {
        const QStringList parts = Split(text);
        for (int t = 0; t < kDataTypes; ++t)
            extended[size_t(t)] = t < parts.size() && Atoi(parts[t]) > 0;
    }

    // Older values: each one found decides its field unless the newer list exists.
    std::array<bool, kDataTypes> oldPoints{}, oldDays{}, oldBeginDate{}, oldBeginFilter{}, oldEndDate{}, oldEndFilter{},
        oldFilter{}, oldType{};
    bool displayDecimal = false;
    // Applies the value while the shared text still holds it, then deletes the stored one. The
    // flag set by each apply keeps the defaults below from overwriting the field when the newer
    // list is missing.
    auto older = [&](const char* name, auto apply) {
        if (read(name)) {
            apply();
            DeleteAppSetting(QString::fromLatin1(name));
        }
    };
    older("RequestIntervalFilterChecked", [&] { filterChecked[1] = Atoi(text) > 0, oldFilter[1] = true; });
    older("RequestTickFilterChecked", [&] { filterChecked[0] = Atoi(text) > 0, oldFilter[0] = true; });
    // One older number serves the daily, weekly and monthly types: "250" sets places 2, 3 and 4 to
    // 250.
    older("RequestDayWeekMonthDatapoints", [&] {
        for (int t = 2; t < 5; ++t)
            datapoints[size_t(t)] = Atoi(text), oldPoints[size_t(t)] = true;
    });
    older("RequestTickDatapoints", [&] { datapoints[0] = Atoi(text), oldPoints[0] = true; });
    older("RequestTickDays", [&] { days[0] = Atoi(text), oldDays[0] = true; });
    older("RequestTickBeginDate", [&] { beginDate[0] = text, oldBeginDate[0] = true; });
    older("RequestTickBeginFilterTime", [&] { beginFilterTime[0] = text, oldBeginFilter[0] = true; });
    older("RequestTickEndDate", [&] { endDate[0] = text, oldEndDate[0] = true; });
    older("RequestTickEndFilterTime", [&] { endFilterTime[0] = text, oldEndFilter[0] = true; });
    older("RequestIntervalDatapoints", [&] { datapoints[1] = Atoi(text), oldPoints[1] = true; });
    older("RequestIntervalDays", [&] { days[1] = Atoi(text), oldDays[1] = true; });
    older("RequestIntervalBeginDate", [&] { beginDate[1] = text, oldBeginDate[1] = true; });
    older("RequestIntervalBeginFilterTime", [&] { beginFilterTime[1] = text, oldBeginFilter[1] = true; });
    older("RequestIntervalEndDate", [&] { endDate[1] = text, oldEndDate[1] = true; });
    older("RequestIntervalEndFilterTime", [&] { endFilterTime[1] = text, oldEndFilter[1] = true; });
    older("DefaultTickRequest", [&] { recentTypes[0] = Atoi(text), oldType[0] = true; });
    older("DefaultIntervalRequest", [&] { recentTypes[1] = Atoi(text), oldType[1] = true; });
    // The meaning is reversed: a stored 1 turns the exchange format off. The flag stops the
    // default further down from turning it on again.
    older("DisplayDecimal", [&] { exchangeFormat = Atoi(text) != 1, displayDecimal = true; });

    const std::array<QString, 5> todays = {today, today, today, today, today};
    const std::array<QString, 5> startTimes = {"093000", "093000", "", "", ""};
    const std::array<QString, 5> stopTimes = {"160000", "160000", "", "", ""};
    // A stored list decides all five places, even those an older value has set. Datapoints "500"
    // give 500,1000,0,0,0. Without a list, only places no older value has set take the default: an
    // older tick count of 300 gives 300,1000,0,0,0.
    auto numbers = [&](const char* name, std::array<int, 5>& field, const int* shortDefault, const int* missingDefault,
                       const std::array<bool, 5>& fromOlder) {
        if (read(name)) {
            const QStringList parts = Split(text);
            for (int t = 0; t < kDataTypes; ++t)
                field[size_t(t)] = t < parts.size() ? Atoi(parts[t]) : shortDefault[t];
        } else {
            for (int t = 0; t < kDataTypes; ++t)
                if (!fromOlder[size_t(t)])
                    field[size_t(t)] = missingDefault[t];
        }
    };
    // Works like numbers, but one set of defaults serves both a short list and a missing one.
    auto texts = [&](const char* name, std::array<QString, 5>& field, const std::array<QString, 5>& def,
                     const std::array<bool, 5>& fromOlder) {
        if (read(name)) {
            const QStringList parts = Split(text);
            for (int t = 0; t < kDataTypes; ++t)
                field[size_t(t)] = t < parts.size() ? parts[t] : def[size_t(t)];
        } else {
            for (int t = 0; t < kDataTypes; ++t)
                if (!fromOlder[size_t(t)])
                    field[size_t(t)] = def[size_t(t)];
        }
    };
    numbers("RequestDatapoints", datapoints, kShortDatapoints, kShortDatapoints, oldPoints);
    numbers("RequestDays", days, kShortDays, kMissingDays, oldDays);
    const std::array<bool, 5> none{};
    texts("RequestBeginDate", beginDate, todays, oldBeginDate);
    texts("RequestBeginTime", beginTime, startTimes, none);
    texts("RequestBeginFilterTime", beginFilterTime, startTimes, oldBeginFilter);
    texts("RequestEndDate", endDate, todays, oldEndDate);
    texts("RequestEndTime", endTime, stopTimes, none);
    texts("RequestEndFilterTime", endFilterTime, stopTimes, oldEndFilter);
    // The flags pass through integers so that numbers can read them. They start from the current
    // values, because places marked in oldFilter are left untouched when the list is missing.
    std::array<int, 5> flags{};
    for (int t = 0; t < kDataTypes; ++t)
        flags[size_t(t)] = filterChecked[size_t(t)];
    constexpr int kNoFlags[5] = {0, 0, 0, 0, 0};
    numbers("RequestFilterChecked", flags, kNoFlags, kNoFlags, oldFilter);
    for (int t = 0; t < kDataTypes; ++t)
        filterChecked[size_t(t)] = flags[size_t(t)] > 0;
    numbers("MostRecentRequestTypes", recentTypes, kDefaultRequestTypes, kDefaultRequestTypes, oldType);
    // Keeps stored request types within 0..9, the same range that requestType is held to below.
    for (int& type : recentTypes)
        type = std::clamp(type, 0, 9);

    // The newer value wins over DisplayDecimal. Only the exact text "1" turns the format on; with
    // neither value stored it is on.
    if (read("ExchangeFormat"))
        exchangeFormat = text == QLatin1String("1");
    else if (!displayDecimal)
        exchangeFormat = true;
    quoteUpdates = read("EnableQuoteUpdates") && Atoi(text) > 0 ? 1 : 0;
    dataType = read("DataType") ? std::clamp(Atoi(text), 0, kDataTypes - 1) : 0;
    minuteInterval = read("MinuteInterval") ? text : QString();
    requestType = read("RequestType") ? std::clamp(Atoi(text), 0, 9) : 0;
    previousRequestType = read("PreviousRequestType") ? Atoi(text) : 0;
    for (int v = 0; v < ViewCount; ++v)
        LoadColumns(v);
}

// The count, names and widths stand or fall together: if one of the three is not stored, all of
// them come from the defaults, since a stored width list would not fit a default column order. In
// that case defaultWidths is set as well.
void CTNSSettings::LoadColumns(int view)
{
    const ViewNames& n = kViews[view];
    Columns& c = views[size_t(view)];
    const QStringList& known = KnownColumns(view);
    QString text;
    bool defaults = false;
    QStringList work;
    c.defaultWidths = false;
    auto takeDefaults = [&] {
        c.visible = n.defaultCount;
        work = Split(QString::fromLatin1(n.defaultList));
        c.widths = Split(QString::fromLatin1(n.defaultWidths));
        defaults = true;
    };
    if (ReadAppSetting(kSettingsKey, QString::fromLatin1(n.count), text))
        c.visible = Atoi(text);
    else
        takeDefaults();
    if (ReadAppSetting(kSettingsKey, QString::fromLatin1(n.list), text) && !defaults) {
        for (const QString& name : known)
            if (!text.contains(name))
                text += u',' + name;
        work = Split(text);
    } else {
        if (!defaults)
            takeDefaults();
        work = Split(QString::fromLatin1(n.defaultList));
    }
    if (ReadAppSetting(kSettingsKey, QString::fromLatin1(n.widths), text) && !defaults) {
        c.widths = Split(text);
    } else {
        if (!defaults)
            takeDefaults();
        c.widths = Split(QString::fromLatin1(n.defaultWidths));
        c.defaultWidths = true;
    }
    // Stored lists are untrusted: the count stays within the known columns,
    // unknown or repeated visible names drop out, the id table only grows
    // with the names it holds.
    c.visible = std::clamp(c.visible, 0, int(known.size()));
    c.names.clear();
    c.ids.clear();
    // Fills the visible places first, then keeps the other known names as hidden ones. A dropped
    // name does not use up a place: in the history view, a count of 2 with "Date,Foo,Open" shows
    // Date and Open with ids 0 and 2.
    for (const QString& name : work) {
        if (c.ids.size() < size_t(c.visible)) {
            const int id = ColumnId(view, name);
            if (id < 0 || c.names.contains(name))
                continue;
            c.names << name;
            // Grows in step with the names while places are left, so ids[i] belongs to names[i]
            // for each visible column.
            c.ids.push_back(id);
        } else if (known.contains(name) && !c.names.contains(name)) {
            c.names << name;
        }
    }
    // Takes the number of columns really accepted, so visible matches the ids even if the list ran
    // out of usable names early.
    c.visible = int(c.ids.size());
    // Only pads: a list with more widths than visible columns keeps its extra entries.
    while (c.widths.size() < c.visible)
        c.widths << QString::fromLatin1(kWidthPad);
}

// Rebuilds names and ids from the two lists, while widths stay by position and do not follow a
// column that has moved. The view is clamped to 0..2.
void CTNSSettings::SetVisibleColumns(int view, const QStringList& shown, const QStringList& hidden)
{
    Columns& c = views[size_t(std::clamp(view, 0, 2))];
    c.names.clear();
    c.ids.clear();
    for (const QString& name : shown) {
        const int id = ColumnId(view, name);
        c.names << name;
        // A name the view does not know keeps its place with id 0, the Date column, so that ids
        // stays as long as the shown list.
        c.ids.push_back(id < 0 ? 0 : id);
    }
    c.names << hidden;
    c.visible = int(shown.size());
    while (c.widths.size() < c.visible)
        c.widths << QString::fromLatin1(kWidthPad);
}

void CTNSSettings::Save(int shownView, const std::vector<int>& gridWidths, bool barsExist)
{
    auto write = [](const char* name, const QString& text) {
        WriteAppSetting(kSettingsKey, QString::fromLatin1(name), text);
    };
    // These fields are stored only on request; otherwise the texts from an earlier save stay and
    // are loaded next time.
    if (saveRequestSettings) {
        write("FontFace", fontFace);
        write("FontBold", bold ? "1" : "0");
        write("FontItalic", italic ? "1" : "0");
        write("FontUnderline", underline ? "1" : "0");
        write("FontStrikeOut", strikeOut ? "1" : "0");
        write("FontSize", QString::number(double(pointSize), 'g', 7));
        write("ExchangeFormat", exchangeFormat ? "1" : "0");
        write("DataType", QString::number(dataType));
        // Without the bars the stored interval is left alone rather than replaced.
        if (barsExist)
            write("MinuteInterval", minuteInterval);
        write("RequestType", QString::number(requestType));
        write("RequestDatapoints", JoinNumbers(datapoints));
        write("RequestDays", JoinNumbers(days));
        write("RequestBeginDate", JoinTexts(beginDate));
        write("RequestBeginTime", JoinTexts(beginTime));
        write("RequestBeginFilterTime", JoinTexts(beginFilterTime));
        write("RequestEndDate", JoinTexts(endDate));
        write("RequestEndTime", JoinTexts(endTime));
        write("RequestEndFilterTime", JoinTexts(endFilterTime));
        write("RequestFilterChecked", JoinFlags(filterChecked));
        write("EnableExtendedTradeUpdates", JoinFlags(extended));
        write("EnableQuoteUpdates", QString::number(quoteUpdates));
        write("MostRecentRequestTypes", JoinNumbers(recentTypes));
    }
    write("PreviousRequestType", QString::number(previousRequestType));
    QStringList kept;
    // Empty entries are skipped before counting, so they do not take one of the ten places.
    for (const QString& s : symbols)
        if (!s.isEmpty() && kept.size() < kRecentSymbolsShown)
            kept << s;
    // Without the bars an empty list is written.
    write("Symbols", barsExist ? kept.join(u',') : QString());
    for (int i = 0; i < 9; ++i)
        write(kColourNames[i], QString::number(colours[size_t(i)]));
    // Only the view on screen has live grid widths; the other two write the widths they already
    // hold.
    for (int v = 0; v < ViewCount; ++v)
        SaveColumns(v, v == shownView ? &gridWidths : nullptr);
}

// Updates the view's own width texts first, so the fields in memory match what is stored.
void CTNSSettings::SaveColumns(int view, const std::vector<int>* gridWidths)
{
    const ViewNames& n = kViews[view];
    Columns& c = views[size_t(view)];
    if (gridWidths) {
        // Places past the visible columns, or past the grid's list, go back to "59". With two
        // visible columns, grid widths 67 and 80 and three entries, the result is "67.000000",
        // "80.000000" and "59".
        for (int i = 0; i < c.widths.size(); ++i)
            c.widths[i] = i < c.visible && size_t(i) < gridWidths->size() ? QString::number(double((*gridWidths)[size_t(i)]), 'f', 6)
                                                                          : QString::fromLatin1(kWidthPad);
    }
    // The names include the hidden ones; the count written below tells the next load where the
    // visible ones end.
    WriteAppSetting(kSettingsKey, QString::fromLatin1(n.list), c.names.join(u','));
    WriteAppSetting(kSettingsKey, QString::fromLatin1(n.widths), c.widths.join(u','));
    WriteAppSetting(kSettingsKey, QString::fromLatin1(n.count), QString::number(c.visible));
}

} // namespace halv::timesales
