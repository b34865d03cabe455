/*
 * Builds the events that carry window messages between threads, with a separate event type for
 * posted, sent and thread messages, each registered with Qt on first use.
 */
#include "platform/messageevent.h"

namespace halv {

QEvent::Type MessageEvent::postedType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type MessageEvent::sentType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type MessageEvent::threadType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageEvent::MessageEvent(QEvent::Type type, MsgId m, WParam w, LParam l)
    : QEvent(type), msg(m), wParam(w), lParam(l)
{
}

// sent is declared last and so initialised last: the other fields are read from s before it is
// moved away.
MessageEvent::MessageEvent(std::shared_ptr<SentMessage> s)
    : QEvent(sentType()), msg(s->msg), wParam(s->wParam), lParam(s->lParam), sent(std::move(s))
{
}

MessageEvent::~MessageEvent()
{
    if (sent)
        sent->cancel();
}

} // namespace halv
