#include "controls/ticker/engine/tickersock.h"

#include "controls/ticker/engine/tickerconstants.h"

namespace halv::ticker {

bool CTickerSock::CreateSocket()
{
    if (IsValid())
        Disconnect();
    if (!Create()) {
        ShowError(QStringLiteral("Error Creating a New Socket"));
        return false;
    }
    return true;
}

bool CTickerSock::StartConnect(quint16 port, Hwnd window)
{
    return Connect(port, window, ticker::WM_FEED_CONNECTED, 0);
}

} // namespace halv::ticker
