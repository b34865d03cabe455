#pragma once

// A window message that carries a text by value. The sender's text is copied;
// the window procedure gets wParam = a token that text() turns back into the
// text while the message is being handled, and never an address it must
// trust: a wParam that is not the token of a message in delivery gives null.
// Within this process only; the window bus carries such texts between
// processes with the same contract.

#include "platform/windowmessages.h"

#include <QString>

namespace halv {

class MessageText {
public:
    // Queues msg for the window with a copy of text; lParam as given. False
    // when the window is gone or there is no application to deliver on.
    static bool post(Hwnd window, MsgId msg, const QString& text, LParam lParam = 0);
    // The text of the message being handled, or null.
    static const QString* text(WParam wParam);
};

} // namespace halv
