/*
 * Passes the history link's connect result, lines and close to its owner, when it has one.
 */
#include "controls/chart/engine/nyfhistorysocket.h"

#include "controls/chart/engine/chartconstants.h"
#include "controls/chart/engine/chartrequestmanagerthread.h"

#include <cstring>

namespace halv::chart {

void CNYFHistorySocket::OnConnect(int error)
{
    // The name goes out first, ahead of anything the base class or owner sends on hearing of the
    // connection; a failed connect sends none but is still reported.
    if (error == 0)
        Send(kClientNameLine, int(std::strlen(kClientNameLine)));
    CNYFLookupSocket::OnConnect(error);
    if (m_owner)
        m_owner->OnHistoryConnected(error);
}

void CNYFHistorySocket::OnMessage(const char* line)
{
    if (m_owner)
        m_owner->OnHistoryLine(line);
}

void CNYFHistorySocket::OnClose(int error)
{
    CNYFLookupSocket::OnClose(error);
    if (m_owner)
        m_owner->OnLinkClosed(CChartRequestManagerThread::Link::History, error);
}

} // namespace halv::chart
