#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace nyro {

// One trade of the session with the quote at that moment.
struct TickRecord {
    int64_t timeUs;
    double last;
    int size;
    int64_t volume;
    double bid, ask;
    int64_t tickId;
    char basis;
    int market;
    int conditions;
};

// One minute of trades that bars hold, stamped with the minute's end.
struct MinuteBar {
    int64_t endUs;
    double open, high, low, close;
    int64_t totalVolume;  // the day's total after its last trade
    int64_t periodVolume; // traded within the minute
};

// The trades of one instrument, oldest first, at most `capacity`: past that
// each new trade pushes out the oldest. Kept in blocks of kBlock trades, all
// of one size, so the engine's overall budget can give memory back a block
// at a time and freed blocks are reused whole, without fragmenting the heap.
class TickHistory {
public:
    static constexpr size_t kBlock = 128;

    explicit TickHistory(size_t capacity = std::numeric_limits<size_t>::max()) : cap_(capacity ? capacity : 1) {}

    void push(const TickRecord& r);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    const TickRecord& operator[](size_t i) const
    {
        const size_t k = first_ + i;
        return blocks_[head_ + k / kBlock][k % kBlock];
    }
    const TickRecord& front() const { return (*this)[0]; }
    const TickRecord& back() const { return (*this)[size_ - 1]; }

    // Trades the held blocks have room for.
    size_t allocated() const { return (blocks_.size() - head_) * kBlock; }
    // What the history costs: its blocks and the minutes of the trades given up.
    size_t bytes() const { return allocated() * sizeof(TickRecord) + minutesBytes(); }
    size_t minutesBytes() const { return dropped_.capacity() * sizeof(MinuteBar); }
    // Gives up the oldest block and the trades in it, keeping their
    // minutes; returns the room freed.
    size_t dropOldestBlock();
    void clear();
    // The minutes of the trades given up, oldest first: with the trades
    // kept, the day's bars whole whatever was given up. Bounded by the day
    // (bars hold regular trades only, so one a minute of the regular session
    // at most: 391, some 22 KB), and counted in bytes() with the trades.
    const std::vector<MinuteBar>& droppedMinutes() const { return dropped_; }
    // Gives those minutes up too (a budget that the trades no longer hold).
    void dropMinutes() { std::vector<MinuteBar>().swap(dropped_); }
    // The trades bars hold: regular and other trades, not extended or settle ones.
    static bool inBars(char basis) { return basis == 'C' || basis == 'O'; }

private:
    void popBlock();
    void keepMinute(const TickRecord& r);

    std::vector<MinuteBar> dropped_;

    std::vector<std::unique_ptr<TickRecord[]>> blocks_; // from head_ on; all full but the last
    size_t head_ = 0;
    size_t first_ = 0; // the oldest trade's place in the first block
    size_t size_ = 0;
    size_t cap_;
};

} // namespace nyro
