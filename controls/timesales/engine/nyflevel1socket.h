#pragma once

#include "common/nyfstreamsocket.h"

namespace halv {
class CTNSRequestManagerThread;
}

namespace halv::timesales {

// The request thread's level-1 link: its connect is reported to the thread as
// WM_LEVEL1_CONNECTED, and every line goes to the thread's OnLevel1Line.
class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    explicit CNYFLevel1Socket(CTNSRequestManagerThread* owner) : m_owner(owner) {}

    void OnConnect(int error) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CTNSRequestManagerThread* m_owner;
};

} // namespace halv::timesales
