#include "nyrolink/tickhistory.h"

namespace nyro {

void TickHistory::push(const TickRecord& r)
{
    const size_t end = first_ + size_;
    if (end == allocated())
        blocks_.emplace_back(new TickRecord[kBlock]);
    blocks_[head_ + end / kBlock][end % kBlock] = r;
    ++size_;
    if (size_ > cap_) {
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

size_t TickHistory::dropOldestBlock()
{
    if (empty())
        return 0;
    if (blocks_.size() - head_ == 1) {
        clear();
        return kBlock;
    }
    size_ -= kBlock - first_;
    popBlock();
    return kBlock;
}

void TickHistory::clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    head_ = first_ = size_ = 0;
}

} // namespace nyro
