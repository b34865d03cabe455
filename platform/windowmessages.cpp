/*
 * Routes a message by where its window lives. A handle of another process goes to the installed
 * hooks, a window of the calling thread is called directly through WindowTable, and a window of
 * another thread has the message queued there. The broadcast handle fans out to local targets and
 * then to the broadcast hook. Thread timers need the receiver that attachThreadQueue puts on a
 * thread; the main thread gets one when the application starts.
 */
#include "platform/windowmessages.h"

#include "platform/messageevent.h"
#include "platform/messagenametable.h"
#include "platform/threadmessagereceiver.h"
#include "platform/threadqueue.h"
#include "platform/windowhandle.h"
#include "platform/windowtable.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace halv {

namespace {

struct Hooks {
    std::mutex mutex;
    ForeignWindowHooks hooks;
};

Hooks& hooks()
{
    // Never deleted, so the hooks can still be used while static objects are destroyed at exit.
    static auto* h = new Hooks;
    return *h;
}

// Hands out a copy so that hooks run without the lock: a hook may then call setForeignWindowHooks
// without deadlock, and a replaced one lives until its call ends.
ForeignWindowHooks currentHooks()
{
    std::lock_guard lock(hooks().mutex);
    return hooks().hooks;
}

// Both special values have 0 as their process half and would otherwise pass for windows of another
// process.
bool isForeign(Hwnd window)
{
    return window != HWND_BROADCAST && window != kNoWindow
        && processOfWindow(window) != WindowTable::ownProcess();
}

// Cross-thread send; deadline empty = no limit.
std::optional<LResult> sendAcross(Hwnd window, MsgId msg, WParam wParam, LParam lParam,
                                  std::optional<std::chrono::steady_clock::time_point> deadline)
{
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->msg = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = ThreadQueue::current();
    if (!WindowTable::instance().queueSent(window, sent))
        return std::nullopt;
    if (!sent->sender->waitForReply(*sent, deadline))
        return std::nullopt;
    return sent->result;
}

ThreadMessageReceiver* ownReceiver()
{
    return static_cast<ThreadMessageReceiver*>(ThreadQueue::current()->receiver());
}

void attachMainThread()
{
    // A handler set before the application object existed must survive, and attachThreadQueue()
    // without one would replace it.
    if (!ThreadQueue::current()->hasReceiver())
        attachThreadQueue();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachMainThread)

std::uint32_t processOfWindow(Hwnd window)
{
    // The handle 0x000004D200010000 gives 0x4D2, process 1234.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(window) >> 32);
}

LResult sendMessage(Hwnd window, MsgId msg, WParam wParam, LParam lParam)
{
    if (window == HWND_BROADCAST) {
        // The targets are a copy taken under the table's lock, so procedures may create or destroy
        // windows during the loop; a target gone by its turn just answers 0.
        for (Hwnd target : WindowTable::instance().broadcastTargets())
            sendMessage(target, msg, wParam, lParam);
        if (auto h = currentHooks(); h.broadcast)
            h.broadcast(msg, wParam, lParam);
        return 0;
    }
    if (isForeign(window)) {
        auto h = currentHooks();
        return h.send ? h.send(window, msg, wParam, lParam).value_or(0) : 0;
    }
    // Empty means the window is on another thread or does not exist; queueSent() in sendAcross
    // tells the two apart.
    if (auto r = WindowTable::instance().deliver(window, msg, wParam, lParam))
        return *r;
    return sendAcross(window, msg, wParam, lParam, std::nullopt).value_or(0);
}

bool sendMessageTimeout(Hwnd window, MsgId msg, WParam wParam, LParam lParam, int timeoutMs,
                        LResult* result)
{
    std::optional<LResult> r;
    if (isForeign(window)) {
        auto h = currentHooks();
        if (h.send)
            r = h.send(window, msg, wParam, lParam);
    } else if (window != HWND_BROADCAST) {
        r = WindowTable::instance().deliver(window, msg, wParam, lParam);
        if (!r)
            r = sendAcross(window, msg, wParam, lParam,
                           std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    }
    if (result)
        *result = r.value_or(0);
    return r.has_value();
}

bool sendMessageUnlessStopped(Hwnd window, MsgId msg, WParam wParam, LParam lParam,
                              const std::function<bool()>& stop, int checkMs, LResult* result)
{
    std::optional<LResult> r;
    if (isForeign(window) || window == HWND_BROADCAST) {
        r = sendMessage(window, msg, wParam, lParam);
    } else if (!(r = WindowTable::instance().deliver(window, msg, wParam, lParam))) {
        auto sent = std::make_shared<SentMessage>();
        sent->window = window;
        sent->msg = msg;
        sent->wParam = wParam;
        sent->lParam = lParam;
        sent->sender = ThreadQueue::current();
        if (WindowTable::instance().queueSent(window, sent)) {
            for (;;) {
                if (sent->sender->waitForReply(
                        *sent, std::chrono::steady_clock::now() + std::chrono::milliseconds(checkMs), false)) {
                    r = sent->result;
                    break;
                }
                // abandon() decides: if it refuses, the loop goes on waiting although stop() said
                // true. With checkMs 50 and a reply after 120 ms, stop() is asked at about 50 and
                // 100 ms and the third wait brings the result.
                if (stop() && sent->sender->abandon(*sent))
                    break;
            }
        }
    }
    if (result)
        *result = r.value_or(0);
    return r.has_value();
}

bool postMessage(Hwnd window, MsgId msg, WParam wParam, LParam lParam)
{
    if (window == HWND_BROADCAST) {
        for (Hwnd target : WindowTable::instance().broadcastTargets())
            WindowTable::instance().post(target, msg, wParam, lParam);
        if (auto h = currentHooks(); h.broadcast)
            h.broadcast(msg, wParam, lParam);
        return true;
    }
    if (isForeign(window)) {
        auto h = currentHooks();
        return h.post && h.post(window, msg, wParam, lParam);
    }
    return WindowTable::instance().post(window, msg, wParam, lParam);
}

bool isWindow(Hwnd window)
{
    if (isForeign(window)) {
        auto h = currentHooks();
        return h.isWindow && h.isWindow(window);
    }
    return WindowTable::instance().contains(window);
}

ThreadId currentThreadId()
{
    return ThreadQueue::current()->id();
}

bool postThreadMessage(ThreadId thread, MsgId msg, WParam wParam, LParam lParam)
{
    auto queue = ThreadQueue::find(thread);
    return queue
        && queue->postToReceiver(new MessageEvent(MessageEvent::threadType(), msg, wParam, lParam));
}

void postQuitMessage(int exitCode)
{
    // An exit code of -1 travels as the largest WParam, so a reader has to cast it back to int.
    postThreadMessage(currentThreadId(), WM_QUIT, static_cast<WParam>(exitCode));
}

void attachThreadQueue(ThreadMessageHandler handler)
{
    // A further call on the same thread only swaps the handler; an empty one clears it.
    if (auto* receiver = ownReceiver()) {
        receiver->setHandler(std::move(handler));
        return;
    }
    auto* receiver = new ThreadMessageReceiver(std::move(handler));
    receiver->attach(ThreadQueue::current());
    QThread* thread = QThread::currentThread();
    // The application owns the main thread's receiver. Elsewhere the ending thread emits finished
    // and the direct connection calls deleteLater there; Qt still carries out that thread's
    // deferred deletes after the signal.
    if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
        receiver->setParent(QCoreApplication::instance());
    else
        QObject::connect(thread, &QThread::finished, receiver, &QObject::deleteLater,
                         Qt::DirectConnection);
}

TimerId setTimer(Hwnd window, TimerId id, unsigned ms)
{
    // Null for a window of another thread, whose handle could be destroyed there while in use
    // here.
    auto* handle = WindowTable::instance().handleOnThisThread(window);
    return handle ? handle->setTimer(id, ms) : 0;
}

bool killTimer(Hwnd window, TimerId id)
{
    auto* handle = WindowTable::instance().handleOnThisThread(window);
    return handle && handle->killTimer(id);
}

TimerId setThreadTimer(unsigned ms)
{
    auto* receiver = ownReceiver();
    return receiver ? receiver->startThreadTimer(ms) : 0;
}

bool killThreadTimer(TimerId id)
{
    auto* receiver = ownReceiver();
    return receiver && receiver->stopThreadTimer(id);
}

MsgId registerWindowMessage(const QString& name)
{
    return MessageNameTable::process().registerName(name);
}

QString registeredMessageName(MsgId id)
{
    return MessageNameTable::process().name(id);
}

ForeignWindowHooks setForeignWindowHooks(ForeignWindowHooks h)
{
    // A thread that copied the old hooks just before may still be running one after this returns.
    std::lock_guard lock(hooks().mutex);
    std::swap(hooks().hooks, h);
    return h;
}

} // namespace halv
