#pragma once

#include "controls/history/nyflookupsocket.h"

namespace halv {
class CFeedRequestThread;
}

namespace halv::history {

// A request thread's link to the lookup port: announces the client on
// connect and hands every reply line to the thread.
class CNYFHistorySocket : public CNYFLookupSocket {
public:
    explicit CNYFHistorySocket(CFeedRequestThread* owner) : m_owner(owner) {}

    void OnConnect(int error) override;
    void OnMessages(const LineBatch& lines) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CFeedRequestThread* m_owner;
};

} // namespace halv::history
