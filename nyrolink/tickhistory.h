#pragma once

#include <cstddef>
#include <cstdint>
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

// The latest trades of one instrument, oldest first, at most `capacity`:
// past that each new trade replaces the oldest. One block that grows by
// doubling, so a busy stream does not allocate per handful of trades.
class TickHistory {
public:
    explicit TickHistory(size_t capacity) : cap_(capacity ? capacity : 1) {}

    void push(const TickRecord& r);
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    size_t capacity() const { return cap_; }
    const TickRecord& operator[](size_t i) const { return items_[(head_ + i) % items_.size()]; }
    const TickRecord& front() const { return (*this)[0]; }
    const TickRecord& back() const { return (*this)[items_.size() - 1]; }

private:
    std::vector<TickRecord> items_;
    size_t head_ = 0; // index of the oldest once full
    size_t cap_;
};

} // namespace nyro
