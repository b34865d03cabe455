/*
 * Passes level-1 events to the owning request thread, if there is one: a connect is posted as a
 * message with the error in WParam, while lines and closes are direct calls on the owner.
 */
#include "controls/timesales/engine/nyflevel1socket.h"

#include "controls/timesales/engine/tnsconstants.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"

namespace halv::timesales {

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
    CNYFStreamSocket::OnClose(error);
    if (m_owner)
        m_owner->OnLinkClosed(CTNSRequestManagerThread::Link::Level1, error);
}

} // namespace halv::timesales
