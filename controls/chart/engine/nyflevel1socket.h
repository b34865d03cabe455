#pragma once

#include "common/nyfstreamsocket.h"

namespace halv {
class CChartRequestManagerThread;
}

namespace halv::chart {

// The chart thread's level-1 link: its connect reaches the thread as
// WM_LEVEL1_CONNECTED, and every line goes to the thread's OnLevel1Line.
class CNYFLevel1Socket : public CNYFStreamSocket {
public:
    explicit CNYFLevel1Socket(CChartRequestManagerThread* owner) : m_owner(owner) {}

    void OnConnect(int error) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CChartRequestManagerThread* m_owner;
};

} // namespace halv::chart
