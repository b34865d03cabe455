#include "nyrolink/sessiontrades.h"

#include "nyrolink/sendbudget.h"

namespace nyro {

SessionTrades::SessionTrades(size_t instruments, std::function<bool(int)> isWatched)
    : isWatched_(std::move(isWatched)), histories_(instruments), listedUnwatched_(instruments, 0)
{
}

void SessionTrades::record(int index, const TickRecord& trade)
{
    TickHistory& h = histories_[size_t(index)];
    const size_t before = h.allocated();
    h.push(trade);
    if (h.allocated() > before)
        count(h.allocated() - before, 0);
    if (h.size() == 1)
        oldest_.emplace(h.front().timeUs, index);
    if (!isWatched_(index))
        listUnwatched(index); // a regional listing moves with its base
    while (allocated_ > limit_ && trim()) {
    }
}

void SessionTrades::clear(int index)
{
    TickHistory& h = histories_[size_t(index)];
    count(0, h.allocated());
    h.clear();
}

void SessionTrades::clearAll()
{
    for (size_t i = 0; i < histories_.size(); ++i) {
        count(0, histories_[i].allocated());
        histories_[i].clear();
        listedUnwatched_[i] = 0;
    }
    unwatchedHolders_.clear();
    oldest_ = {};
}

void SessionTrades::listUnwatched(int index)
{
    if (!listedUnwatched_[size_t(index)] && !histories_[size_t(index)].empty()) {
        listedUnwatched_[size_t(index)] = 1;
        unwatchedHolders_.push_back(index);
    }
}

void SessionTrades::setLimitBytes(size_t bytes)
{
    limit_ = bytes / sizeof(TickRecord);
    while (allocated_ > limit_ && trim()) {
    }
}

void SessionTrades::setMemoryBudget(std::shared_ptr<SendBudget> budget)
{
    if (memoryBudget_)
        memoryBudget_->unkeep(allocatedBytes());
    memoryBudget_ = std::move(budget);
    if (memoryBudget_)
        memoryBudget_->keep(allocatedBytes());
}

void SessionTrades::count(size_t added, size_t freed)
{
    allocated_ = allocated_ + added - freed;
    if (memoryBudget_ && added)
        memoryBudget_->keep(added * sizeof(TickRecord));
    if (memoryBudget_ && freed)
        memoryBudget_->unkeep(freed * sizeof(TickRecord));
}

bool SessionTrades::trim()
{
    // Clients ask for the trades of what they watch: the others' go first,
    // longest unwatched first.
    while (!unwatchedHolders_.empty()) {
        const int i = unwatchedHolders_.front();
        TickHistory& h = histories_[size_t(i)];
        const bool drop = !h.empty() && !isWatched_(i);
        if (drop)
            count(0, h.dropOldestBlock());
        if (!drop || h.empty()) {
            unwatchedHolders_.pop_front();
            listedUnwatched_[size_t(i)] = 0;
        }
        if (drop)
            return true;
    }
    // Then the block that holds the oldest trade of all, by trade time: an
    // instrument made again after a restart holds blocks allocated late
    // with trades from early in the day. An entry whose history has
    // changed since is put back at its oldest trade now.
    while (!oldest_.empty()) {
        const auto [timeUs, i] = oldest_.top();
        oldest_.pop();
        TickHistory& h = histories_[size_t(i)];
        if (h.empty())
            continue;
        if (h.front().timeUs != timeUs) {
            oldest_.emplace(h.front().timeUs, i);
            continue;
        }
        count(0, h.dropOldestBlock());
        if (!h.empty())
            oldest_.emplace(h.front().timeUs, i);
        return true;
    }
    return false;
}

} // namespace nyro
