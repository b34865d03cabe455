#pragma once

// Texts, numbers and names of the watch list program.

#include "platform/windowmessages.h"

#include <string_view>

namespace halv::qbapp {

inline constexpr std::string_view kProgramName = "quoteboard";
inline constexpr std::string_view kAppTitle = "Watch List";
inline constexpr std::string_view kCaptionSuffix = " - Watch List";
inline constexpr std::string_view kUntitled = "Untitled";
inline constexpr std::string_view kWorkspaceCaption = "Workspace - %1";
inline constexpr std::string_view kListExtension = ".wat";
inline constexpr std::string_view kListFilter = "Watch Lists (*.wat)|*.wat||";
inline constexpr std::string_view kReady = "Ready";
inline constexpr std::string_view kOpening = "Opening Watch List";
inline constexpr std::string_view kSaving = "Saving Watch List \"%1\"";
inline constexpr std::string_view kCreating = "Creating New Document";
inline constexpr std::string_view kSymbolCount = "Symbols:  %1";
inline constexpr std::string_view kSymbolCountWidest = "Symbols:  WWWW  ";
inline constexpr std::string_view kClientName = "HalvNyro QUOTEBOARD";
inline constexpr std::string_view kNewsName = "Quoteboard";
inline constexpr std::string_view kHelpTopic = "quotebrd";

inline constexpr std::string_view kLoginText = "Please log into Halv.Nyro before using Quoteboard.";
inline constexpr std::string_view kLoginCaption = "Login Verification Error";
inline constexpr std::string_view kAlreadyOpen = "\"%1\" is already open. Would to like to view it?";
inline constexpr std::string_view kNewButton = "New";
inline constexpr std::string_view kExitButton = "Exit";
inline constexpr std::string_view kCancelButton = "Cancel";
inline constexpr std::string_view kSaveChanges = "Save changes to %1?";
inline constexpr std::string_view kSaveFailed = "The watch list could not be saved to \"%1\".";
inline constexpr std::string_view kOpenFailed = "The watch list \"%1\" could not be opened.";
inline constexpr std::string_view kNewsStartFailed = "Failed to Start News Application";
inline constexpr std::string_view kNewsCloseFailed = "Failed to Close News Application";
inline constexpr std::string_view kAlwaysOnTop = "&Always On Top";
inline constexpr std::string_view kTradeIntegration = "Trade Integration";

inline constexpr unsigned kAlwaysOnTopId = 10101;
inline constexpr int kRecentFiles = 4;

// Launch commands.
inline constexpr int kSnapQuoteCommand = 32773;
inline constexpr int kChartsCommand = 32774;
inline constexpr int kNewsCommand = 32775;
inline constexpr int kTimeSalesCommand = 32776;
// A chart or time and sales without a chosen row gets one blank.
inline constexpr std::string_view kNoSymbol = " ";

// The view's timers and its column-width message.
inline constexpr TimerId kRefreshTimer = 1030;
inline constexpr unsigned kRefreshMs = 250;
inline constexpr TimerId kAutoSortTimer = 1027;
inline constexpr MsgId kColumnWidthMessage = WM_USER + 1;
// Private messages to the frame.
inline constexpr MsgId WM_QB_LAUNCH_NEWS = WM_USER + 5;
inline constexpr MsgId WM_ALERT_RESET = WM_USER + 8;

// The grid's control id, and the smallest width a column resize stores.
inline constexpr int kGridId = 1000;
inline constexpr int kMinColumnWidth = 10;
// Grid rows beyond the last used one: TrailingRows, then 2; at least 3.
inline constexpr int kExtraRows = 2;
inline constexpr int kMinRows = 3;

// Cell change states, as the quote records keep them.
inline constexpr int kStateForce = -1;
inline constexpr int kStateNone = 0;
inline constexpr int kStateDown = 1;
inline constexpr int kStateSame = 2;
inline constexpr int kStateUp = 3;

} // namespace halv::qbapp
