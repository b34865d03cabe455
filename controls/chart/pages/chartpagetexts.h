/*
 * Holds the strings, choice lists and limits of the chart's settings pages as inline constants, so
 * all including files share one definition. Some arrays are read by position: the Colors page
 * fills its study list from one and then works with the row number, so reordering entries changes
 * what a row means. Limits are shared in the same way, and the Lower Studies model clamps typed
 * numbers with them.
 */
#pragma once

// Captions, texts and ranges of the chart's settings sheet, spelled once.

#include <array>

namespace halv::chart {

inline constexpr char kSheetCaption[] = "Settings";
inline constexpr char kGeneralPageCaption[] = "General";
inline constexpr char kDataPageCaption[] = "Data";
inline constexpr char kUpperPageCaption[] = "Upper Studies";
inline constexpr char kLowerPageCaption[] = "Lower Studies";
inline constexpr char kColorPageCaption[] = "Colors";

inline constexpr char kErrorCaption[] = "Error";
inline constexpr char kNoDisplayPoints[] = "You must select a valid No. of Display Pts.";
inline constexpr char kNoGridStyle[] = "You must select a valid No. of Grid Style.";
inline constexpr char kMacdOrder[] = "MACD short period must be shorter then MACD long period";
// The numbers in these messages are plain text, so a change to a limit such as kPeriodMax must be
// repeated here by hand.
inline constexpr char kBandsPeriodRange[] = "Study average period must be from 2 to 999";
inline constexpr char kNoDeviations[] = "You must select a valid No. of Deviations.";
inline constexpr char kDeviationsRange[] = "No. of Deviations must be from 0.01 to 100";
inline constexpr char kChartDatapointsRange[] = "Datapoints outside of range (1 - 2,000,000).  Defaulting to 1000.";
inline constexpr char kStreamingNote[] = "* Only applies to streaming updates.";

inline constexpr std::array<const char*, 2> kChartTypes = {"H/L/O/C", "Candlestick"};
inline constexpr std::array<const char*, 11> kDataPointTexts = {"30", "60", "90", "120", "240", "480",
                                                                "960", "1920", "3840", "7680", "15360"};
inline constexpr std::array<const char*, 2> kGridStyles = {"Short-Dashed", "Line"};
inline constexpr std::array<const char*, 2> kAxisSides = {"Left", "Right"};
// The row serves as the index into the Colors page's per-study arrays.
inline constexpr std::array<const char*, 10> kStudyColorNames = {
    "RSI", "Momentum", "ROC", "OBV", "MACD", "STO", "Volume", "Money Flow", "Money Flow Index", "ADX"};
// Runs in the same order as kStudyColorNames: row 4 is MACD in both.
inline constexpr std::array<const char*, 10> kStudyListNames = {
    "Relative Strength Index (RSI)", "Momentum (MOM)", "Rate of Change (ROC)", "On-Balance Volume (OBV)",
    "Mov. Av. Conv. Diverg. (MACD)", "Stochastics (STO)", "Volume (VOL)", "Money Flow (MF)",
    "Money Flow Index (MFI)", "Av. Direct. Movm. Index (ADX)"};
// Raising this count without adding a name below would leave a null pointer at the end.
inline constexpr int kTrendlineKinds = 7;
inline constexpr std::array<const char*, kTrendlineKinds> kTrendlineKindNames = {
    "Horizontal", "Sloping", "Parallel", "Andrew's Pitchfork", "Fibonacci Fan", "Fibonacci Retracements",
    "Speed Resistance"};

// Spin ranges.
inline constexpr int kScrollPercentMin = 1, kScrollPercentMax = 99;
inline constexpr int kScrollItemsMin = 1, kScrollItemsMax = 999;
inline constexpr int kPeriodMin = 2, kPeriodMax = 999;
// The Volume panel's custom maximum, where the other panels use kPeriodMax.
inline constexpr int kVolumePeriodMax = 32767;
// Also bounds the custom MACD short and long periods.
inline constexpr int kLevelMin = 2, kLevelMax = 99;
inline constexpr int kMaxTrendlineWidth = 10;
inline constexpr double kDeviationsMin = 0.01, kDeviationsMax = 100;

} // namespace halv::chart
