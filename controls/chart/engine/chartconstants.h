#pragma once

// Names and numbers of the chart's request thread, spelled once.

#include "platform/windowmessages.h"

namespace halv::chart {

inline constexpr const char* kHost = "127.0.0.1";
inline constexpr const char* kClientNameLine = "S,SET CLIENT NAME,HalvNyro Chart\n";

// Posted by the level-1 socket to its thread; wParam the connect error.
inline constexpr MsgId WM_LEVEL1_CONNECTED = WM_USER + 6;
// Work queued for the request thread by the windows.
inline constexpr MsgId WM_CHART_COMMANDS = WM_USER + 7;

// The thread is asked to end this often until it has.
inline constexpr int kStopWaitMs = 1000;

} // namespace halv::chart
