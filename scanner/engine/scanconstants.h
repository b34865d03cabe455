#pragma once

// The scanner's fixed texts, registry names and defaults. Spelled here only.

#include <QString>

namespace halv::scan {

// The program.
inline constexpr char kProgramName[] = "scan";
inline constexpr char kAppTitle[] = "nyl_marketscan";   // every message box's caption
inline constexpr char kFrameCaption[] = "Scout Board";
inline constexpr char kClientName[] = "HalvNyro MarketScans";
inline constexpr char kClientVersion[] = "2.5.0.0";     // sent in the scan login line
inline constexpr char kNoCriteria[] = "0,0,0,0";
inline constexpr int kDefaultFieldCode = 37;            // volume
inline constexpr int kDefaultExchangeMask = 7;          // all three exchanges
inline constexpr int kDefaultRowCount = 49;
inline constexpr int kMaxRowCount = 50;
inline constexpr int kPreferredsBit = 8;                // added to the mask when preferreds are not filtered
inline constexpr int kSocketBufferBytes = 1 << 20;
inline constexpr char kLevel1Address[] = "127.0.0.1";
// A blocking connect or send gives up after this long.
inline constexpr int kBlockingLimitMs = 15000;
// The Scout Board page's fixed criteria: volume above 0 and close at least 2.
inline constexpr int kScoutboardCriteria[8] = {37, 4, 0, 0, 14, 5, 2, 0};
// The grid column "% Chg", shown by every Scout Board scan but "Most Actives".
inline constexpr int kPercentChangeColumn = 43;
// The columns the grid starts with; a custom query never removes them.
inline constexpr int kDefaultColumns[8] = {0, 41, 42, 44, 45, 48, 49, 18};

// Exit statuses. A socket error number (10053 and the like) does not fit an
// exit status, so a program ended by one exits with kSocketErrorStatus and
// names the number on standard error.
inline constexpr int kSocketErrorStatus = 3;
// The settings file cannot be used: the program could not start.
inline constexpr int kCannotStartStatus = 1;

// HKEY_CURRENT_USER: the scanner's settings.
inline const QString kMarketScanKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\MarketScan\\");
inline const QString kSettingsTabSelectedValue = QStringLiteral("SettingsTabSelected");
inline const QString kToolBarValue = QStringLiteral("ToolBar");
inline const QString kStatusBarValue = QStringLiteral("StatusBar");
inline const QString kSettingsValue = QStringLiteral("Settings");
inline const QString kWindowPositionRectKey = QStringLiteral("WindowPositionRect\\");
inline const QString kLeftValue = QStringLiteral("Left");
inline const QString kTopValue = QStringLiteral("Top");
inline const QString kRightValue = QStringLiteral("Right");
inline const QString kBottomValue = QStringLiteral("Bottom");
inline const QString kScoutboardKey = QStringLiteral("ScoutboardDlg\\");
inline const QString kCustomKey = QStringLiteral("CustomDlg\\");
inline const QString kCriteriaKeys[3] = {QStringLiteral("Criteria1\\"), QStringLiteral("Criteria2\\"),
                                         QStringLiteral("Criteria3\\")};
inline const QString kFieldNameValue = QStringLiteral("FieldName");
inline const QString kDirectionValue = QStringLiteral("Direction");
inline const QString kExchangeCodeValue = QStringLiteral("ExchangeCode");
inline const QString kRowCountValue = QStringLiteral("RowCount");
inline const QString kFilterPreferredsValue = QStringLiteral("FilterPreferreds");
inline const QString kConditionValue = QStringLiteral("Condition");
inline const QString kValue1Value = QStringLiteral("Value1");
inline const QString kValue2Value = QStringLiteral("Value2");

inline constexpr int kBarShown = 8;
inline constexpr int kDefaultSettingsTab = 0;
inline const QString kDefaultScoutboardField = QStringLiteral("Volume");
inline constexpr int kDefaultScoutboardDirection = 0;
inline constexpr int kDefaultPageExchange = 7;
inline constexpr int kDefaultPageRowCount = 10;
inline constexpr int kDefaultFilterPreferreds = 0;
inline const QString kNoneLabel = QStringLiteral("none");

} // namespace halv::scan

namespace halv::scan {

// What both scan links say when the server closes them.
inline const QString kScanLinkClosedText =
    QStringLiteral("Communications Error - Our socket connection to the server was unexpectedly closed!\n\n"
                   "The program is going to exit.  Please rerun MarketScan!");

} // namespace halv::scan

namespace halv::scan {

// The export and print commands.
// The custom scan page.
inline const QString kCustomQueryErrorText =
    QStringLiteral("Operation Error - You must select the first criteria set to begin a custom scan query!\n\n"
                   "\tYou must also complete the additional citeria entries in order (1,2,3).");

inline const QString kExportOptionsCaption = QStringLiteral("CVS Options");
inline const QString kExportFileStem = QStringLiteral("ScansData");
inline const QString kExportTabTitle = QStringLiteral("Where do you want the tab delimited file saved ?");
inline const QString kExportCommaTitle = QStringLiteral("Where do you want the comma delimited file saved ?");
inline const QString kNothingToSaveText =
    QStringLiteral("Operator Error - The Market Scan grid was empty.  We have nothing to save...");
inline const QString kNothingToPrintText =
    QStringLiteral("Operator Error - The Market Scan grid was empty.  We have nothing to print...");
inline const QString kExportOpenErrorText =
    QStringLiteral("CFile Open Error - We could not open the file %1 as requested!\n");
// A write that failed part way; an overwritten file is then as it was.
inline const QString kExportWriteErrorText = QStringLiteral("We could not write the file %1: %2");

} // namespace halv::scan
