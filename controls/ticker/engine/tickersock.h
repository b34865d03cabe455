#pragma once

// The ticker's own line socket: every ticker window has one, with its own
// reader and buffers. Its connect result is WM_FEED_TICKER_CONNECT_RESULT
// and the end of its reader WM_FEED_SOCKET_LOST.

#include "controls/linesocket/brxsock.h"

namespace halv {

class CTickerSock : public CBrxSock {
public:
    // Closes a socket still open, then makes a new one; false (said to the
    // user) when it cannot.
    bool CreateSocket();
    // The result is posted to window; false when the connect failed at once.
    bool StartConnect(quint16 port, Hwnd window);
};

} // namespace halv
