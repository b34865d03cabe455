/*
 * Connects the history link to the request thread's object, passing it each line and each change
 * of the connection while m_owner is set.
 */
#include "controls/timesales/engine/nyfhistorysocket.h"

#include "controls/timesales/engine/tnsconstants.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"

#include <cstring>

namespace halv {

void CNYFHistorySocket::OnConnect(int error)
{
    // The name line goes out before the owner hears of the connect, so it precedes whatever the
    // owner sends in answer.
    if (error == 0)
        Send(timesales::kClientNameLine, int(std::strlen(timesales::kClientNameLine)));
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
        m_owner->OnLinkClosed(CTNSRequestManagerThread::Link::History, error);
}

} // namespace halv
