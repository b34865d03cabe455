#include "appbar/nyflevel1socket.h"

#include "appbar/feedmessages.h"

#include <cstring>

using namespace halv;

CNYFLevel1Socket::CNYFLevel1Socket(Hwnd bar) : m_bar(bar)
{
    // A quiet feed is asked, never dropped. The bar shows no values: an
    // unanswered question is only logged (by the guard).
    AskWhenQuiet([] { return std::string(halv::kRequestStatsLine); }, [](int) {});
}

CNYFLevel1Socket::~CNYFLevel1Socket() = default;

void CNYFLevel1Socket::OnConnect(int error)
{
    CNYFStreamSocket::OnConnect(error);
    if (error == 0)
        Send(kHalvClientNameLine, int(std::strlen(kHalvClientNameLine)));
}

void CNYFLevel1Socket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
}

void CNYFLevel1Socket::OnMessage(const char* line)
{
    // "S,IP,<address> <port>,<address> <port>,..."
    if (std::strncmp(line, "S,IP,", 5) != 0)
        return;
    m_servers.Parse(QString::fromLatin1(line));
    m_servers.Save();
    postMessage(m_bar, WM_FEED_READY);
}
