/*
 * Ties a window to its thread through a QObject that takes Qt events there and turns them into
 * windowProc calls. A posted message carries its arguments in its event, while a sent one arrives
 * as a signal to run the sends waiting in the thread's queue. The receiver exists before the
 * window enters WindowTable and goes after it has left. The calls may destroy the window, so the
 * receiver counts those in progress and outlives them.
 */
#include "platform/windowhandle.h"

#include "platform/messageevent.h"
#include "platform/runningcode.h"
#include "platform/windowtable.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

namespace halv {

// Lives on the window's thread and takes its queued messages and timer ticks.
class WindowHandle::Receiver : public QObject {
public:
    explicit Receiver(WindowHandle* owner) : m_owner(owner) {}

    // The window is gone; when that happens inside one of our own calls the
    // receiver is deleted once the call has returned.
    void release()
    {
        m_owner = nullptr;
        // Runs before deleteLater, whose delete request is itself a posted event and would be
        // dropped too.
        QCoreApplication::removePostedEvents(this);
        if (m_depth > 0)
            deleteLater();
        else
            delete this;
    }

    bool event(QEvent* e) override
    {
        if (e->type() == MessageEvent::postedType()) {
            auto* m = static_cast<MessageEvent*>(e);
            if (m_owner) {
                const RunningCode::Scope running(m_owner->owner());
                ++m_depth;
                // m_owner is read again because preTranslateMessage may destroy the window, and
                // release() then sets it to null.
                if (!m_owner->preTranslateMessage(m->msg, m->wParam, m->lParam) && m_owner)
                    m_owner->windowProc(m->msg, m->wParam, m->lParam);
                --m_depth;
            }
            return true;
        }
        if (e->type() == MessageEvent::sentType()) {
            ++m_depth;
            ThreadQueue::current()->runSent();
            --m_depth;
            return true;
        }
        return QObject::event(e);
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        if (!m_owner)
            return;
        for (const auto& [id, qtId] : m_owner->m_timers) {
            if (qtId == e->timerId()) {
                // Copied because id refers into m_timers, and a procedure that kills this timer
                // erases that entry. Returning after the call avoids stepping on through the
                // changed map.
                const TimerId timer = id;
                const RunningCode::Scope running(m_owner->owner());
                ++m_depth;
                m_owner->windowProc(WM_TIMER, timer, 0);
                --m_depth;
                return;
            }
        }
    }

private:
    WindowHandle* m_owner;
    int m_depth = 0;
};

WindowHandle::WindowHandle() : WindowHandle(Procedure{}) {}

WindowHandle::WindowHandle(Procedure procedure)
    : m_receiver(new Receiver(this)), m_procedure(std::move(procedure))
{
    m_hwnd = WindowTable::instance().add(this, m_receiver, ThreadQueue::current());
}

WindowHandle::~WindowHandle()
{
    destroyWindow();
}

void WindowHandle::destroyWindow()
{
    if (m_hwnd == kNoWindow)
        return;
    // post() and queueSent() use the receiver under the table's lock, so once the entry is gone
    // other threads cannot reach it through them.
    WindowTable::instance().remove(m_hwnd);
    m_hwnd = kNoWindow;
    m_timers.clear();
    // Dropping the receiver's queued events drops its posts; a queued send's
    // event goes with them and answers 0.
    m_receiver->release();
    m_receiver = nullptr;
}

void WindowHandle::setProcedure(Procedure procedure)
{
    m_procedure = std::move(procedure);
}

void WindowHandle::setReceivesBroadcasts(bool on)
{
    WindowTable::instance().setReceivesBroadcasts(m_hwnd, on);
}

TimerId WindowHandle::setTimer(TimerId id, unsigned ms)
{
    // 0 is the failure answer and so cannot be an id; Qt timers start only on their object's own
    // thread.
    if (!m_receiver || id == 0 || m_receiver->thread() != QThread::currentThread())
        return 0;
    // Without this the old Qt timer would go on ticking with no entry left to stop it by.
    killTimer(id);
    const int qtId = m_receiver->startTimer(std::chrono::milliseconds(ms));
    if (qtId == 0)
        return 0;
    m_timers[id] = qtId;
    return id;
}

bool WindowHandle::killTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (!m_receiver || it == m_timers.end() || m_receiver->thread() != QThread::currentThread())
        return false;
    m_receiver->killTimer(it->second);
    m_timers.erase(it);
    return true;
}

LResult WindowHandle::windowProc(MsgId msg, WParam wParam, LParam lParam)
{
    return m_procedure ? m_procedure(msg, wParam, lParam) : 0;
}

bool WindowHandle::preTranslateMessage(MsgId, WParam, LParam)
{
    return false;
}

} // namespace halv
