/*
 * Relays the level-1 link's connect, lines and close to the chart thread when there is an owner;
 * the connect is posted as a message, while the others are direct calls.
 */
#include "controls/chart/engine/nyflevel1socket.h"

#include "controls/chart/engine/chartconstants.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"

namespace halv::chart {

void CNYFLevel1Socket::OnConnect(int error)
{
    if (m_owner)
        m_owner->postThreadMessage(WM_LEVEL1_CONNECTED, WParam(error), 0);
    CNYFStreamSocket::OnConnect(error);
}

void CNYFLevel1Socket::OnMessage(const char* line)
{
    if (m_owner)
        m_owner->OnLevel1Line(line);
}

void CNYFLevel1Socket::OnClose(int error)
{
    // The base class handles the close before the thread hears of it.
    CNYFStreamSocket::OnClose(error);
    if (m_owner)
        m_owner->OnLinkClosed(CChartRequestManagerThread::Link::Level1, error);
}

} // namespace halv::chart
