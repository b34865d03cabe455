#include "appbar/nyfadminsocket.h"

#include "appbar/feedmessages.h"

#include <atomic>
#include <cstring>

using namespace halv;

namespace {
// Touched only on the monitor thread; atomic so that tests may reset it.
std::atomic<bool> g_firstStatusPending{true};
} // namespace

CNYFAdminSocket::CNYFAdminSocket(Hwnd bar, ThreadId thread) : m_bar(bar), m_thread(thread) {}

CNYFAdminSocket::~CNYFAdminSocket() = default;

bool CNYFAdminSocket::FirstStatusPending() { return g_firstStatusPending.load(); }

void CNYFAdminSocket::SetFirstStatusPending(bool on) { g_firstStatusPending = on; }

void CNYFAdminSocket::PostToBoth(MsgId msg, WParam wParam)
{
    postThreadMessage(m_thread, msg, wParam);
    postMessage(m_bar, msg, wParam);
}

void CNYFAdminSocket::OnConnect(int error)
{
    // The base's connect handling is left out on purpose: the result goes to
    // the thread, which retries a failed connect.
    if (error == 0)
        Send(kHalvClientNameLine, int(std::strlen(kHalvClientNameLine)));
    postThreadMessage(m_thread, WM_ADMIN_CONNECT_RESULT, WParam(error));
}

void CNYFAdminSocket::OnClose(int error)
{
    CNYFStreamSocket::OnClose(error);
    m_connected = 0;
    PostToBoth(WM_FEED_DISCONNECTED, 1);
}

void CNYFAdminSocket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
}

void CNYFAdminSocket::OnMessage(const char* line)
{
    const bool firstPending = g_firstStatusPending.load();
    if (firstPending || !m_connected) {
        if (std::strstr(line, ",Connected,")) {
            m_connected = 1;
            g_firstStatusPending = false;
            PostToBoth(WM_FEED_CONNECTED, 0);
            return;
        }
        if (!firstPending)
            return; // disconnected: only ",Connected," matters
    }
    if (std::strstr(line, ",Not Connected,")) {
        m_connected = 0;
        PostToBoth(WM_FEED_DISCONNECTED, 0);
    }
}
