#pragma once

// The main program's admin link to the local feed client. It announces the
// program and turns the feed client's status lines into WM_FEED_CONNECTED and
// WM_FEED_DISCONNECTED for the bar and the monitor thread.

#include "common/nyfstreamsocket.h"
#include "platform/windowmessages.h"

class CNYFAdminSocket : public CNYFStreamSocket {
public:
    // Posts go to the bar's window and to the thread (by default the thread
    // that makes the link).
    explicit CNYFAdminSocket(halv::Hwnd bar, halv::ThreadId thread = halv::currentThreadId());
    ~CNYFAdminSocket() override;

    void OnConnect(int error) override;
    void OnClose(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;

    bool IsFeedConnected() const { return m_connected != 0; }

    // Process-wide: no status line has reported ",Connected," yet. Until then
    // every ",Not Connected," is reported too.
    static bool FirstStatusPending();
    static void SetFirstStatusPending(bool on);

private:
    void PostToBoth(halv::MsgId msg, halv::WParam wParam);

    halv::Hwnd m_bar;
    halv::ThreadId m_thread;
    unsigned char m_connected = 0;
};
