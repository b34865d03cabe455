/*
 * Passes a link's connect, lines and close on to the request thread that owns it; without an owner
 * they stop here.
 */
#include "controls/history/nyfhistorysocket.h"

#include "controls/history/feedrequestthread.h"

#include <cstring>

namespace halv::history {

void CNYFHistorySocket::OnConnect(int error)
{
    // The name line is sent before the owner hears of the connect, so it precedes requests sent
    // from OnHistoryConnected.
    if (error == 0 && m_owner)
        Send(m_owner->ClientNameLine(), int(std::strlen(m_owner->ClientNameLine())));
    CNYFLookupSocket::OnConnect(error);
    if (m_owner)
        m_owner->OnHistoryConnected(error);
}

void CNYFHistorySocket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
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
        m_owner->OnLinkClosed(CFeedRequestThread::Link::History, error);
}

} // namespace halv::history
