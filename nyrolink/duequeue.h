#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

namespace nyro {

// What MarketEngine::streamTo visits: the grid points of the watched
// instruments that are due, in time order, not every instrument at every
// tick. Each queued instrument waits at its next point; once a tick is done
// (streamedTo) every queued one has had every point up to then made. The
// others are looked at on the next tick (newly watched, or waiting for a
// remake) or are off the queue.
class DueQueue {
public:
    static constexpr int64_t kNotQueued = std::numeric_limits<int64_t>::min();

    explicit DueQueue(size_t instruments = 0);
    // A new session: nothing queued or looked at, every watched one looked at afresh.
    void clear();
    // Instruments joined the list: each off the queue.
    void grow(size_t instruments);
    // Paces or the session changed: every watched one is looked at afresh next tick.
    void markStale() { stale_ = true; }
    // True once when every watched one is to be looked at afresh (marked, or
    // the queue mostly holds entries of instruments no longer watched).
    bool takeStale(size_t watched);
    // Everything off the queue, every one in `watched` looked at next.
    void lookAtAll(const std::vector<int>& watched);

    // Newly watched: its watch is the newest, it is looked at next tick.
    void watch(int index);
    // Leaves the queue: returns where a queued one's grid stood
    // (kNotQueued when it was not queued, or was queued this tick and so
    // stands at its last point made).
    int64_t rest(int index);

    // The instruments to look at this tick; waitsForLook tells whether one
    // still does (not unwatched or looked at since).
    std::vector<int> takeLook();
    bool waitsForLook(int index) const { return state_[size_t(index)] == kLook; }
    void dropLook(int index) { state_[size_t(index)] = kOff; }
    void lookAgain(int index) { look_.push_back(index); } // still waits (a remake)
    // Looked at next tick instead of waiting for its point.
    void lookNext(int index);

    // One point due: the instrument, its time, and where its grid stood
    // (as rest() tells it) when it was queued before this tick.
    struct Point {
        int index = -1;
        int64_t at = 0;
        int64_t stood = kNotQueued;
    };
    // Waits for its next point at `at` (the largest time: none), behind
    // those queued before it at the same time in the order of their watches.
    void queue(int index, int64_t at);
    // The next point due by nowUs, in time then watch order; false when
    // none. The instrument is off the queue until queued again (or looked
    // at next tick: one taken and left so by the tick's end is).
    bool popDue(int64_t nowUs, Point& p);
    // The tick is done: every point up to nowUs has been made for the queued ones.
    void streamedTo(int64_t nowUs);
    int64_t streamedTo() const { return streamedTo_; }

private:
    struct Due {
        int64_t at;
        uint64_t order; // of its watch: points at the same time go in that order
        int index;
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    // kQueued: since an earlier tick, standing at streamedTo_; kTaken (off
    // the queue) and kBusy (queued again) this tick, standing at its last
    // point made.
    enum : char { kOff, kLook, kTaken, kBusy, kQueued };
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_; // entries may be stale
    std::vector<char> state_;
    std::vector<uint64_t> order_;
    uint64_t serial_ = 0;
    std::vector<int> look_;
    std::vector<int> busy_; // taken or queued this tick
    int64_t streamedTo_ = -1;
    bool stale_ = true;
};

} // namespace nyro
