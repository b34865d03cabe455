/*
 * Ties a streaming link to its request thread: lines and closes are direct calls on the owner,
 * while a connect is posted to it as a message.
 */
#include "controls/history/nyflevel1socket.h"

#include "controls/history/feedrequestthread.h"

namespace halv::history {

CNYFLevel1Socket::CNYFLevel1Socket(CFeedRequestThread* owner) : m_owner(owner)
{
    // The second callback holds this socket's pointer, so it must not run after the socket is
    // gone.
    AskWhenQuiet([] { return std::string(kRequestStatsLine); }, [this](int seconds) {
        if (m_owner)
            m_owner->OnLinkQuiet(CFeedRequestThread::Link::Level1, seconds);
    });
}

void CNYFLevel1Socket::OnConnect(int error)
{
    // The error travels with the message, so a failed connect is reported too.
    if (m_owner)
        m_owner->postThreadMessage(CFeedRequestThread::kLevel1ConnectedMessage, WParam(error), 0);
    CNYFStreamSocket::OnConnect(error);
}

void CNYFLevel1Socket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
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
        m_owner->OnLinkClosed(CFeedRequestThread::Link::Level1, error);
}

} // namespace halv::history
