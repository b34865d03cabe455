#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace nyro {

class SendQueue;

// The memory the feed keeps for its clients, under one total: the output
// that the clients of a server leave unread and the session's trades. Each
// client's own cap still holds; past the total, the queues that hold the
// most (the slowest readers) drop their oldest updates first, down to seven
// eighths of the total, so a slow client loses updates before a fast one and
// before the trades lose anything (they keep within a limit of their own).
// Lines that may not be dropped stay; the budget then waits until the total
// has grown by another eighth before it looks again.
//
// All calls come from the thread that fills the queues, but for release(),
// which the thread writing a queue's lines makes.
class SendBudget {
public:
    explicit SendBudget(size_t capBytes) : cap_(capBytes), nextCheck_(capBytes) {}
    SendBudget(const SendBudget&) = delete;
    SendBudget& operator=(const SendBudget&) = delete;

    void add(SendQueue* q) { queues_.push_back(q); }
    void remove(SendQueue* q);

    // Called for every line queued: the check stays inline.
    void grow(size_t bytes)
    {
        held_ += bytes;
        const size_t now = total();
        if (now > nextCheck_) {
            if (!enforcing_)
                enforce();
        } else if (nextCheck_ != cap_ && now <= cap_) {
            nextCheck_ = cap_;
        }
    }
    // Bytes that were queued and were dropped or went with their queue.
    void shrink(size_t bytes) { held_ -= bytes < held_ ? bytes : held_; }
    // Bytes a queue has written.
    void release(size_t bytes) { released_.fetch_add(bytes, std::memory_order_relaxed); }
    // The trades' memory, counted in the same total.
    void keep(size_t bytes)
    {
        kept_ += bytes;
        grow(bytes);
    }
    void unkeep(size_t bytes)
    {
        kept_ -= bytes < kept_ ? bytes : kept_;
        shrink(bytes);
    }

    size_t total() const { return held_ - released_.load(std::memory_order_relaxed); }
    size_t kept() const { return kept_; }
    size_t cap() const { return cap_; }

private:
    void enforce();

    size_t cap_;
    size_t held_ = 0; // queued or kept, less what was dropped: the filling thread's
    size_t kept_ = 0;
    size_t nextCheck_;
    bool enforcing_ = false;
    std::vector<SendQueue*> queues_;
    alignas(64) std::atomic<size_t> released_{0}; // the writers' line, apart from the filler's
};

} // namespace nyro
