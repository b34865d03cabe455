/*
 * Holds the constants that the snap quote's window, bar and library entry share. Several depend on
 * one another: the grid's shape goes with the host's sizes, and the command ids double as the
 * object names of toolbar and menu actions.
 */
#pragma once

// The snap quote's fixed names, ids, registry names and defaults.

#include "feedwire/suitecontrols.h"

#include <cstdint>

namespace halv::snapquote {

inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::SnapQuote).progId;
inline constexpr char kClsid[] = "{3F8A61C2-7B4E-4D19-A2C5-5E0B9D7C4A31}";
inline constexpr char kDescription[] = "SnapQuote Control";

// Below the suite's applications key.
inline constexpr char kSettingsSubkey[] = "SnapQuote";
inline constexpr char kCaptionFormat[] = "%1 - SnapQuote";
inline constexpr char kRectValuePrefix[] = "RectPosition.";
inline constexpr char kShowFundamentalsValuePrefix[] = "ShowFundamentalData.";
inline constexpr char kRecentValuePrefix[] = "SQ";
// Both the length at which the oldest symbols are dropped and the number of rows the open list
// shows.
inline constexpr int kRecentSymbolCount = 20;
inline constexpr int kRecentSymbolMaxLength = 30;

inline constexpr char kFontName[] = "FontName";
inline constexpr char kFontSize[] = "FontSize";
inline constexpr char kUnderline[] = "Underline";
inline constexpr char kStrikeOut[] = "StrikeOut";
inline constexpr char kBold[] = "Bold";
inline constexpr char kItalic[] = "Italic";
inline constexpr char kUpTickColor[] = "UpTickColor";
inline constexpr char kDownTickColor[] = "DownTickColor";
inline constexpr char kForeColor[] = "ForeColor";
inline constexpr char kBackColor[] = "BackColor";
inline constexpr char kDisplayDecimal[] = "DisplayDecimal";

inline constexpr std::uint32_t kDefaultBackground = 0xFFFFFF;
inline constexpr std::uint32_t kDefaultForeground = 0x000000;
// Colours have red in the low byte, as in a COLORREF, so this is green and 0x0000FF below is red.
inline constexpr std::uint32_t kDefaultUpward = 0x00FF00;
inline constexpr std::uint32_t kDefaultDownward = 0x0000FF;
inline constexpr char kDefaultFontName[] = "Arial";
inline constexpr float kDefaultFontSize = 10.0f;

// Grid shape.
inline constexpr int kGridRows = 41;
inline constexpr int kGridColumns = 4;
// Rows 21 to 40 fold away without fundamentals. Twenty rows of 15 are 300 pixels, close to the 299
// between the two host heights below, so a change to rows or row height needs new host heights
// too.
inline constexpr int kFirstFundamentalsRow = 21;
inline constexpr int kHostWidth = 475;
inline constexpr int kHostHeightWithFundamentals = 684;
inline constexpr int kHostHeightWithout = 385;
inline constexpr int kLabelColumnWidth = 120;
inline constexpr int kValueColumnWidth = 100;
inline constexpr int kRowHeight = 15;

// Trend button bitmaps.
inline constexpr int kTrendDown = 209;
// A trend id must not be 0: the window reads 0 in a line's effects as no change of trend.
inline constexpr int kTrendUp = 210;
inline constexpr int kTrendUnchanged = 216;

// Commands.
inline constexpr unsigned ID_HEADLINES = 231;
inline constexpr unsigned ID_CHART = 232;
inline constexpr unsigned ID_SYMBOL_SEARCH = 234;
inline constexpr unsigned ID_TIME_AND_SALES = 235;
inline constexpr unsigned ID_TOGGLE_FUNDAMENTALS = 244;
// Command ids must fit in 16 bits, because the window procedure keeps just the low word of wParam.
inline constexpr unsigned ID_COLORS = 32769;
inline constexpr unsigned ID_PRINT = 32772;
inline constexpr unsigned ID_EXCHANGE_FORMATTING = 32773;

// More than a text to show: the window compares its status with this to refuse popups and to keep
// the mark while the link's state changes.
inline constexpr char kInvalidText[] = "INVALID";
inline constexpr char kNewsOwner[] = "SnapQuote";
inline constexpr char kHelpTopic[] = "snapquot";

} // namespace halv::snapquote
