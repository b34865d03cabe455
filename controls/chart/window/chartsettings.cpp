/*
 * Keeps the chart window's settings in the registry as text under one key of the current user, and
 * reads them into the fields the window and panes use. The constructor fills the per-kind dates
 * and times, which Load then overwrites entry by entry. Load reads scalars, lists, styles, periods
 * and panes in turn, and finishes with ApplyStudyValues, which copies the study values into the
 * pane settings. The static read and write helpers hold no state, so single values can be saved at
 * any time.
 */
#include "controls/chart/window/chartsettings.h"

#include "common/splitstring.h"
#include "controls/chart/pages/chartpagetexts.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "platform/leadingnumber.h"
#include "platform/registrystore.h"

namespace halv::chart {

using namespace chart::value;

namespace {

// An int setting is read into this many bytes with its terminator.
constexpr qsizetype kIntBytes = 10;
// Limits passed to readText: this one for a single double, the next for a whole comma-separated
// list.
constexpr qsizetype kDoubleBytes = 50;
constexpr qsizetype kTextBytes = 256;

// Fills the %1 of a numbered value name, for pane, study and average entries.
QString Name(const char* format, int n)
{
    return QString::fromLatin1(format).arg(n);
}

// The name serves both as the registry value name and as the key in studyValues.
struct NamedDefault {
    const char* name;
    int value;
};

// The study table, in the order it is read.
constexpr NamedDefault kStudyDefaults[] = {
    {kRsiSelect, 1}, {kRsiUpper, 70}, {kRsiLower, 30}, {kRsiUpperColor, 14204888}, {kRsiLowerColor, 9221330},
    {kObvSelect, 1}, {kObvZeroColor, 16777215},
    {kMomSelect, 1}, {kMomZeroColor, 14269322},
    {kRocSelect, 1}, {kRocColor, 12270022},
    {kMacdSelect, 1}, {kMacdShort, 8}, {kMacdLong, 17}, {kMacdCustomShort, 38}, {kMacdCustomLong, 78},
    {kMacdSignalColor, 12615935}, {kMacdHistogramColor, 11829830},
    {kStoSelect, 0}, {kStoFast, 0}, {kStoUpper, 80}, {kStoLower, 20}, {kStoUpperColor, 14204888},
    {kStoLowerColor, 9221330}, {kStoDColor, 8388863}, {kStoKColor, 0},
    {kVolumeAllData, 1}, {kVolumeShowAverage, 1}, {kVolumeAverageColor, 255},
    {kMfSelect, 1}, {kMfPositiveColor, 11829830}, {kMfNegativeColor, 255},
    {kMfiSelect, 1}, {kMfiUpper, 80}, {kMfiLower, 20}, {kMfiUpperColor, 14204888}, {kMfiLowerColor, 9221330},
    {kAdxSelect, 1}, {kAdxPlusColor, 11829830}, {kAdxMinusColor, 255},
};

// Default colours of the trendline kinds, in kind order.
constexpr int kTrendlineColors[] = {8421631, 11053056, 10526303, 5198559, 15956794, 16711808, 3717259};

} // namespace

// Every per-kind text list must hold kDataKinds entries before Load runs, because Load assigns by
// index and does not append. The defaults are today's date and the hours 09:30:00 to 16:00:00.
CChartSettings::CChartSettings(const QDate& today) : m_today(today)
{
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    for (int i = 0; i < kDataKinds; ++i) {
        beginDate << date;
        endDate << date;
        beginTime << QStringLiteral("093000");
        beginFilterTime << QStringLiteral("093000");
        endTime << QStringLiteral("160000");
        endFilterTime << QStringLiteral("160000");
    }
}

// Red is the lowest byte, then green, then blue: 14204888 gives 216, 191, 216. The cast to
// unsigned keeps the shifts well defined for a negative stored number, and bits above the third
// byte are ignored.
QColor CChartSettings::ColorOf(int value)
{
    const auto v = static_cast<unsigned>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The inverse of ColorOf for the three colour bytes; alpha is not kept.
int CChartSettings::ValueOf(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void CChartSettings::WriteInt(const QString& name, int value)
{
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, QString::number(value));
}

void CChartSettings::WriteDouble(const QString& name, double value)
{
    // Six decimals are stored, so 0.66 becomes 0.660000 and finer differences are lost.
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, QString::asprintf("%f", value));
}

void CChartSettings::WriteText(const QString& name, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, text);
}

void CChartSettings::DeleteValue(const QString& name)
{
    RegistryStore::deleteValue(RegRoot::CurrentUser, chart::kSettingsKey, name);
}

// Base of the index, bool and colour readers. The largest colour, 16777215, has eight digits and
// so fits within kIntBytes with its terminator.
int CChartSettings::ReadInt(const QString& name, int defaultValue)
{
    return RegistryStore::readNumberTextOrWriteDefault(RegRoot::CurrentUser, chart::kSettingsKey, name, defaultValue,
                                                       kIntBytes);
}

// A number outside 0..count-1 yields the default, but the stored text is not corrected. With count
// 11 and default 3, a stored 11 reads as 3 at each load.
int CChartSettings::ReadIndex(const QString& name, int defaultValue, int count)
{
    const int v = ReadInt(name, defaultValue);
    return v >= 0 && v < count ? v : defaultValue;
}

bool CChartSettings::ReadBool(const QString& name, bool defaultValue)
{
    const int v = ReadInt(name, defaultValue ? 1 : 0);
    if (v == 0 || v == 1)
        return v == 1;
    // Any number other than 0 or 1 is replaced in the registry too, unlike in ReadIndex.
    WriteInt(name, defaultValue ? 1 : 0);
    return defaultValue;
}

QColor CChartSettings::ReadColor(const QString& name, const QColor& defaultValue)
{
    return ColorOf(ReadInt(name, ValueOf(defaultValue)));
}

double CChartSettings::ReadDouble(const QString& name, double defaultValue)
{
    const double v = ReadPlainDouble(name);
    // -1 is ReadPlainDouble's mark for a missing value, so a stored -1 is also overwritten with
    // the default. Do not use this reader for settings where -1 has a meaning.
    if (v != -1)
        return v;
    WriteDouble(name, defaultValue);
    return defaultValue;
}

// Writes no default: a missing value comes back as -1, which ReadStudyPanes relies on to reject a
// pane without a top.
double CChartSettings::ReadPlainDouble(const QString& name)
{
    const auto text = RegistryStore::readText(RegRoot::CurrentUser, chart::kSettingsKey, name, {kDoubleBytes});
    return text ? Atof(QStringView(*text)) : -1;
}

// A missing value and an empty one look alike to the callers, and both count as nothing stored.
QString CChartSettings::ReadTextValue(const QString& name)
{
    return RegistryStore::readText(RegRoot::CurrentUser, chart::kSettingsKey, name, {kTextBytes}).value_or(QString());
}

// On false, entries still holds what an earlier call left in it, so callers may use it only after
// true.
bool CChartSettings::ReadList(const QString& name, QStringList& entries)
{
    const QString text = ReadTextValue(name);
    if (text.isEmpty())
        return false;
    SplitString(QLatin1Char(','), text, entries);
    // The callers index containers of kDataKinds entries by position, so surplus entries must be
    // cut here. A shorter list is fine: the remaining kinds keep their values.
    if (entries.size() > kDataKinds)
        entries = entries.mid(0, kDataKinds);
    return true;
}

// On entry periods must hold the defaults, which stay for every study without a stored value. The
// joined text is used when there is one; otherwise the single values named by the key, a space and
// the study number are gathered and written back joined.
void CChartSettings::ReadPeriods(const char* name, std::array<int, kStudies>& periods)
{
    const QString key = QString::fromLatin1(name);
    QString text = ReadTextValue(key);
    if (text.isEmpty()) {
        // The older storage kept one value per study: carried over once.
        QStringList joined;
        for (int i = 0; i < kStudies; ++i) {
            const QString old = key + QLatin1Char(' ') + QString::number(i);
            if (const auto stored = RegistryStore::readText(RegRoot::CurrentUser, chart::kSettingsKey, old,
                                                            {kIntBytes})) {
                periods[size_t(i)] = Atoi(QStringView(*stored));
                DeleteValue(old);
            } else if (RegistryStore::value(RegRoot::CurrentUser, chart::kSettingsKey, old)) {
                DeleteValue(old);
            }
            // Defaults are joined too, so each study keeps its place in the list.
            joined << QString::number(periods[size_t(i)]);
        }
        JoinStrings(QLatin1Char(','), joined, text, true);
        // Once this text exists, later loads skip the branch and no longer look for the single
        // values.
        WriteText(key, text);
    }
    QStringList entries;
    SplitString(QLatin1Char(','), text, entries);
    // A list shorter than kStudies leaves the later periods untouched, and surplus entries are
    // ignored.
    for (int i = 0; i < kStudies && i < entries.size(); ++i)
        periods[size_t(i)] = Atoi(QStringView(entries[i]));
}

void CChartSettings::ReadStudyPanes()
{
    studyTypes.clear();
    paneTops = {0.0};
    const int stored = ReadInt(QString::fromLatin1(kStudyCount), kNoStudyCount);
    // No count was ever stored: one volume pane is set up and written out at once, so the next
    // load takes the normal path. A stored count of 0 is different and means no study panes.
    if (stored == kNoStudyCount) {
        constexpr int kVolume = 6;
        constexpr double kVolumeTop = 0.66;
        studyTypes = {kVolume};
        paneTops = {0.0, kVolumeTop, 1.0};
        minimized[1] = false;
        WriteInt(QString::fromLatin1(kStudyCount), 1);
        WriteInt(Name(kStudyType, 0), kVolume);
        WriteDouble(Name(kPaneTop, 1), kVolumeTop);
        WriteDouble(Name(kPaneTop, 2), 1.0);
        return;
    }
    int i = 0;
    for (; i < stored && i < kStudies; ++i) {
        const auto typeText =
            RegistryStore::readText(RegRoot::CurrentUser, chart::kSettingsKey, Name(kStudyType, i), {kIntBytes});
        const int type = typeText ? Atoi(QStringView(*typeText)) : -1;
        // Top i + 1 belongs to study i, since index 0 is the price pane.
        const double top = ReadPlainDouble(Name(kPaneTop, i + 1));
        // The first unusable entry ends the list, and those after it are dropped even if they are
        // good, so types and tops stay paired.
        if (type < 0 || type >= kStudies || top < 0 || top > 1)
            break;
        studyTypes.push_back(type);
        paneTops.push_back(top);
    }
    // The count is corrected to what was accepted: if 3 are stored and the second is bad, 1 is
    // written.
    if (i != stored)
        WriteInt(QString::fromLatin1(kStudyCount), i);
    paneTops.push_back(1.0);
}

void CChartSettings::Load()
{
    const auto N = [](const char* name) { return QString::fromLatin1(name); };
    // 1. The scalars.
    pane.showPriceBar = ReadInt(N(kShowPriceBar), 1) != 0;
    // ReadIndex is used wherever the number selects from a fixed set, so a bad stored value cannot
    // reach an array index.
    zoomLevel = ReadIndex(N(kPtsIndex), 3, 11);
    pane.grid = ReadInt(N(kGrid), 1) != 0;
    pane.gridStyle = ReadIndex(N(kGridStyle), 0, 2);
    scrollByItems = ReadBool(N(kScrollingByItems), true);
    scrollItems = ReadInt(N(kScrollItems), 1);
    scrollPercent = ReadInt(N(kScrollPercent), 20);
    pane.yAxisRight = ReadBool(N(kYAxisRight), false);
    pane.fixedScale = ReadBool(N(kFixedScale), false);
    pane.candleStyle = ReadIndex(N(kCandleStyle), 1, 2);
    dataType = ReadIndex(N(kDataType), 0, kDataKinds);
    requestType = ReadIndex(N(kRequestType), 0, kRequestTypes);
    intervalIndex = ReadIndex(N(kIntervalIndex), 0, kIntervals);
    useExchangeFormat = ReadBool(N(kUseExchangeFormat), true);

    // 2. The per-kind lists: a stored list replaces the first entries.
    QStringList entries;
    // Only the exact text 1 switches a flag on; any other entry, also one with a space before it,
    // switches it off.
    const auto flags = [&](const char* name, std::array<bool, kDataKinds>& out) {
        if (ReadList(N(name), entries))
            for (int i = 0; i < entries.size(); ++i)
                out[size_t(i)] = entries[i] == QLatin1String("1");
    };
    const auto ints = [&](const char* name, std::array<int, kDataKinds>& out) {
        if (ReadList(N(name), entries))
            for (int i = 0; i < entries.size(); ++i)
                out[size_t(i)] = Atoi(QStringView(entries[i]));
    };
    const auto texts = [&](const char* name, QStringList& out) {
        if (ReadList(N(name), entries))
            for (int i = 0; i < entries.size(); ++i)
                out[i] = entries[i];
    };
    flags(kExtendedTrades, extendedTrades);
    ints(kRecentType, recentType);
    // ReadList does not check the values themselves, so an unknown request type is set to 0 here.
    // OnDataTypeChanged later copies these into requestType unchecked.
    for (int& t : recentType)
        if (t < 0 || t >= kRequestTypes)
            t = 0;
    ints(kDatapoints, datapoints);
    ints(kDays, days);
    flags(kFilterOn, filterOn);
    texts(kBeginDate, beginDate);
    texts(kBeginTime, beginTime);
    texts(kBeginFilterTime, beginFilterTime);
    texts(kEndDate, endDate);
    texts(kEndTime, endTime);
    texts(kEndFilterTime, endFilterTime);

    // 3. Price pane overlays and trendline styles.
    pane.averagesShown = ReadInt(N(kAveragesShown), 0) != 0;
    // The colours set before loading serve as defaults; value names count the averages from 1,
    // array places from 0.
    const std::array<QColor, 3> averageDefaults = pane.averageColor;
    for (int k = 0; k < ChartPaneSettings::kAverages; ++k)
        pane.averageColor[size_t(k)] = ReadColor(Name(kAverageColor, k + 1), averageDefaults[size_t(k)]);
    pane.averagesExponential = ReadInt(N(kAverageExponential), 0) != 0;
    constexpr int kAveragePointsDefault[] = {5, 10, 15};
    for (int k = 0; k < ChartPaneSettings::kAverages; ++k) {
        pane.averageSelected[size_t(k)] = ReadInt(Name(kAverageSelect, k + 1), 1) != 0;
        pane.averagePoints[size_t(k)] = ReadInt(Name(kAveragePoints, k + 1), kAveragePointsDefault[k]);
    }
    pane.bandsShown = ReadInt(N(kBandsShown), 0) != 0;
    pane.bandsColor = ReadColor(N(kBandsColor), QColor(206, 206, 206));
    pane.bandsPeriod = ReadInt(N(kBandsPeriod), 20);
    pane.bandsDeviations = ReadDouble(N(kBandsDeviations), 2.0);
    for (int k = 0; k < chart::kTrendlineKinds; ++k) {
        const QString kind = QString::fromLatin1(chart::kTrendlineKindNames[size_t(k)]);
        for (const auto& [format, fallback] : {std::pair{kTrendlineColor, kTrendlineColors[k]},
                                               std::pair{kTrendlineWidth, 1}, std::pair{kTrendlineExtendable, 1}}) {
            // The finished name is also the map key, so ApplyTrendlineStyles must build it from
            // the same format and kind name.
            const QString name = QString::fromLatin1(format).arg(kind);
            trendlineValues[name] = ReadInt(name, fallback);
        }
    }

    // 4. Study periods, carried over once from the older values.
    ReadPeriods(kStudyPeriods, studyPeriods);
    ReadPeriods(kStudyCustomPeriods, studyCustomPeriods);

    // 5. The study values.
    for (const NamedDefault& d : kStudyDefaults)
        studyValues[N(d.name)] = ReadInt(N(d.name), d.value);

    // 6. and 7. The study panes and their states.
    ReadStudyPanes();
    maximizedPane = ReadInt(N(kMaximized), 999);
    // Needs the studies read just before. The loop includes the upper bound because pane 0 is the
    // price pane and study panes start at 1.
    for (int p = 0; p <= int(studyTypes.size()); ++p)
        minimized[size_t(p)] = ReadInt(Name(kPaneMinimized, p), 0) != 0;

    // 8. and 9. Colours.
    pane.background = ReadColor(N(kBackground), pane.background);
    pane.gridColor = ReadColor(N(kGridColor), pane.gridColor);
    pane.priceData = ReadColor(N(kPriceData), pane.priceData);
    pane.priceLabel = ReadColor(N(kPriceLabel), pane.priceLabel);
    pane.upCandle = ReadColor(N(kUpCandle), pane.upCandle);
    pane.downCandle = ReadColor(N(kDownCandle), pane.downCandle);
    pane.priceBarColor = ReadColor(N(kPriceBarColor), pane.priceBarColor);
    for (int s = 0; s < kStudies; ++s) {
        // Study colours stay plain numbers here and become QColor in ApplyStudyValues; the default
        // 0 is black.
        studyDataColor[size_t(s)] = ReadInt(Name(kStudyDataColor, s), 0);
        studyLabelColor[size_t(s)] = ReadInt(Name(kStudyLabelColor, s), 0);
    }
    // Comes last because it copies the periods, study values and study colours read above.
    ApplyStudyValues();
}

// The pane settings hold copies, so this must run again after studyValues, studyPeriods or the
// study colours change. Custom periods and the select values are not copied and stay in this class
// only.
void CChartSettings::ApplyStudyValues()
{
    // A name missing from the map gives 0, which means black for a colour and off for a flag.
    const auto v = [this](const char* name) { return studyValues.value(QString::fromLatin1(name)); };
    const auto c = [&](const char* name) { return ColorOf(v(name)); };
    pane.studyPeriods = studyPeriods;
    pane.macdShort = v(kMacdShort);
    pane.macdLong = v(kMacdLong);
    for (int s = 0; s < kStudies; ++s) {
        pane.studyDataColor[size_t(s)] = ColorOf(studyDataColor[size_t(s)]);
        pane.studyLabelColor[size_t(s)] = ColorOf(studyLabelColor[size_t(s)]);
    }
    pane.rsiUpperLevel = v(kRsiUpper);
    pane.rsiLowerLevel = v(kRsiLower);
    pane.rsiUpperColor = c(kRsiUpperColor);
    pane.rsiLowerColor = c(kRsiLowerColor);
    pane.momentumZeroColor = c(kMomZeroColor);
    pane.obvZeroColor = c(kObvZeroColor);
    pane.stochasticsFast = v(kStoFast) != 0;
    pane.stoUpperLevel = v(kStoUpper);
    pane.stoLowerLevel = v(kStoLower);
    pane.stoUpperColor = c(kStoUpperColor);
    pane.stoLowerColor = c(kStoLowerColor);
    pane.stoDColor = c(kStoDColor);
    pane.mfiUpperLevel = v(kMfiUpper);
    pane.mfiLowerLevel = v(kMfiLower);
    pane.mfiUpperColor = c(kMfiUpperColor);
    pane.mfiLowerColor = c(kMfiLowerColor);
    pane.positiveFlowColor = c(kMfPositiveColor);
    pane.negativeFlowColor = c(kMfNegativeColor);
    pane.macdSignalColor = c(kMacdSignalColor);
    pane.macdHistogramColor = c(kMacdHistogramColor);
    pane.volumeAverageAllData = v(kVolumeAllData) != 0;
    pane.showVolumeAverage = v(kVolumeShowAverage) != 0;
    pane.volumeAverageColor = c(kVolumeAverageColor);
    pane.plusDIColor = c(kAdxPlusColor);
    pane.minusDIColor = c(kAdxMinusColor);
}

} // namespace halv::chart
