#pragma once

// Names, ids and texts of the time-and-sales control and its window, spelled once.

#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"
#include "platform/windowmessages.h"

namespace halv::timesales {

inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::TimeAndSales).progId;
inline constexpr char kClsid[] = "{31BA5B46-B9B9-41F2-80DB-C739CE76D801}";
inline constexpr char kTypeName[] = "Halv TimeAndSales Control";

inline const QString kSettingsKey = kApplicationsKey + QStringLiteral("\\TimeAndSales");
// The older key that the delete function opens; nothing creates it.
inline const QString kOlderSettingsKey = kSuiteKey + QStringLiteral("\\Application\\TimeAndSales");
// A value is read only when it fits this many bytes with its terminating zero.
inline constexpr int kAppSettingBytes = 4096;
inline constexpr char kCaptionFormat[] = "%1 - Time & Sales";
inline constexpr char kNewsName[] = "TimeAndSales";

inline constexpr char kLoginText[] = "Please login before using Time and Sales";
inline constexpr char kLoginCaption[] = "Login Verification Error";
inline constexpr char kReady[] = "Ready...";
inline constexpr char kRequesting[] = "Requesting history data...";
inline constexpr char kNoCommas[] = "Symbols cannot contain any commas.";
// %1 the symbol, %2 the feed's error reply.
inline constexpr char kFeedRefused[] = "No data for %1: the feed answered \"%2\".";
inline constexpr char kDisplaying[] = "Displaying %1 datapoints.";
// After the text of the rows shown, when the history asked again still did
// not meet the live rows.
inline constexpr char kHistoryGap[] = " Trades between the history and the live ones may be missing.";
// While the market is closed: %1 the closed text, %2 the rows. Trades after
// the close are extended ones, so a list that hides them says so.
inline constexpr char kClosedDisplaying[] = "%1: displaying %2 datapoints.";
inline constexpr char kClosedExtendedHidden[] = "%1, extended trades hidden: %2 datapoints.";
inline constexpr const char* kProgress[] = {
    "Retrieving Tick Data (%1 Ticks Received)", "Retrieving Minute Data (%1 Minutes Received)",
    "Retrieving Day Data (%1 Days Received)", "Retrieving Week Data (%1 Weeks Received)",
    "Retrieving Month Data (%1 Months Received)"};
inline constexpr const char* kDataTypes[] = {"Tick", "Minute", "Daily", "Weekly", "Monthly"};
inline constexpr int kDataTypeCount = 5;
// The most recent request type of each data type before settings say otherwise.
inline constexpr int kDefaultRequestTypes[kDataTypeCount] = {0, 3, 6, 8, 9};
struct IntervalChoice {
    const char* text;
    int minutes;
};
inline constexpr IntervalChoice kIntervals[] = {{"1-Minute", 1},   {"2-Minute", 2},   {"3-Minute", 3},
                                                {"4-Minute", 4},   {"5-Minute", 5},   {"10-Minute", 10},
                                                {"15-Minute", 15}, {"30-Minute", 30}, {"45-Minute", 45},
                                                {"1-Hour", 60},    {"2-Hour", 120}};
inline constexpr int kDefaultMaxDatapoints = 100;
inline constexpr int kDefaultDays = 1;
inline constexpr int kRecentSymbolsShown = 10;
// A stored face longer than the platform's face names is cut.
inline constexpr int kMaxFaceChars = 31;
inline constexpr float kMaxPointSize = 72;
inline constexpr int kSymbolBoxChars = 30;
// A list column's width when none is stored.
inline constexpr int kDefaultColumnWidth = 72;

// Commands; the action of each carries its id as its object name.
inline constexpr int ID_SYMBOL_SEARCH = 201;
inline constexpr int ID_GET_DATA = 203;
inline constexpr int ID_SETTINGS = 204;
inline constexpr int ID_SAVE_FILE = 205;
inline constexpr int ID_PRINT = 206;
inline constexpr int ID_SNAPQUOTE = 207;
inline constexpr int ID_CHART = 208;
inline constexpr int ID_NEWS = 209;
inline constexpr int ID_NEWS_MENU = 32798;
inline constexpr int ID_FILTER = 221;
inline constexpr int ID_UNDO_FILTER = 222;
inline constexpr int ID_AUTOSIZE = 32800;

inline constexpr int kTimerId = 1027;
inline constexpr int kTimerMs = 250;
// Posted by the timer when a request has finished loading; lParam the row count.
inline constexpr MsgId WM_TNS_LOADED = 0x414;
// Sent to every time-and-sales window of the process: drop lParam's symbol.
inline constexpr MsgId WM_TNS_REMOVE_SYMBOL = 0x8101;

inline constexpr int kStopWaitMs = 1000;

} // namespace halv::timesales
