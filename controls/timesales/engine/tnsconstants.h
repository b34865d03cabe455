#pragma once

// Names and numbers of the time-and-sales engine, spelled once.

#include "platform/windowmessages.h"

namespace halv::timesales {

inline constexpr const char* kHost = "127.0.0.1";

inline constexpr const char* kClientNameLine = "S,SET CLIENT NAME,HalvNyro TimeAndSales\n";
inline constexpr const char* kTradeConditionsRequest = "STC\r\n";

// Posted by the level-1 socket to its thread; wParam the connect error.
inline constexpr MsgId WM_LEVEL1_CONNECTED = WM_USER + 6;
// Queued writes wait for the request thread.
inline constexpr MsgId WM_TNS_FLUSH_WRITES = WM_USER + 7;

} // namespace halv::timesales
