#pragma once

// Takes a thread's posted thread messages and thread timer ticks on that
// thread and hands them to the thread's handler; WM_QUIT ends the thread's
// event loop. Internal to the message layer.

#include "platform/threadqueue.h"
#include "platform/windowmessages.h"

#include <QObject>
#include <map>
#include <memory>

namespace halv {

class ThreadMessageReceiver : public QObject {
public:
    explicit ThreadMessageReceiver(ThreadMessageHandler handler);
    ~ThreadMessageReceiver() override;

    // Makes this the queue's receiver until it is destroyed or replaced.
    void attach(std::shared_ptr<ThreadQueue> queue);
    void detach();
    void setHandler(ThreadMessageHandler handler);

    // On the receiver's thread only.
    TimerId startThreadTimer(unsigned ms);
    bool stopThreadTimer(TimerId id);
    void stopAllTimers();

    bool event(QEvent* e) override;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    ThreadMessageHandler m_handler;
    std::shared_ptr<ThreadQueue> m_queue;
    std::map<TimerId, int> m_timers;
    TimerId m_nextTimer = 1;
};

} // namespace halv
