#include "nyrolink/sessionremake.h"

namespace nyro {

void SessionRemake::begin(int64_t fromUs, size_t instruments, bool allDue)
{
    fromUs_ = fromUs;
    queue_.clear();
    afresh_.clear();
    status_.assign(instruments, allDue ? kDue : kMade);
    onLook_ = !allDue;
}

void SessionRemake::clear()
{
    fromUs_ = -1;
    status_.clear();
    queue_.clear();
    onLook_ = false;
    afresh_.clear();
}

bool SessionRemake::takeTurns(int updates, const std::function<bool(int, int64_t&)>& goOn)
{
    int64_t left = updates;
    while (left > 0 && !queue_.empty()) {
        const int index = queue_.front();
        // Entries of instruments made since, or given up, are passed over.
        if (remaking(index) && !goOn(index, left))
            break;
        queue_.pop_front();
    }
    return !queue_.empty();
}

int SessionRemake::markAfresh(int64_t cutUs, int cuts, const std::vector<int64_t>& gridFrom)
{
    if (fromUs_ < 0 || cuts <= 0 || cutUs < 0)
        return 0;
    afresh_.assign(status_.size(), 0);
    afreshIdBase_ = int64_t(cuts) * kAfreshIds;
    int n = 0;
    for (size_t i = 0; i < status_.size(); ++i)
        if (status_[i] == kDue && gridFrom[i] >= 0 && gridFrom[i] < cutUs) {
            afresh_[i] = 1;
            ++n;
        }
    return n;
}

} // namespace nyro
