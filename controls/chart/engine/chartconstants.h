#pragma once

// Names and numbers of the chart's request thread, spelled once.

#include "platform/windowmessages.h"

namespace halv::chart {

inline constexpr const char* kClientNameLine = "S,SET CLIENT NAME,HalvNyro Chart\n";

// Work queued for the request thread by the windows; after the shared
// request thread's own messages (WM_USER + 6 and + 7).
inline constexpr MsgId WM_CHART_COMMANDS = WM_USER + 8;

// The thread is asked to end this often until it has.
inline constexpr int kStopWaitMs = 1000;

} // namespace halv::chart
