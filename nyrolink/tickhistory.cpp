#include "tickhistory.h"

#include <algorithm>

namespace nyro {

void TickHistory::push(const TickRecord& r)
{
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
        blocks_.emplace_back();
        // A busy instrument gets whole blocks; the first starts small.
        const size_t room = blocks_.size() > 1 ? kBlock : 64;
        blocks_.back().reserve(room);
        allocated_ += room;
    }
    std::vector<TickRecord>& last = blocks_.back();
    if (last.size() == last.capacity()) {
        const size_t before = last.capacity();
        last.reserve(std::min(kBlock, before * 2));
        allocated_ += last.capacity() - before;
    }
    last.push_back(r);
    ++size_;
    if (size_ > cap_) {
        --size_;
        if (++first_ == kBlock) {
            allocated_ -= blocks_.front().capacity();
            blocks_.erase(blocks_.begin());
            first_ = 0;
        }
    }
}

size_t TickHistory::dropOldestBlock()
{
    if (blocks_.empty())
        return 0;
    if (blocks_.size() == 1) {
        const size_t freed = allocated_;
        clear();
        return freed;
    }
    const size_t freed = blocks_.front().capacity();
    size_ -= blocks_.front().size() - first_;
    allocated_ -= freed;
    blocks_.erase(blocks_.begin());
    first_ = 0;
    return freed;
}

void TickHistory::clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    first_ = size_ = allocated_ = 0;
}

} // namespace nyro
