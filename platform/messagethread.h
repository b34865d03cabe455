#pragma once

// A worker thread with its own event loop and thread message queue. Thread
// messages (postThreadMessage, or the member of the same name) run the virtual
// threadMessage on the thread, in the order posted; WM_QUIT ends the loop.
// Sockets and windows the thread owns are made in initInstance, on the thread.

#include "platform/windowmessages.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace halv {

class ThreadMessageReceiver;

class MessageThread : public QThread {
    Q_OBJECT
public:
    explicit MessageThread(QObject* parent = nullptr);
    // A thread still running is told to quit and waited for. By then a
    // subclass's members are gone: one whose thread code uses them ends the
    // thread in its own destructor.
    ~MessageThread() override;

    // Starts the thread and returns once it has an id and takes thread
    // messages (before initInstance has finished).
    void start(Priority priority = InheritPriority);

    // 0 until started.
    ThreadId threadId() const { return m_threadId.load(); }

    // Also before start: such messages wait for the loop. False once ended.
    bool postThreadMessage(MsgId msg, WParam wParam = 0, LParam lParam = 0);

    // The object deletes itself (on its creator's thread) when the thread ends.
    void setAutoDelete(bool on);

protected:
    // On the thread, before the loop; false skips the loop.
    virtual bool initInstance();
    // On the thread, after the loop (also when initInstance failed); returns
    // the thread's exit code.
    virtual int exitInstance(int exitCode);
    // A thread message other than WM_QUIT, including WM_TIMER of thread timers;
    // true when handled.
    virtual bool threadMessage(MsgId msg, WParam wParam, LParam lParam);

    void run() override;

private:
    enum State { NotStarted, Running, Ended };

    ThreadMessageReceiver* m_receiver;
    std::atomic<ThreadId> m_threadId{0};
    std::atomic<int> m_state{NotStarted};
    QSemaphore m_started;
    bool m_autoDelete = false;
};

} // namespace halv
