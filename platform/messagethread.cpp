/*
 * Runs a thread whose event loop is fed by a receiver object living on it. start blocks until run
 * has published the id, attached the receiver and set Running; run then goes through initInstance,
 * the loop and exitInstance, stops the timers and sets Ended. postThreadMessage reads that atomic
 * state to refuse messages to an ended thread.
 */
#include "platform/messagethread.h"

#include "platform/messageevent.h"
#include "platform/threadmessagereceiver.h"

#include <QCoreApplication>

namespace halv {

MessageThread::MessageThread(QObject* parent)
    : QThread(parent),
      m_receiver(new ThreadMessageReceiver(
          [this](MsgId msg, WParam w, LParam l) { return threadMessage(msg, w, l); }))
{
    // Messages posted before the thread runs wait in the receiver's queue.
    m_receiver->moveToThread(this);
}

MessageThread::~MessageThread()
{
    if (isRunning()) {
        postThreadMessage(WM_QUIT);
        // The receiver must outlive the loop that delivers to it, so the wait comes before the
        // delete.
        wait();
    }
    delete m_receiver; // its thread has ended
}

void MessageThread::start(Priority priority)
{
    // Starts once only: an ended thread is not started again.
    if (m_state.load() != NotStarted || isRunning())
        return;
    QThread::start(priority);
    // run would never release the semaphore, and the acquire below would block for ever.
    if (!isRunning() && !isFinished())
        return; // the system refused the thread
    m_started.acquire();
}

bool MessageThread::postThreadMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (m_state.load() == Ended)
        return false;
    QCoreApplication::postEvent(m_receiver,
                                new MessageEvent(MessageEvent::threadType(), msg, wParam, lParam));
    return true;
}

void MessageThread::setAutoDelete(bool on)
{
    if (on == m_autoDelete)
        return;
    m_autoDelete = on;
    if (on)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    else
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool MessageThread::initInstance()
{
    return true;
}

int MessageThread::exitInstance(int exitCode)
{
    return exitCode;
}

bool MessageThread::threadMessage(MsgId, WParam, LParam)
{
    return false;
}

void MessageThread::run()
{
    auto queue = ThreadQueue::current();
    m_threadId = queue->id();
    m_receiver->attach(queue);
    // Set before the release, so a returning start finds both id and state in place.
    m_state = Running;
    m_started.release();

    int code = 0;
    if (initInstance())
        code = exec();
    code = exitInstance(code);

    m_receiver->stopAllTimers();
    m_receiver->detach();
    m_state = Ended;
    (void)code; // a QThread keeps no exit code beyond exec's
}

} // namespace halv
