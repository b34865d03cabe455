#pragma once

#include "common/nyfstreamsocket.h"

namespace halv {
class CFeedRequestThread;
}

namespace halv::history {

// A request thread's level-1 link: its connect reaches the thread as a
// posted message (the hello goes out there), and every line goes to the
// thread's OnLevel1Line.
class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    explicit CNYFLevel1Socket(CFeedRequestThread* owner) : m_owner(owner)
    {
        SetIdleLimit(std::chrono::milliseconds(kReceiveIdleMs)); // a feed that hangs past its own pace is a lost one
    }

    void OnConnect(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CFeedRequestThread* m_owner;
};

} // namespace halv::history
