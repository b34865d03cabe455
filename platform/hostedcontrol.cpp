/*
 * Gives a child widget its own message window, whose procedure forwards to the virtual
 * controlMessage().
 */
#include "platform/hostedcontrol.h"

namespace halv {

HostedControl::HostedControl(QWidget* host) : QWidget(host)
{
    m_window.setProcedure(
        [this](MsgId msg, WParam wParam, LParam lParam) { return controlMessage(msg, wParam, lParam); });
    // A child window: broadcasts go to top-level windows only.
    m_window.setReceivesBroadcasts(false);
    m_window.setOwner(this);
}

HostedControl::~HostedControl()
{
    // The procedure captures this, so the window must go before the object does.
    m_window.destroyWindow();
}

QWidget* HostedControl::hostWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

LResult HostedControl::controlMessage(MsgId, WParam, LParam)
{
    return 0;
}

} // namespace halv
