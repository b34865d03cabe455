#pragma once

// The event that carries a posted window message, a cross-thread send or a
// thread message to the receiving thread. Internal to the message layer.

#include "platform/threadqueue.h"
#include "platform/windowmessages.h"

#include <QEvent>
#include <memory>

namespace halv {

class MessageEvent : public QEvent {
public:
    static QEvent::Type postedType();
    static QEvent::Type sentType();
    static QEvent::Type threadType();

    MessageEvent(QEvent::Type type, MsgId msg, WParam wParam, LParam lParam);
    explicit MessageEvent(std::shared_ptr<SentMessage> sent);
    // A send whose event is thrown away unrun (window or thread gone) is
    // answered with 0 so its sender does not wait for ever.
    ~MessageEvent() override;

    MsgId msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::shared_ptr<SentMessage> sent;
};

} // namespace halv
