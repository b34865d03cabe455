/*
 * Turns the message events posted to this object into calls of one handler, and its Qt timers into
 * WM_TIMER calls of the same handler. attach names the object as its queue's receiver, and detach
 * or destruction takes it off again. Timer ids handed out are the object's own and are mapped to
 * Qt's.
 */
#include "platform/threadmessagereceiver.h"

#include "platform/messageevent.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimerEvent>

namespace halv {

ThreadMessageReceiver::ThreadMessageReceiver(ThreadMessageHandler handler)
    : m_handler(std::move(handler))
{
}

ThreadMessageReceiver::~ThreadMessageReceiver()
{
    detach();
}

void ThreadMessageReceiver::attach(std::shared_ptr<ThreadQueue> queue)
{
    m_queue = std::move(queue);
    m_queue->setReceiver(this);
}

void ThreadMessageReceiver::detach()
{
    // Another receiver may have taken the queue over since; its entry must stay.
    if (m_queue && m_queue->receiver() == this)
        m_queue->setReceiver(nullptr);
    m_queue.reset();
}

void ThreadMessageReceiver::setHandler(ThreadMessageHandler handler)
{
    m_handler = std::move(handler);
}

TimerId ThreadMessageReceiver::startThreadTimer(unsigned ms)
{
    // Qt starts and kills a timer only on its object's thread; 0 means no timer runs.
    if (thread() != QThread::currentThread())
        return 0;
    const int qtId = startTimer(std::chrono::milliseconds(ms));
    if (qtId == 0)
        return 0;
    const TimerId id = m_nextTimer++;
    m_timers[id] = qtId;
    return id;
}

bool ThreadMessageReceiver::stopThreadTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || thread() != QThread::currentThread())
        return false;
    killTimer(it->second);
    m_timers.erase(it);
    return true;
}

void ThreadMessageReceiver::stopAllTimers()
{
    for (const auto& [id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
}

bool ThreadMessageReceiver::event(QEvent* e)
{
    if (e->type() != MessageEvent::threadType())
        return QObject::event(e);
    const auto* m = static_cast<MessageEvent*>(e);
    if (m->msg == WM_QUIT) {
        // The main thread's loop ends through the application, another thread's through its
        // QThread.
        if (QCoreApplication::instance() && thread() == QCoreApplication::instance()->thread())
            QCoreApplication::exit(static_cast<int>(m->wParam));
        else
            thread()->exit(static_cast<int>(m->wParam));
        return true;
    }
    if (m_handler)
        m_handler(m->msg, m->wParam, m->lParam);
    return true;
}

void ThreadMessageReceiver::timerEvent(QTimerEvent* e)
{
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == e->timerId()) {
            // Copied first, since the handler may stop this timer and so erase the entry that id
            // refers to.
            const TimerId timer = id;
            if (m_handler)
                m_handler(WM_TIMER, timer, 0);
            return;
        }
    }
}

} // namespace halv
