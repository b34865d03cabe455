#pragma once

// The portfolio's requests go through the one line socket of the process.

#include "platform/windowmessages.h"

#include <string_view>

namespace halv {
class CBrxSock;
class WindowHandle;
} // namespace halv

namespace halv::portfolio {

// Set by the window that makes the socket; null when there is none.
void SetProcessFeedSocket(CBrxSock* socket);
CBrxSock* ProcessFeedSocket();
// Sends text for wnd through the process socket; callers check that the
// socket exists first.
bool SendFeedRequest(std::string_view text, const WindowHandle* wnd, MsgId responseMessage);

} // namespace halv::portfolio
