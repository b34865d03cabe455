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
// instruments nobody watches give theirs up first, then the minutes kept of
// trades given up of those, then the oldest trades go, a block at a time,
// and last the minutes of any. The bound counts the trades' blocks and those
// minutes alike. The memory is counted into a budget shared with the
// clients' queues, which give way to it there.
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
    // Instruments joined the list: each with no trades.
    void grow(size_t instruments);
    // Nobody watches it any more: its trades are the first to give way.
    void listUnwatched(int index);

    void setLimitBytes(size_t bytes);
    size_t limitBytes() const { return limit_; }
    // The memory the histories hold now.
    size_t allocatedBytes() const { return allocated_; }
    void setMemoryBudget(std::shared_ptr<SendBudget> budget);

private:
    bool trim();
    // The history of index cost before and costs now, in bytes.
    void count(int index, size_t before);
    // Gives up the minutes of the first that holds some; watchedToo: of
    // any, else only of one nobody watches. False when none did.
    bool dropMinutes(bool watchedToo);
    void dropStaleWatchedHolders();

    std::function<bool(int)> isWatched_;
    std::vector<TickHistory> histories_;
    // (oldest trade's time, instrument) of the histories, oldest first; entries may be stale
    std::priority_queue<std::pair<int64_t, int>, std::vector<std::pair<int64_t, int>>, std::greater<>> oldest_;
    std::deque<int> unwatchedHolders_; // instruments that may hold history nobody watches
    std::vector<char> listedUnwatched_;
    // Instruments that may hold minutes of trades given up: those not known
    // to be watched, and those found watched, apart, so a bound held while
    // thousands are watched does not walk them all at every trade.
    std::deque<int> minuteHolders_;
    std::deque<int> watchedMinuteHolders_; // entries may be stale
    enum : char { kNotListed, kListed, kListedWatched };
    std::vector<char> listedMinutes_;
    size_t limit_ = 0; // bytes the histories may hold
    size_t allocated_ = 0;
    bool minutesWarned_ = false;
    std::shared_ptr<SendBudget> memoryBudget_;
};

} // namespace nyro
