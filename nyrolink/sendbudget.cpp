/*
 * Frees memory for the shared total by having the fullest queues drop first, each asked only for
 * what is still over. With a cap of 800 the target is 700: at 900 held, the largest queue is asked
 * to give up 200.
 */
#include "nyrolink/sendbudget.h"

#include "nyrolink/sendqueue.h"

#include <algorithm>

namespace nyro {

void SendBudget::remove(SendQueue* q)
{
    queues_.erase(std::remove(queues_.begin(), queues_.end(), q), queues_.end());
}

void SendBudget::enforce()
{
    enforcing_ = true; // the queues report their drops back here
    const size_t target = cap_ - cap_ / 8;
    std::vector<SendQueue*> bySize = queues_;
    std::sort(bySize.begin(), bySize.end(),
              [](const SendQueue* a, const SendQueue* b) { return a->queuedBytes() > b->queuedBytes(); });
    for (SendQueue* q : bySize) {
        const size_t now = total();
        if (now <= target)
            break;
        const size_t excess = now - target;
        q->dropOldestTo(q->queuedBytes() > excess ? q->queuedBytes() - excess : 0);
    }
    const size_t now = total();
    // Still holding 900 of 800, it looks again only past 1000.
    nextCheck_ = now > cap_ ? now + cap_ / 8 : cap_;
    enforcing_ = false;
}

} // namespace nyro
