#pragma once

// Names, ids and defaults of the market depth control, in one place.

#include "feedwire/suiteconstants.h"
#include "feedwire/suitecontrols.h"
#include "platform/windowmessages.h"

#include <cstdint>

namespace halv::depth {

inline constexpr const char* kProgId = SuiteControls::entry(SuiteControl::MarketDepth).progId;
inline constexpr char kClsid[] = "{07507971-D457-4BBD-A371-2336FD6E6CE9}";
inline constexpr char kTypeName[] = "LevelTwo Control";
inline constexpr char kAboutPrefix[] = "Market Depth Version ";
inline constexpr char kHelpTopic[] = "L2";
inline constexpr char kHelpFailed[] = "Unable to load Level II help file due to default browser problem";
inline constexpr char kClientName[] = "NYRO MARKET DEPTH OCX";
inline constexpr char kCaptionSuffix[] = " - Market Depth";
inline constexpr char kFrameName[] = "LEVEL2 CONTROL FRAME";
inline constexpr char kNewsName[] = "LevelII";
inline constexpr char kNewsFailed[] = "Failed to Start News Application";

// Registry: everything lives under this key (views in subkeys by view name).
inline const QString kSettingsKey = kApplicationsKey + QStringLiteral("\\LevelTwo");
inline constexpr char kRectPrefix[] = "RectPosition.";
inline constexpr char kSymbolsValue[] = "Symbols";
inline constexpr char kFollowAskValue[] = "FollowAskMMID";
inline constexpr char kFollowBidValue[] = "FollowBidMMID";
inline constexpr char kColumnValue[] = "Column%03d";
inline constexpr char kColumnWidthValue[] = "Column%03d_Width";
// Text values read back at most this many bytes, terminator included.
inline constexpr int kListTextBytes = 1024;
inline constexpr int kFlagTextBytes = 256;

// The host rectangle without a stored one.
inline constexpr int kDefaultLeft = 0, kDefaultTop = 0, kDefaultRight = 620, kDefaultBottom = 460;

inline constexpr int kTradeCapacity = 10000;
// The once-per-process fetch of a lookup table gives up after this long.
inline constexpr int kLookupTimeLimitMs = 1000;
inline constexpr int kTierCount = 20;
inline constexpr int kBarHeight = 10;

// Commands; a command's action carries its id as object name.
enum Command : unsigned {
    ID_SYMBOL_SEARCH = 32778,
    ID_SAVE = 32780,
    ID_SETTINGS = 32782,
    ID_TOGGLE_LEVEL1 = 32784,
    ID_TOGGLE_LEVEL2 = 32785,
    ID_TOGGLE_TIMESALES = 32786,
    ID_TOGGLE_PRICEBAR = 32787,
    ID_TOGGLE_SIZEBAR = 32788,
    ID_PRINT = 32789,
    ID_SNAPQUOTE = 32790,
    ID_CHART = 32792,
    ID_NEWS = 32793,
    ID_TIMESALES = 32795,
    ID_SYMBOL_COMBO = 32797,
    ID_GET_DATA = 32798,
    ID_AUTOSIZE = 32802,
    ID_TOGGLE_HIGHLIGHT = 32805,
    ID_NEWS_MENU = 32811,
    ID_ABOUT = 32814,
};
inline constexpr int kContextMenuId = 230;
inline constexpr int kListControlId = 101;

// View update hints.
inline constexpr int kHintNone = 0;
inline constexpr int kHintRefill = 2;

} // namespace halv::depth
