#pragma once

// Private messages of the feed monitor thread (WM_APP + 5 ... + 8), to the
// bar's window and to the thread itself.

#include "platform/windowmessages.h"

// wParam 0. Admin link -> the bar and the monitor thread.
inline constexpr halv::MsgId WM_FEED_CONNECTED = 0x8005;
// wParam 0: the feed client reports not connected; 1: the admin link closed.
inline constexpr halv::MsgId WM_FEED_DISCONNECTED = 0x8006;
// The level-1 link is up and the server list stored -> the bar.
inline constexpr halv::MsgId WM_FEED_READY = 0x8007;
// wParam: the admin connect's socket error (0 = connected). Only to the thread.
inline constexpr halv::MsgId WM_ADMIN_CONNECT_RESULT = 0x8008;

// Name announced by the main program's links to the feed client.
inline constexpr const char* kHalvClientNameLine = "S,SET CLIENT NAME,HalvNyro.exe\n";
