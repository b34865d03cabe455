#pragma once

#include "nyrolink/tickhistory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

namespace nyro {

class SendBudget;

// The session's trades of every instrument, within one bound: past it,
// instruments nobody watches give theirs up first, then the oldest trades
// go, a block at a time. The memory is counted into a budget shared with
// the clients' queues, which give way to it there.
class SessionTrades {
public:
    SessionTrades(size_t instruments, std::function<bool(int)> isWatched);

    const TickHistory& of(int index) const { return histories_[size_t(index)]; }
    // Keeps a trade, then holds the bound.
    void record(int index, const TickRecord& trade);
    // Lets its trades go (it is made again from the start).
    void clear(int index);
    // Lets every trade go (a new session).
    void clearAll();
    // Nobody watches it any more: its trades are the first to give way.
    void listUnwatched(int index);

    void setLimitBytes(size_t bytes);
    size_t limitBytes() const { return limit_ * sizeof(TickRecord); }
    // The memory the histories hold now.
    size_t allocatedBytes() const { return allocated_ * sizeof(TickRecord); }
    void setMemoryBudget(std::shared_ptr<SendBudget> budget);

private:
    bool trim();
    void count(size_t added, size_t freed); // in trades

    std::function<bool(int)> isWatched_;
    std::vector<TickHistory> histories_;
    // (oldest trade's time, instrument) of the histories, oldest first; entries may be stale
    std::priority_queue<std::pair<int64_t, int>, std::vector<std::pair<int64_t, int>>, std::greater<>> oldest_;
    std::deque<int> unwatchedHolders_; // instruments that may hold history nobody watches
    std::vector<char> listedUnwatched_;
    size_t limit_ = 0; // trades the histories may have room for
    size_t allocated_ = 0;
    std::shared_ptr<SendBudget> memoryBudget_;
};

} // namespace nyro
