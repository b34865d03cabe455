#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace nyro {

// What MarketEngine::streamTo visits: each watched instrument once it is
// due, not every one at every tick. The queued ones stand at streamedTo()
// (every point up to it made), their next grid point in the queue; the
// others are looked at on the next tick (newly watched, or waiting for a
// remake) or are off the queue.
class DueQueue {
public:
    static constexpr int64_t kNotQueued = std::numeric_limits<int64_t>::min();

    explicit DueQueue(size_t instruments = 0);
    // A new session: nothing queued or looked at, every watched one looked at afresh.
    void clear();
    // Paces or the session changed: every watched one is looked at afresh next tick.
    void markStale() { stale_ = true; }
    // True once when every watched one is to be looked at afresh (marked, or
    // the queue mostly holds entries of instruments no longer watched).
    bool takeStale(size_t watched);
    // Everything off the queue, every one in `watched` looked at next.
    void lookAtAll(const std::vector<int>& watched);

    // Newly watched: its watch is the newest, it is looked at next tick.
    void watch(int index);
    // Leaves the queue: returns where a queued one stood (kNotQueued when it was not queued).
    int64_t rest(int index);
    uint64_t orderOf(int index) const { return order_[size_t(index)]; }

    // The instruments to look at this tick; waitsForLook tells whether one
    // still does (not unwatched or looked at since).
    std::vector<int> takeLook();
    bool waitsForLook(int index) const { return state_[size_t(index)] == kLook; }
    void dropLook(int index) { state_[size_t(index)] = kOff; }
    void lookAgain(int index) { look_.push_back(index); } // still waits (a remake)
    // The next queued one due by nowUs, in time then watch order; false when none.
    bool popDue(int64_t nowUs, int& index);
    // Visited this tick: made up to now, then settled.
    void visit(int index);
    // The ones visited this tick; visiting: still being made (not unwatched meanwhile).
    std::vector<int> takeVisited();
    bool visiting(int index) const { return state_[size_t(index)] == kBusy; }
    // Settles a visited one: queued for its next point, or looked at again.
    void queue(int index, int64_t at);
    void lookNext(int index);
    // Every point up to nowUs has been made for the queued ones.
    void streamedTo(int64_t nowUs) { streamedTo_ = std::max(streamedTo_, nowUs); }
    int64_t streamedTo() const { return streamedTo_; }

private:
    struct Due {
        int64_t at;
        uint64_t order; // of its watch: points at the same time go in that order
        int index;
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    enum : char { kOff, kLook, kBusy, kQueued };
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_; // entries may be stale
    std::vector<char> state_;
    std::vector<uint64_t> order_;
    uint64_t serial_ = 0;
    std::vector<int> look_;
    std::vector<int> visited_;
    int64_t streamedTo_ = -1;
    bool stale_ = true;
};

} // namespace nyro
