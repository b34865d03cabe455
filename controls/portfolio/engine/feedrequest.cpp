/*
 * Keeps one process-wide socket pointer, which it does not own, and passes requests on to it.
 */
#include "controls/portfolio/engine/feedrequest.h"

#include "controls/linesocket/brxsock.h"
#include "platform/windowhandle.h"

#include <atomic>

namespace halv::portfolio {

namespace {
// Atomic, so one thread may set the pointer while another reads it.
std::atomic<CBrxSock*> g_socket{nullptr};
}

void SetProcessFeedSocket(CBrxSock* socket)
{
    g_socket.store(socket);
}

CBrxSock* ProcessFeedSocket()
{
    return g_socket.load();
}

bool SendFeedRequest(std::string_view text, const WindowHandle* wnd, MsgId responseMessage)
{
    // Loaded once, so the null test and the calls use the same pointer.
    CBrxSock* socket = g_socket.load();
    if (!socket)
        return false;
    if (!wnd) {
        socket->ShowError(QStringLiteral("NULL Window passed to Send"));
        return false;
    }
    return socket->SendRequest(text, wnd->hwnd(), responseMessage);
}

} // namespace halv::portfolio
