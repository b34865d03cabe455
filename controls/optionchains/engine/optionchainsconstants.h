/*
 * Holds the names, ids, field positions and default values that the option chains code shares.
 * Some groups depend on each other though nothing ties them together in code: the update field
 * numbers follow the list sent in kSelectUpdateFields, and the PositionField values follow
 * kPositionFields. Others are keys to stored data, where a new spelling means that values saved
 * under the old one are no longer found. Change such a group as a whole.
 */
#pragma once

// The option chains control's fixed names, ids, registry value names,
// defaults and texts, spelled once.

#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"

#include <array>
#include <cstdint>

namespace halv::optionchains {

// Taken from the suite's table at compile time, so the ProgID is not spelled a second time here.
inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::OptionChains).progId;
inline constexpr char kClsid[] = "{6C2E9A14-3B7D-4F85-9E61-0A4D8B2C7F53}";
inline constexpr char kTypeName[] = "Halv Optionchains Control";

// Unlike the constexpr names this is built during static initialisation, so the initialiser of a
// static object in another source file must not count on it being ready.
inline const QString kSettingsKey = kApplicationsKey + QStringLiteral("\\OptionChains");
inline constexpr char kCaptionSuffix[] = " - Option Chains";
inline constexpr char kCaptionAlone[] = "Option Chains";

// Host window positions, per key text.
inline constexpr char kRectPrefix[] = "RectPosition.";
inline constexpr int kDefaultHostLeft = 0;
inline constexpr int kDefaultHostTop = 0;
// Right and bottom are edges, not sizes. They equal the width of 620 and the height of 460 because
// left and top are 0; moving the left edge alone would narrow the window.
inline constexpr int kDefaultHostRight = 620;
inline constexpr int kDefaultHostBottom = 460;

// Control ids, kept as object names.
inline constexpr int IDC_REBAR = 101;
inline constexpr int IDC_SYMBOL_BOX = 210;
inline constexpr int IDC_TOOLBAR_A = 213;
inline constexpr int IDC_TOOLBAR_B = 232;
inline constexpr int IDC_TOOLBAR_C = 211;
inline constexpr int IDC_HISTORICAL_VOLATILITY = 267;
inline constexpr int IDC_CALLS_LABEL = 367;
inline constexpr int IDC_PUTS_LABEL = 368;
inline constexpr int IDC_CALLS_GRID = 1002;
inline constexpr int IDC_PUTS_GRID = 1003;
inline constexpr int IDC_LEVEL1_GRID = 1004;
inline constexpr int IDC_STATUS_BAR = 59393;

// Commands.
inline constexpr int ID_SYMBOL_SEARCH = 201;
inline constexpr int ID_DISPLAY_CRITERIA = 212;
// Commands and controls are numbered apart: 213 is also IDC_TOOLBAR_A, and 211 is both
// ID_TIME_AND_SALES and IDC_TOOLBAR_C. Code that receives a bare number must know which of the two
// kinds it has.
inline constexpr int ID_GET_DATA = 213;
inline constexpr int ID_SETTINGS = 204;
inline constexpr int ID_PRINT = 206;
inline constexpr int ID_FILE = 205;
inline constexpr int ID_AUTOSIZE = 365;
inline constexpr int ID_SNAPQUOTE = 364;
inline constexpr int ID_CHART = 208;
inline constexpr int ID_NEWS = 209;
inline constexpr int ID_TIME_AND_SALES = 211;
inline constexpr int ID_TOGGLE_LEVEL1 = 216;
inline constexpr int ID_TOGGLE_ZERO_CALLS = 221;
inline constexpr int ID_TOGGLE_ZERO_PUTS = 222;
inline constexpr int ID_TOGGLE_HEADER = 32773;
inline constexpr int ID_RECALCULATE_GREEKS = 32774;
inline constexpr int ID_CYCLE_CALLS_PUTS = 32775;

// Timers and their periods in ms.
inline constexpr int kLevel1Timer = 10;
// The period in ms, ten times a second, whereas kLevel1Timer is the timer's id. The greeks timer
// has no period here, since its minutes are a setting.
inline constexpr int kLevel1Period = 100;
inline constexpr int kGreeksTimer = 99;
inline constexpr int kSortTimer = 31415;
// If a change came every 400 ms and each one restarted this delay, the sort would never run; the
// cap of 1500 ms bounds the wait.
inline constexpr int kSortDelay = 500;
// A stream of fundamental changes puts the sort back at most this long.
inline constexpr int kSortDelayCap = 1500;

// The level-1 link's hello, in the order it goes out.
inline constexpr char kSetProtocol[] = "S,SET PROTOCOL,5.2\n";
// The line end is part of the text, as the link reads commands line by line.
inline constexpr char kSetClientName[] = "S,SET CLIENT NAME,HalvNyro OptionChains\n";
inline constexpr char kSelectUpdateFields[] =
    "S,SELECT UPDATE FIELDS,Symbol,Exchange ID,Most Recent Trade,Change,Total Volume,Most Recent Trade Size,High,"
    "Low,Bid,Ask,Bid Size,Ask Size,Most Recent Trade Time,Open Interest,Open,Close,Settle,Most Recent Trade Date,"
    "Fraction Display Code,Decimal Precision,Days to Expiration,Previous Day Volume,Tick,Message Contents\n";
// Has no line end, unlike the lines sent, so it matches a received line whose end was removed.
inline constexpr char kKeyOk[] = "S,KEYOK";
inline constexpr char kNotFound[] = "Not Found";

// Fields of an update line, the line type being field 0.
inline constexpr int kFieldSymbol = 1;
// The numbers are places in kSelectUpdateFields counted from 1, because the line type takes place
// 0: "Most Recent Trade" is the third name and so field 3. Place 2, the exchange id, has no
// constant. Adding or removing a name in that list moves every field behind it.
inline constexpr int kFieldLast = 3;
inline constexpr int kFieldChange = 4;
inline constexpr int kFieldVolume = 5;
inline constexpr int kFieldTradeSize = 6;
inline constexpr int kFieldHigh = 7;
inline constexpr int kFieldLow = 8;
inline constexpr int kFieldBid = 9;
inline constexpr int kFieldAsk = 10;
inline constexpr int kFieldBidSize = 11;
inline constexpr int kFieldAskSize = 12;
inline constexpr int kFieldTradeTime = 13;
inline constexpr int kFieldOpenInterest = 14;
inline constexpr int kFieldOpen = 15;
inline constexpr int kFieldClose = 16;
inline constexpr int kFieldSettle = 17;
inline constexpr int kFieldTradeDate = 18;
inline constexpr int kFieldDisplayCode = 19;
// Place 20, the decimal precision, is skipped, so this follows 19 directly.
inline constexpr int kFieldDaysToExpiration = 21;
inline constexpr int kFieldPrevVolume = 22;
inline constexpr int kFieldTick = 23;
inline constexpr int kFieldMessageContents = 24;
// Fields of a fundamental line.
inline constexpr int kFieldHistoricalVolatility = 42;
// These count along a fundamental line and have nothing to do with the update list; 42 here does
// not continue the 24 above.
inline constexpr int kFieldExpiration = 52;
inline constexpr int kFieldStrike = 53;
inline constexpr int kFieldMultiplier = 56;
inline constexpr int kFieldMultipleDeliverable = 57;

// Tick marks: up, down, unchanged.
inline constexpr char kTickUp[] = "173";
// The marks are texts, so they are compared as strings and not as numbers.
inline constexpr char kTickDown[] = "175";
inline constexpr char kTickSame[] = "183";
inline constexpr int kTickTrendLength = 10;
// Fixed colours of the level-1 grid's values.
inline constexpr std::uint32_t kLevel1Same = 0x000000;
// Equal to kDefaultUpColor and kDefaultDownColor at present but independent of them: changing
// those defaults does not recolour the level-1 grid.
inline constexpr std::uint32_t kLevel1Up = 0x008000;
inline constexpr std::uint32_t kLevel1Down = 0x0000FF;

// Window layout.
inline constexpr int kStatusBarHeight = 20;
inline constexpr int kHeaderHeight = 15;
inline constexpr int kGridBottomGap = 19;
inline constexpr int kRebarRowGap = 3;
inline constexpr int kRebarFirstGap = 6;
// Three rows of six columns make 18 cells.
inline constexpr int kLevel1Rows = 3;
inline constexpr int kLevel1Columns = 6;

inline constexpr char kConnectingText[] = "Connecting Socket...";
inline constexpr char kRetrievingText[] = "Retrieving Data...";
inline constexpr char kDisplayingText[] = "Displaying Data...";
// Not the same text as kReadyText, which ends in three dots, so a comparison must use the right
// one.
inline constexpr char kReplyDoneText[] = "Ready";
inline constexpr char kLookupFailedText[] = "No lookup link: Get Data tries again";
inline constexpr char kLinkComesBackText[] = "the next Get Data connects again";
// %1: the most megabytes a reply line may hold.
inline constexpr char kReplyTooLongText[] = "The chain is longer than %1 MB and was not shown";
inline constexpr char kNewsFailedText[] = "Failed to Start News Application";
inline constexpr char kNewsName[] = "OptionChain";
inline constexpr char kReadyText[] = "Ready...";
inline constexpr char kCallsLabel[] = "Calls";
inline constexpr char kPutsLabel[] = "Puts";
inline constexpr char kHistoricalVolatilityLabel[] = "Historical Volatility:";

// Printing.
inline constexpr char kCallsTitleSuffix[] = " - CALLS";
inline constexpr char kPutsTitleSuffix[] = "  - PUTS";
// %1 and %2 are QString::arg places, giving "Page 1 of 3"; they are not printf conversions like
// those in the greeks texts.
inline constexpr char kPageFormat[] = "Page %1 of %2";
// A strftime conversion: date and time in the form of the current C locale.
inline constexpr char kFooterDateFormat[] = "%c";

// Grid notification: the column widths were copied to the twin grid.
inline constexpr int kWidthsSyncedCode = -18;

// The column catalogue, in its default order.
inline constexpr int kCatalogueCount = 31;
// A name too many fails to compile, but one too few leaves a null pointer at the end, so
// kCatalogueCount must change with the list. kFirstGreeksColumn also counts on this order.
inline constexpr std::array<const char*, kCatalogueCount> kCatalogue{
    "Symbol", "Exp Date", "Strike", "T Time", "Last", "Tick Vol", "Change", "Volume", "Open Int", "Bid", "Ask",
    "High", "Low", "Close", "Open", "Delta", "Gamma", "Theta", "Vega", "Rho", "FairValue", "ImpliedVolatility",
    "Diff (FairValue - Last)", "Days to Exp", "Trade Date", "Settle", "Prev Vol", "A Size", "B Size",
    "Premium Multiplier", "Multiple Deliverable"};
// The fields of the column positions record, in its own order.
inline constexpr std::array<const char*, kCatalogueCount> kPositionFields{
    "Symbol", "T Time", "Exp Date", "Strike", "Last", "Tick Vol", "Change", "Volume", "Open Int", "Ask", "Bid",
    "High", "Low", "Close", "Open", "Delta", "Gamma", "Theta", "Vega", "Rho", "FairValue", "ImpliedVolatility",
    "Diff (FairValue - Last)", "Days to Exp", "Trade Date", "Settle", "Prev Vol", "A Size", "B Size",
    "Premium Multiplier", "Multiple Deliverable"};
// Indexes into the column positions record.
enum PositionField : int {
    // Each value is the index of the same column in kPositionFields, not in kCatalogue: the trade
    // time is 1 here but 3 in the catalogue. A column added to one list needs its place in the
    // other.
    kPosSymbol, kPosTradeTime, kPosExpDate, kPosStrike, kPosLast, kPosTickVol, kPosChange, kPosVolume,
    // Ask is 9 and bid 10, the reverse of the catalogue, so an index from one order used in the
    // other would swap the two prices.
    kPosOpenInt, kPosAsk, kPosBid, kPosHigh, kPosLow, kPosClose, kPosOpen, kPosDelta, kPosGamma, kPosTheta,
    // From kPosDelta, 15, to kPosDiff, 22, both orders agree.
    kPosVega, kPosRho, kPosFairValue, kPosImpliedVolatility, kPosDiff, kPosDaysToExp, kPosTradeDate,
    // The last value is 30, one less than kCatalogueCount.
    kPosSettle, kPosPrevVol, kPosAskSize, kPosBidSize, kPosPremiumMultiplier, kPosMultipleDeliverable,
};
// Must be spelled like the catalogue's first name.
inline constexpr char kSymbolColumn[] = "Symbol";
// The calculator shows this in place of a result that is not finite or is a code.
inline constexpr char kNotAvailable[] = "NA";
inline constexpr char kUnchanged[] = "UNC";
inline constexpr char kYes[] = "Yes";
inline constexpr char kNo[] = "No";
inline constexpr int kPriceCacheSize = 65536;
inline constexpr int kClockRefreshMs = 1000;
inline constexpr int kCallKind = 0;
inline constexpr int kPutKind = 1;
inline constexpr int kDefaultColumnWidth = 50;
// Extra columns the grids carry, always of width 0.
inline constexpr int kExtraColumns = 3;
inline constexpr int kRecentSymbolCount = 10;

// Settings values.
inline constexpr char kFontFace[] = "FontFace";
// The names are the keys of stored settings: renaming one makes the value saved under the old name
// unreachable.
inline constexpr char kFontBold[] = "FontBold";
inline constexpr char kFontItalic[] = "FontItalic";
inline constexpr char kFontUnderline[] = "FontUnderline";
inline constexpr char kFontStrikeOut[] = "FontStrikeOut";
inline constexpr char kFontSize[] = "FontSize";
inline constexpr char kPlayAlertSound[] = "PlayAlertSound";
inline constexpr char kDisplayLevelOne[] = "DisplayLevelOne";
inline constexpr char kDisplayZeroVolCalls[] = "DisplayZeroVolCalls";
inline constexpr char kDisplayZeroVolPuts[] = "DisplayZeroVolPuts";
inline constexpr char kDisplayCallsPutsHeader[] = "DisplayCallsPutsHeader";
inline constexpr char kNumberOfFrozenCols[] = "NumberOfFrozenCols";
inline constexpr char kDisplayDecimal[] = "DisplayDecimal";
inline constexpr char kGreeksInterestRate[] = "GreeksInterestRate";
inline constexpr char kGreeksHistoricalVolatility[] = "GreeksHistoricalVolatility";
// Three separate flags describe one choice. CGreeksStatus::ModeText takes the first that is set,
// in this order, so a writer should set one and clear the others.
inline constexpr char kGreeksCalcOnRequest[] = "GreeksCalcOnRequest";
inline constexpr char kGreeksCalcAlways[] = "GreeksCalcAlways";
inline constexpr char kGreeksCalcTimer[] = "GreeksCalcTimer";
inline constexpr char kGreeksTimerMinutes[] = "GreeksTimerMinutes";
inline constexpr char kGreeksUseAmericanStyle[] = "GreeksUseAmericanStyle";
inline constexpr char kGreeks365DaysInYear[] = "Greeks365DaysInYear";
// Despite its name it holds no flag but one of the texts Last, Bid, Ask or Mean.
inline constexpr char kUseBidAskMeanPrice[] = "UseBidAskMeanPrice";
inline constexpr char kDisplayCallsGrid[] = "DisplayCallsGrid";
inline constexpr char kDisplayPutsGrid[] = "DisplayPutsGrid";
inline constexpr char kSortApplyToCalls[] = "SortApplyToCalls";
inline constexpr char kSortApplyToPuts[] = "SortApplyToPuts";
inline constexpr char kSortColArray[] = "SortColArray";
inline constexpr char kSortOrderArray[] = "SortOrderArray";
inline constexpr char kFilterCallsChkVal[] = "FilterCallsChkVal";
inline constexpr char kFilterPutsChkVal[] = "FilterPutsChkVal";
inline constexpr char kFilterANDVal[] = "FilterANDVal";
inline constexpr char kFilterColArray[] = "FilterColArray";
inline constexpr char kFilterOpArray[] = "FilterOpArray";
inline constexpr char kFilterValueArray[] = "FilterValueArray";
inline constexpr char kGridBackColor[] = "GridBackColor";
inline constexpr char kGridForeColor[] = "GridForeColor";
inline constexpr char kUpTickColor[] = "UpTickColor";
inline constexpr char kDownTickColor[] = "DownTickColor";
inline constexpr char kSymbols[] = "Symbols";
inline constexpr char kCallsPutsColumnList[] = "CallsPutsColumnList";
inline constexpr char kNumVisibleCallsPutsCols[] = "NumVisibleCallsPutsCols";
inline constexpr char kCallsPutsColumnWidths[] = "CallsPutsColumnWidths";

inline constexpr char kDefaultFontFace[] = "Arial";
inline constexpr int kDefaultFontSize = 8;
inline constexpr int kMaxFaceChars = 31;
// Appears in the greeks status text as 5.0000.
inline constexpr double kDefaultInterestRate = 5.0;
// A text because the setting itself is kept as text.
inline constexpr char kDefaultTimerMinutes[] = "1";
inline constexpr char kDefaultPriceChoice[] = "Last";
// The names must be spelled as in kCatalogue to be found there.
inline constexpr std::array<const char*, 3> kDefaultSortColumns{"Exp Date", "Strike", "Symbol"};
inline constexpr char kAscending[] = "A";
inline constexpr std::uint32_t kDefaultBackColor = 0xFFFFFF;
inline constexpr std::uint32_t kDefaultForeColor = 0x000000;
inline constexpr std::uint32_t kDefaultUpColor = 0x008000;
inline constexpr std::uint32_t kDefaultDownColor = 0x0000FF;

// Request criteria values, in the order the dialog stores them.
inline constexpr char kSecurityType[] = "SecurityType";
// This is the order in which CCriteriaValues::Save writes; Load reads the same names in another
// order.
inline constexpr char kCallsGridChecked[] = "CallsGridChecked";
inline constexpr char kPutsGridChecked[] = "PutsGridChecked";
inline constexpr char kNearMonths[] = "NearMonths";
inline constexpr char kNumNearMonths[] = "NumNearMonths";
inline constexpr char kBinaryOptions[] = "BinaryOptions";
inline constexpr char kAllMonths[] = "AllMonths";
inline constexpr char kUseMonthString[] = "UseMonthString";
inline constexpr char kMonthString[] = "MonthString";
inline constexpr char kStartExpirationYear[] = "StartExpirationYear";
inline constexpr char kEndExpirationYear[] = "EndExpirationYear";
inline constexpr char kFilter[] = "Filter";
// The two range values hold the lowest and highest strike, stored as text with six decimals.
inline constexpr char kStartRange[] = "StartRange";
inline constexpr char kEndRange[] = "EndRange";
inline constexpr char kInTheMoney[] = "InTheMoney";
inline constexpr char kOutOfTheMoney[] = "OutOfTheMoney";

// Security types.
inline constexpr char kEquityOptions[] = "o";
inline constexpr char kFutures[] = "f";
// "f" also begins "fo" and "fs", so a type must be compared whole, not by its first letter.
inline constexpr char kFuturesOptions[] = "fo";
inline constexpr char kFuturesSpreads[] = "fs";

// Month letters, January to December.
inline constexpr char kCallMonthLetters[] = "ABCDEFGHIJKL";
// The index is the month less one: March is C for a call and O for a put, twelve letters further
// on.
inline constexpr char kPutMonthLetters[] = "MNOPQRSTUVWX";
// Futures skip letters, so March is H. A letter means nothing without its kind: F is January here
// but June for a call, and X is November here but December for a put.
inline constexpr char kFutureMonthLetters[] = "FGHJKMNQUVXZ";

inline constexpr int kMinNearMonths = 1;
// kNearMonthRange spells out 1 and 4, so a new limit needs a new text as well.
inline constexpr int kMaxNearMonths = 4;
inline constexpr int kYearSpan = 9;

// The criteria dialog.
inline constexpr char kCriteriaCaption[] = "Options, Futures, Spreads Display Criteria";
inline constexpr char kSelectCallsPuts[] = "Please select Calls, Puts, or both.";
inline constexpr char kSelectMonth[] = "Please select an Expiration Month.";
inline constexpr char kNearMonthRange[] = "Please enter a Near Month value from 1 to 4.";

} // namespace halv::optionchains
