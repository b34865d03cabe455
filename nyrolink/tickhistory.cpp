#include "tickhistory.h"

#include <algorithm>

namespace nyro {

void TickHistory::push(const TickRecord& r)
{
    if (items_.size() < cap_) {
        if (items_.size() == items_.capacity())
            items_.reserve(std::min(cap_, std::max<size_t>(64, items_.capacity() * 2)));
        items_.push_back(r);
        return;
    }
    items_[head_] = r;
    head_ = (head_ + 1) % cap_;
}

} // namespace nyro
