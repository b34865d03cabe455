/*
 * Fixes the identifiers, messages, command ids, texts and stored value names by which the chart
 * window, its bars and its settings refer to the same things. Nearly all are compile-time
 * constants, and being inline they have one definition however many sources include them. Texts
 * with %1 are patterns for QString::arg. Several arrays are parallel and read with one index, so
 * their order matters as much as their content. The stored names sit in a namespace of their own,
 * which users such as the pane layout import.
 */
#pragma once

// Names, ids, value names and texts of the chart control and its window, spelled once.

#include "controls/chart/pages/chartpagetexts.h"
#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"
#include "platform/windowmessages.h"

#include <array>

namespace halv::chart {

// Taken from the suite's table at compile time, so a change of the program id there reaches this
// control without an edit here.
inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::Chart).progId;
inline constexpr char kClsid[] = "{44821AC6-2B03-447C-9E08-C9C2FACB895F}";
inline constexpr char kTypeName[] = "Chart Control";

// Built at run time, unlike the constexpr names around it. A static object that reads it during
// start-up must be defined after this header is included.
inline const QString kSettingsKey = kApplicationsKey + QStringLiteral("\\Chart");

// Messages from the bars to the chart window.
inline constexpr MsgId WM_CHART_SYMBOL_EDITED = 0x804D;
// The three message numbers are consecutive and lie in the range 0x8000 to 0xBFFF, which Windows
// leaves to applications. They must stay distinct, or the window could not tell one bar's event
// from another's.
inline constexpr MsgId WM_CHART_DATA_TYPE_CHANGED = 0x804E;
inline constexpr MsgId WM_CHART_INTERVAL_CHANGED = 0x804F;

// Commands; each action carries its id as its object name.
inline constexpr int ID_SYMBOL_SEARCH = 774;
inline constexpr int ID_SETTINGS = 775;
inline constexpr int ID_PRINT = 776;
inline constexpr int ID_ZOOM_IN = 777;
inline constexpr int ID_ZOOM_OUT = 778;
inline constexpr int ID_GRID = 779;
// The ids from here on follow no order and interleave with the trendline ids below, so compare a
// new one with both groups. Between 32777 and 32794 this list leaves only 32778 and 32781 free.
inline constexpr int ID_DRAW_CHART = 32780;
inline constexpr int ID_PRICE_BAR = 32794;
inline constexpr int ID_MAXIMIZE_CHART = 32793;
inline constexpr int ID_RESTORE_CHART = 32791;
inline constexpr int ID_MINIMIZE_CHART = 32792;
inline constexpr int ID_RESTORE_TICKS = 32777;
inline constexpr int ID_RESTORE_BARS = 32787;
inline constexpr int ID_HELP = 57670;
// Trendlines, in kind order (named by kTrendlineKindNames), and their deletion.
inline constexpr std::array<int, 7> ID_TRENDLINES = {32779, 32784, 32785, 32786, 32789, 32790, 32788};
// The two deletion ids lie between those of the first two trendline kinds, 32779 and 32784. A
// range test would therefore take a deletion for a kind; look the id up in ID_TRENDLINES, where
// its position is the kind.
inline constexpr int ID_DELETE_TRENDLINE = 32782;
inline constexpr int ID_DELETE_ALL_TRENDLINES = 32783;
inline constexpr int kFlashTimerMs = 500;

// Object names of the window's parts.
inline constexpr char kSymbolBoxName[] = "780";
// Qt object names are strings, so these numbers are spelled as text, and a lookup by name has to
// pass the same digits.
inline constexpr char kDataTypeBoxName[] = "781";
inline constexpr char kIntervalBoxName[] = "782";
inline constexpr char kToolBarName[] = "221";
inline constexpr char kRebarName[] = "107";
inline constexpr char kStatusBarName[] = "59393";
inline constexpr char kScrollBarName[] = "59904";

inline constexpr int kSymbolBoxChars = 30;
inline constexpr int kRecentSymbols = 20;
inline constexpr int kProgressTimerMs = 250;
inline constexpr int kDefaultHostWidth = 620;
inline constexpr int kDefaultHostHeight = 460;

inline constexpr char kCaptionFormat[] = "%1 - Chart";
inline constexpr char kHelpTopic[] = "chart";
inline constexpr char kLoginText[] = "Please login before using charts";
inline constexpr char kLoginCaption[] = "Login Verification Error";
inline constexpr char kEmptySymbol[] = "Empty Symbol is not allowed";
inline constexpr char kWarning[] = "Warning";
inline constexpr char kNoCommas[] = "Symbols cannot contain any commas.";
inline constexpr char kLoading[] = "Loading Data...";
inline constexpr char kReadyDots[] = "Ready...";
inline constexpr char kReady[] = "Ready";
inline constexpr char kUpdatingGrid[] = "Updating Grid...";
// QString::arg fills the lowest marker first, so the available count is passed before the
// displayed one: 500, then 200, gives "500 datapoints available.  Displaying 200."
inline constexpr char kAvailable[] = "%1 datapoints available.  Displaying %2.";
// A request that completed without a row: the feed has nothing for the symbol.
// A bar chosen for deletion that the record let go while the question was open.
inline constexpr char kDeletedBarGone[] = "The bar left the chart's data before the answer: nothing was deleted.";
inline constexpr char kNoData[] = "No data for %1: the feed has no history for it.";
// Indexed by data kind in the order of kDataKinds and of the per-kind arrays in CChartSettings:
// index 3 is weekly in all of them. If the size grows without a new text, the last entry is a null
// pointer and the compiler accepts it.
inline constexpr std::array<const char*, 5> kProgress = {
    "Retrieving Tick Data (%1 Ticks Received)", "Retrieving Minute Data (%1 Minutes Received)",
    "Retrieving Day Data (%1 Days Received)", "Retrieving Week Data (%1 Weeks Received)",
    "Retrieving Month Data (%1 Months Received)"};
// CChartSettings has a member of the same name that is the number of kinds. Inside that class the
// plain name means the count, not these texts.
inline constexpr std::array<const char*, 5> kDataKinds = {"Tick", "Minute", "Daily", "Weekly", "Monthly"};
inline constexpr char kMinuteKindFormat[] = "%1 - Minute";
inline constexpr std::array<const char*, 11> kIntervalTexts = {
    "1-Minute", "2-Minute", "3-Minute", "4-Minute", "5-Minute", "10-Minute",
    "15-Minute", "30-Minute", "45-Minute", "1-Hour", "2-Hour"};
// Parallel to kIntervalTexts: index 9 is "1-Hour" and 60 minutes. The settings keep the index, not
// the minutes, so inserting an entry in the middle would give saved choices another interval; both
// arrays and CChartSettings::kIntervals must change together.
inline constexpr std::array<int, 11> kIntervalMinutes = {1, 2, 3, 4, 5, 10, 15, 30, 45, 60, 120};
inline constexpr char kRestoreTicksQuestion[] = "Restore deleted ticks?";
inline constexpr char kRestoreTicksCaption[] = "Restoring ticks";
inline constexpr char kRestoreBarsQuestion[] = "Restore deleted intervals?";
inline constexpr char kRestoreBarsCaption[] = "Restoring intervals";
inline constexpr char kMakingInfoText[] = "Making Info Text ...";
inline constexpr char kIntervalDeletionCaption[] = "Interval deletion";
inline constexpr char kTickDeletionCaption[] = "Tick deletion";
inline constexpr char kPrinting[] = "Print ...";
inline constexpr char kPrintDocument[] = "Chart";
inline constexpr char kMinuteChartFormat[] = "%1-Minute Chart";
inline constexpr char kPrintFont[] = "Times New Roman";
// In points, 1/72 inch each, so the printed size does not depend on the printer's resolution.
inline constexpr int kPrintFontPoints = 10;

// The panes' context menus: 212 on a study pane, 129 on the price pane.
inline constexpr int kStudyPaneMenu = 212;
inline constexpr int kPricePaneMenu = 129;
inline constexpr char kMaximizeChartText[] = "Maximize Chart";
inline constexpr char kRestoreChartText[] = "Restore Chart";
inline constexpr char kMinimizeChartText[] = "Minimize Chart";
inline constexpr char kRestoreTicksText[] = "Restore Ticks";
inline constexpr char kRestoreBarsText[] = "Restore Bars";
inline constexpr char kDrawTrendlinesText[] = "Draw Trendlines";
inline constexpr char kDeleteTrendlineText[] = "Delete Trendline..";
inline constexpr char kDeleteAllTrendlinesText[] = "Delete All Trendlines";
inline constexpr char kDeleteAllQuestion[] = "Delete all trendlines?";
inline constexpr char kDeleteFlashingQuestion[] = "Delete flashing trendline?";
inline constexpr char kConfirmDeleting[] = "Confirm the trendline deleting";

// Value names of the chart's key.
namespace value {
// These texts are the names under which users' settings are already stored. Changing one makes the
// saved value count as missing, and the default is written under the new name.
inline constexpr char kShowPriceBar[] = "Show Price Bar";
inline constexpr char kPtsIndex[] = "PTS INDEX";
inline constexpr char kGrid[] = "GRID";
inline constexpr char kGridStyle[] = "GRID STYLE";
inline constexpr char kScrollingByItems[] = "SCROLLING BY ITEMS";
inline constexpr char kScrollItems[] = "SCROLL ITEMS";
inline constexpr char kScrollPercent[] = "SCROLL PERCENT";
inline constexpr char kYAxisRight[] = "Y Axis Orientation";
// A separate value from "Show Price Bar" above, despite the similar text; the constant's name
// tells the two apart in code.
inline constexpr char kFixedScale[] = "Price Bar Show/Hide";
inline constexpr char kCandleStyle[] = "Candle Price Chart Style";
inline constexpr char kDataType[] = "RequestDataType";
// The spelling is part of the stored name and has to stay as it is, as does that of
// kBandsDeviations below.
inline constexpr char kRequestType[] = "ReqestType";
inline constexpr char kIntervalIndex[] = "RequestIntervalIndex";
inline constexpr char kUseExchangeFormat[] = "RequestUseExchangeFormat";
// From here to kEndFilterTime the settings hold one entry per data kind, yet the names have no %1:
// the five kinds share one value rather than having one each.
inline constexpr char kExtendedTrades[] = "RequestEnableExtendedTrades";
inline constexpr char kRecentType[] = "RequestRecentType";
inline constexpr char kDatapoints[] = "RequestDatapoints";
inline constexpr char kDays[] = "RequestDays";
inline constexpr char kFilterOn[] = "RequestFilterOn";
inline constexpr char kBeginDate[] = "RequestBeginDate";
inline constexpr char kBeginTime[] = "RequestBeginTime";
inline constexpr char kBeginFilterTime[] = "RequestBeginFilterTime";
inline constexpr char kEndDate[] = "RequestEndDate";
inline constexpr char kEndTime[] = "RequestEndTime";
inline constexpr char kEndFilterTime[] = "RequestEndFilterTime";
inline constexpr char kAveragesShown[] = "MAs SHOW";
inline constexpr char kAverageExponential[] = "Moving Average Exponential";
inline constexpr char kAverageSelect[] = "Moving Average %1 Select";
inline constexpr char kAveragePoints[] = "Moving Average %1 Points";
inline constexpr char kAverageColor[] = "Moving Average %1 Color";
inline constexpr char kBandsShown[] = "BB STUDY SHOW";
inline constexpr char kBandsColor[] = "BB Color";
inline constexpr char kBandsPeriod[] = "BB AVG PERIOD";
inline constexpr char kBandsDeviations[] = "BB DIVIATIONS NUMBER";
// Colours are stored as 0x00BBGGRR numbers, with red in the lowest byte: pure red is 255 and pure
// blue 16711680. CChartSettings::ColorOf and ValueOf convert them.
inline constexpr char kBackground[] = "Background Color";
inline constexpr char kGridColor[] = "Grid Color";
inline constexpr char kPriceData[] = "PriceData Color";
inline constexpr char kPriceLabel[] = "PriceLabel Color";
inline constexpr char kUpCandle[] = "Price Up Candle Color";
inline constexpr char kDownCandle[] = "Price Down Candle Color";
inline constexpr char kPriceBarColor[] = "Price Bar Color";
inline constexpr char kStudyCount[] = "Number of displayed study charts";
// Holds a pane index, not a study type: 0 is the price pane and the first study pane is 1.
inline constexpr char kMaximized[] = "Maximized Chart Index";
// One name serves all ten studies, so a period belongs to its study by position alone.
inline constexpr char kStudyPeriods[] = "STUDY AVG PERIOD";
inline constexpr char kStudyCustomPeriods[] = "STUDY CUSTOM AVG PERIOD";
inline constexpr char kStudyType[] = "Type of study chart %1";
// A fraction of the total height, not pixels. For two studies the layout writes numbers 1, 2 and 3
// when the studies change, the last being 1.0; the top of pane 0 is fixed at 0 and not written
// there.
inline constexpr char kPaneTop[] = "Top of chart %1";
inline constexpr char kPaneMinimized[] = "Chart %1 Minimized";
inline constexpr char kStudyDataColor[] = "Study Data Color %1";
inline constexpr char kStudyLabelColor[] = "Study Label Color %1";
inline constexpr char kRecentSymbol[] = "SQ%1";
inline constexpr char kHostRect[] = "RectPosition.%1";
// The study values.
inline constexpr char kRsiSelect[] = "RSI Radio Select";
// CChartSettings::studyValues is keyed by value name, so use the constants rather than retyped
// text: QMap answers an unknown key with 0 instead of failing.
inline constexpr char kRsiUpper[] = "RSI Upper Level";
inline constexpr char kRsiLower[] = "RSI Lower Level";
inline constexpr char kRsiUpperColor[] = "RSI Up Level Color";
inline constexpr char kRsiLowerColor[] = "RSI Low Level Color";
inline constexpr char kObvSelect[] = "OBV Radio Select";
inline constexpr char kObvZeroColor[] = "OBV zero Color";
inline constexpr char kMomSelect[] = "MOM Radio Select";
inline constexpr char kMomZeroColor[] = "Momentum zero Color";
inline constexpr char kRocSelect[] = "ROC Radio Select";
inline constexpr char kRocColor[] = "ROC 100% Color";
inline constexpr char kMacdSelect[] = "MACD Radio Select";
inline constexpr char kMacdShort[] = "MACD Short Period";
inline constexpr char kMacdLong[] = "MACD Long Period";
inline constexpr char kMacdCustomShort[] = "MACD Custom Short Period";
inline constexpr char kMacdCustomLong[] = "MACD Custom Long Period";
inline constexpr char kMacdSignalColor[] = "MACD Signal Line Color";
inline constexpr char kMacdHistogramColor[] = "MACD Histogram Color";
inline constexpr char kStoSelect[] = "STO Radio Select";
inline constexpr char kStoFast[] = "STO Fast";
inline constexpr char kStoUpper[] = "STO Upper Level";
inline constexpr char kStoLower[] = "STO Lower Level";
inline constexpr char kStoUpperColor[] = "STO Up Level Color";
inline constexpr char kStoLowerColor[] = "STO Low Level Color";
// The %D here and the %K below are literal parts of the names. QString::arg looks for a percent
// sign followed by a number, so it would not replace them.
inline constexpr char kStoDColor[] = "STO %D Line Color";
inline constexpr char kStoKColor[] = "STO %K Line Color";
inline constexpr char kVolumeAllData[] = "Volume Average All Data";
inline constexpr char kVolumeShowAverage[] = "Show Volume Average";
inline constexpr char kVolumeAverageColor[] = "VolumeAverage Color";
inline constexpr char kMfSelect[] = "MF Radio Select";
inline constexpr char kMfPositiveColor[] = "Positive Flow Line Color";
inline constexpr char kMfNegativeColor[] = "Negative Flow Line Color";
inline constexpr char kMfiSelect[] = "MFI Radio Select";
inline constexpr char kMfiUpper[] = "MFI Upper Level";
inline constexpr char kMfiLower[] = "MFI Lower Level";
inline constexpr char kMfiUpperColor[] = "MFI Up Level Color";
inline constexpr char kMfiLowerColor[] = "MFI Low Level Color";
inline constexpr char kAdxSelect[] = "ADX Radio Select";
inline constexpr char kAdxPlusColor[] = "Positive Directional Indicator Color";
inline constexpr char kAdxMinusColor[] = "Negative Directional Indicator Color";
// A trendline kind's style: the kind's name, then one of these.
inline constexpr char kTrendlineColor[] = "%1 Trendline Color";
// The seven trendline kinds with three styles each make 21 stored values.
// CChartSettings::trendlineValues uses the completed names as its keys.
inline constexpr char kTrendlineWidth[] = "%1 Trendline Width";
inline constexpr char kTrendlineExtendable[] = "%1 Trendline Extendable";
} // namespace value

// A value name of a format above with its argument.
inline QString ValueName(const char* format, const QString& arg)
{
    // Numbers must be turned into text by the caller: kAverageColor with "2" gives "Moving Average
    // 2 Color". A format without a marker comes back unchanged, with a warning from Qt at run
    // time.
    return QString::fromLatin1(format).arg(arg);
}

} // namespace halv::chart
