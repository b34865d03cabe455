#pragma once

// The message side of one thread: sends waiting to run on it, and the object
// that receives its thread messages. Internal to the message layer.

#include "platform/windowmessages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class QEvent;
class QObject;

namespace halv {

class ThreadQueue;

// One cross-thread send. Its state is guarded by the sender's queue mutex.
struct SentMessage {
    Hwnd window{};
    MsgId msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::shared_ptr<ThreadQueue> sender;
    LResult result = 0;
    bool claimed = false;
    bool done = false;

    // On the window's thread: calls the window unless the send was already
    // answered or given up.
    void run();
    // The call will never be made: the sender gets 0.
    void cancel();
};

class ThreadQueue {
public:
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    static std::shared_ptr<ThreadQueue> current();
    static std::shared_ptr<ThreadQueue> find(ThreadId id);

    ThreadId id() const { return m_id; }

    // From the sending thread: the send waits here until its thread runs it.
    void queueSent(std::shared_ptr<SentMessage> sent);
    // On this queue's thread: runs every waiting send, oldest first.
    void runSent();
    // Answers every waiting send with 0 without running it.
    void cancelSent();
    // On this queue's thread: waits for the answer to its own send, running
    // sends made to this thread meanwhile. False when the deadline passed.
    // claimOnTimeout false: a send that timed out stays queued, for the
    // caller to wait again or to abandon.
    bool waitForReply(SentMessage& sent,
                      std::optional<std::chrono::steady_clock::time_point> deadline,
                      bool claimOnTimeout = true);
    // Gives up a send of this thread that has not started: true, and it is
    // never run. False when it runs or has run already.
    bool abandon(SentMessage& sent);

    // The object that receives this thread's messages (null: no queue).
    void setReceiver(QObject* receiver);
    bool hasReceiver() const;
    QObject* receiver() const;
    // Posts the event to the receiver; deletes it and returns false without one.
    bool postToReceiver(QEvent* event);

private:
    friend struct SentMessage;
    void finish(SentMessage& sent, LResult result);

    ThreadId m_id;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<SentMessage>> m_inbox;
    QObject* m_receiver = nullptr; // guarded by the registry's mutex
};

} // namespace halv
