#pragma once

#include "controls/timesales/history/nyflookupsocket.h"

namespace halv {
class CChartRequestManagerThread;
}

namespace halv::chart {

// The chart thread's link to the lookup port: announces the chart on connect
// and hands every reply line to the thread.
class CNYFHistorySocket : public CNYFLookupSocket {
public:
    explicit CNYFHistorySocket(CChartRequestManagerThread* owner) : m_owner(owner) {}

    void OnConnect(int error) override;
    void OnMessage(const char* line) override;
    void OnClose(int error) override;

private:
    CChartRequestManagerThread* m_owner;
};

} // namespace halv::chart
