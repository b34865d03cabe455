#pragma once

#include <cstddef>
#include <vector>

namespace nyro {

class SendQueue;

// The output that all clients of a server may leave unread together. Each
// client's own cap still holds; past this total, the queues that hold the
// most (the slowest readers) drop their oldest updates first, down to seven
// eighths of the total, so a slow client loses updates before a fast one.
// Lines that may not be dropped stay; the budget then waits until the total
// has grown by another eighth before it looks again.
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
        total_ += bytes;
        if (total_ > nextCheck_ && !enforcing_)
            enforce();
    }
    void shrink(size_t bytes);
    size_t total() const { return total_; }
    size_t cap() const { return cap_; }

private:
    void enforce();

    size_t cap_;
    size_t total_ = 0;
    size_t nextCheck_;
    bool enforcing_ = false;
    std::vector<SendQueue*> queues_;
};

} // namespace nyro
