/*
 * Carries sends between threads: a send waits in the target thread's inbox, runs there, and is
 * answered under the mutex of the sender's queue, where the sender waits. A waiting sender runs
 * the sends made to its own thread, so two threads that send to each other do not block for good.
 * The claimed flag, set under the sender's mutex, settles whether a send is run, cancelled or
 * given up. A registry finds queues by thread id, and its mutex also guards each queue's receiver.
 */
#include "platform/threadqueue.h"

#include "platform/windowtable.h"

#include <QCoreApplication>
#include <QEvent>
#include <unistd.h>
#include <unordered_map>

namespace halv {

namespace {

struct QueueRegistry {
    std::mutex mutex;
    // The raw pointer tells a queue's own entry from a later thread's that
    // got the same system id.
    std::unordered_map<ThreadId, std::pair<ThreadQueue*, std::weak_ptr<ThreadQueue>>> queues;
};

QueueRegistry& registry()
{
    static auto* r = new QueueRegistry; // outlives every thread's exit
    return *r;
}

// Owns the calling thread's queue; at thread exit the queue is unlisted and
// sends still waiting for the thread are answered with 0.
struct CurrentQueue {
    std::shared_ptr<ThreadQueue> queue;
    ~CurrentQueue()
    {
        if (!queue)
            return;
        {
            std::lock_guard lock(registry().mutex);
            auto it = registry().queues.find(queue->id());
            if (it != registry().queues.end() && it->second.first == queue.get())
                registry().queues.erase(it);
        }
        queue->cancelSent();
    }
};

thread_local CurrentQueue t_current;

} // namespace

void SentMessage::run()
{
    {
        // The claim is taken under the lock, but the window is called without it: finish locks the
        // same mutex, and the handler may send in turn.
        std::lock_guard lock(sender->m_mutex);
        if (claimed)
            return;
        claimed = true;
    }
    const auto r = WindowTable::instance().deliver(window, msg, wParam, lParam);
    sender->finish(*this, r.value_or(0));
}

void SentMessage::cancel()
{
    {
        std::lock_guard lock(sender->m_mutex);
        if (claimed)
            return;
        claimed = true;
    }
    sender->finish(*this, 0);
}

ThreadQueue::ThreadQueue() : m_id(static_cast<ThreadId>(::gettid())) {}

ThreadQueue::~ThreadQueue() = default;

std::shared_ptr<ThreadQueue> ThreadQueue::current()
{
    if (!t_current.queue) {
        auto q = std::make_shared<ThreadQueue>();
        // The registry's reference is weak, so being listed does not keep a queue alive. The
        // assignment also replaces an entry left under a reused id.
        std::lock_guard lock(registry().mutex);
        registry().queues[q->id()] = {q.get(), q};
        t_current.queue = std::move(q);
    }
    return t_current.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::find(ThreadId id)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(id);
    return it == registry().queues.end() ? nullptr : it->second.second.lock();
}

void ThreadQueue::queueSent(std::shared_ptr<SentMessage> sent)
{
    {
        std::lock_guard lock(m_mutex);
        m_inbox.push_back(std::move(sent));
    }
    m_wake.notify_all();
}

void ThreadQueue::runSent()
{
    for (;;) {
        std::shared_ptr<SentMessage> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_inbox.empty())
                return;
            next = std::move(m_inbox.front());
            m_inbox.pop_front();
        }
        // Run without the lock, so other threads can queue more meanwhile; those are run too
        // before the loop ends.
        next->run();
    }
}

void ThreadQueue::cancelSent()
{
    std::deque<std::shared_ptr<SentMessage>> inbox;
    {
        std::lock_guard lock(m_mutex);
        // Taken out in one step and cancelled without the lock: cancel locks the sender's mutex,
        // and holding both could deadlock.
        inbox.swap(m_inbox);
    }
    for (auto& sent : inbox)
        sent->cancel();
}

bool ThreadQueue::waitForReply(SentMessage& sent,
                               std::optional<std::chrono::steady_clock::time_point> deadline,
                               bool claimOnTimeout)
{
    std::unique_lock lock(m_mutex);
    while (!sent.done) {
        if (!m_inbox.empty()) {
            auto next = std::move(m_inbox.front());
            m_inbox.pop_front();
            lock.unlock();
            next->run();
            lock.lock();
            continue;
        }
        // Any wake, spurious or not, leads back to the checks above. A timeout counts only if
        // neither an answer nor a send came in at the last moment; a waiting send is run first,
        // even past the deadline.
        if (!deadline) {
            m_wake.wait(lock);
        } else if (m_wake.wait_until(lock, *deadline) == std::cv_status::timeout && !sent.done
                   && m_inbox.empty()) {
            if (claimOnTimeout)
                sent.claimed = true; // not run later, and its answer is not awaited
            return false;
        }
    }
    return true;
}

bool ThreadQueue::abandon(SentMessage& sent)
{
    std::lock_guard lock(m_mutex);
    if (sent.claimed || sent.done)
        return false;
    sent.claimed = true;
    return true;
}

void ThreadQueue::finish(SentMessage& sent, LResult result)
{
    {
        std::lock_guard lock(m_mutex);
        sent.result = result;
        sent.done = true;
    }
    m_wake.notify_all();
}

void ThreadQueue::setReceiver(QObject* receiver)
{
    std::lock_guard lock(registry().mutex);
    m_receiver = receiver;
}

bool ThreadQueue::hasReceiver() const
{
    std::lock_guard lock(registry().mutex);
    return m_receiver != nullptr;
}

QObject* ThreadQueue::receiver() const
{
    std::lock_guard lock(registry().mutex);
    return m_receiver;
}

bool ThreadQueue::postToReceiver(QEvent* event)
{
    std::lock_guard lock(registry().mutex);
    if (!m_receiver) {
        delete event;
        return false;
    }
    // Posted with the registry still locked, so a receiver being destroyed cannot detach between
    // the check and the post.
    QCoreApplication::postEvent(m_receiver, event);
    return true;
}

} // namespace halv
