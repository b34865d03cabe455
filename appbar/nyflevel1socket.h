#pragma once

// The main program's own level-1 link to the local feed client: it announces
// the program, stores the service's server list the feed client sends, and
// then tells the bar that the feed is ready. The key prompt is not answered:
// the program watches no symbols on this link.

#include "appbar/halvserversipandports.h"
#include "common/nyfstreamsocket.h"
#include "platform/windowmessages.h"

class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    explicit CNYFLevel1Socket(halv::Hwnd bar);
    ~CNYFLevel1Socket() override;

    void OnConnect(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;

    const CHalvServersIPAndPorts& Servers() const { return m_servers; }

private:
    halv::Hwnd m_bar;
    CHalvServersIPAndPorts m_servers;
};
