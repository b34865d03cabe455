#pragma once

// The numbered messages of the line socket, as its windows receive them.

#include "platform/windowmessages.h"

namespace halv {

inline constexpr MsgId WM_FEED_QUOTE_LINE = 0x8001;            // wParam the socket, lParam the line
inline constexpr MsgId WM_FEED_OTHER_LINE = 0x8002;            // while a request gave no message
inline constexpr MsgId WM_FEED_TICKER_CONNECT_RESULT = 0x8003; // the ticker's connect message
inline constexpr MsgId WM_FEED_LINK_STATUS = 0x8045;           // reader ended, connected by StartConnect
inline constexpr MsgId WM_FEED_SOCKET_LOST = 0x8047;           // reader ended, connected otherwise
inline constexpr MsgId WM_FEED_QUIET = 0x8048;                 // wParam seconds a question is unanswered; 0 answers again
inline constexpr MsgId WM_FEED_CONNECT_RESULT = 0x80C8;        // wParam 1 connected, 0 failed

} // namespace halv
