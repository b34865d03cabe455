/*
 * Keeps trades in a queue of fixed blocks: push fills the last block and, past the capacity, drops
 * from the first. Trades given up pass through keepMinute oldest first, since it extends just the
 * newest bar.
 */
#include "nyrolink/tickhistory.h"

#include <algorithm>

namespace nyro {

void TickHistory::push(const TickRecord& r)
{
    // Counted from the first held block: first_ 100 and size_ 28 give 128, so a full block needs
    // another.
    const size_t end = first_ + size_;
    if (end == allocated())
        blocks_.emplace_back(new TickRecord[kBlock]);
    blocks_[head_ + end / kBlock][end % kBlock] = r;
    ++size_;
    if (size_ > cap_) {
        keepMinute(front());
        --size_;
        if (++first_ == kBlock)
            popBlock();
    }
}

void TickHistory::popBlock()
{
    blocks_[head_++].reset();
    first_ = 0;
    // Empty slots at the front go now and then, not one by one.
    if (head_ > 32 && head_ * 2 > blocks_.size()) {
        blocks_.erase(blocks_.begin(), blocks_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
}

void TickHistory::keepMinute(const TickRecord& r)
{
    if (!inBars(r.basis))
        return;
    constexpr int64_t kMinuteUs = 60 * 1000000LL;
    // A trade on the boundary opens the next minute: both 60 s and 90 s end at 120 s.
    const int64_t end = (r.timeUs / kMinuteUs + 1) * kMinuteUs;
    if (dropped_.empty() || dropped_.back().endUs != end)
        dropped_.push_back({end, r.last, r.last, r.last, r.last, r.volume, 0});
    MinuteBar& m = dropped_.back();
    m.high = std::max(m.high, r.last);
    m.low = std::min(m.low, r.last);
    m.close = r.last;
    m.totalVolume = r.volume;
    m.periodVolume += r.size;
}

size_t TickHistory::dropOldestBlock()
{
    if (empty())
        return 0;
    const size_t n = std::min(size_, kBlock - first_);
    for (size_t i = 0; i < n; ++i)
        keepMinute((*this)[i]);
    if (blocks_.size() - head_ == 1) {
        blocks_.clear();
        blocks_.shrink_to_fit();
        head_ = first_ = size_ = 0;
    } else {
        size_ -= n;
        popBlock();
    }
    // Room, not trades: a partly filled block counts whole.
    return kBlock;
}

void TickHistory::clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    head_ = first_ = size_ = 0;
    std::vector<MinuteBar>().swap(dropped_);
}

} // namespace nyro
