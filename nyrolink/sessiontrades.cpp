#include "nyrolink/sessiontrades.h"

#include "nyrolink/nyrolinklog.h"
#include "nyrolink/sendbudget.h"

namespace nyro {

SessionTrades::SessionTrades(size_t instruments, std::function<bool(int)> isWatched)
    : isWatched_(std::move(isWatched)), histories_(instruments), listedUnwatched_(instruments, 0),
      listedMinutes_(instruments, 0)
{
}

void SessionTrades::grow(size_t instruments)
{
    if (instruments <= histories_.size())
        return;
    histories_.resize(instruments);
    listedUnwatched_.resize(instruments, 0);
    listedMinutes_.resize(instruments, 0);
}

void SessionTrades::record(int index, const TickRecord& trade)
{
    TickHistory& h = histories_[size_t(index)];
    const size_t before = h.bytes();
    h.push(trade);
    count(index, before);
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
    const size_t before = h.bytes();
    h.clear();
    count(index, before);
}

void SessionTrades::clearAll()
{
    for (size_t i = 0; i < histories_.size(); ++i) {
        const size_t before = histories_[i].bytes();
        histories_[i].clear();
        count(int(i), before);
        listedUnwatched_[i] = 0;
        listedMinutes_[i] = 0;
    }
    unwatchedHolders_.clear();
    minuteHolders_.clear();
    watchedMinuteHolders_.clear();
    oldest_ = {};
}

void SessionTrades::listUnwatched(int index)
{
    // Its minutes, found watched before, give way before the watched' again.
    if (listedMinutes_[size_t(index)] == kListedWatched && histories_[size_t(index)].minutesBytes() > 0) {
        listedMinutes_[size_t(index)] = kListed;
        minuteHolders_.push_back(index);
    }
    if (!listedUnwatched_[size_t(index)] && !histories_[size_t(index)].empty()) {
        listedUnwatched_[size_t(index)] = 1;
        unwatchedHolders_.push_back(index);
    }
}

void SessionTrades::setLimitBytes(size_t bytes)
{
    limit_ = bytes;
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

void SessionTrades::count(int index, size_t before)
{
    const TickHistory& h = histories_[size_t(index)];
    const size_t after = h.bytes();
    allocated_ = allocated_ + after - before;
    if (memoryBudget_ && after > before)
        memoryBudget_->keep(after - before);
    if (memoryBudget_ && before > after)
        memoryBudget_->unkeep(before - after);
    if (h.minutesBytes() > 0 && listedMinutes_[size_t(index)] == kNotListed) {
        listedMinutes_[size_t(index)] = kListed;
        minuteHolders_.push_back(index);
    }
}

bool SessionTrades::dropMinutes(bool watchedToo)
{
    // Each entry is looked at once: one found watched waits apart for the
    // watched' turn (or to be unwatched), not at the back of this line.
    while (!minuteHolders_.empty() || (watchedToo && !watchedMinuteHolders_.empty())) {
        const bool unwatchedLine = !minuteHolders_.empty();
        std::deque<int>& line = unwatchedLine ? minuteHolders_ : watchedMinuteHolders_;
        const int i = line.front();
        line.pop_front();
        char& listed = listedMinutes_[size_t(i)];
        if (listed != (unwatchedLine ? kListed : kListedWatched))
            continue; // moved to the other line since
        TickHistory& h = histories_[size_t(i)];
        if (h.minutesBytes() == 0) {
            listed = kNotListed;
            continue;
        }
        if (!watchedToo && isWatched_(i)) {
            listed = kListedWatched; // its turn comes with the watched
            watchedMinuteHolders_.push_back(i);
            if (watchedMinuteHolders_.size() > 2 * histories_.size())
                dropStaleWatchedHolders();
            continue;
        }
        listed = kNotListed;
        if (!minutesWarned_) {
            minutesWarned_ = true;
            qCWarning(lcNyrolink, "the session's trades are past --history-mb: the bars of trades given up go too, "
                                  "and bars of the early day come short");
        }
        const size_t before = h.bytes();
        h.dropMinutes();
        count(i, before);
        return true;
    }
    return false;
}

void SessionTrades::dropStaleWatchedHolders()
{
    // Watched and unwatched over and over, one is listed again each time.
    std::vector<char> seen(histories_.size(), 0);
    std::erase_if(watchedMinuteHolders_, [&](int i) {
        const bool keep = listedMinutes_[size_t(i)] == kListedWatched && !seen[size_t(i)];
        seen[size_t(i)] = 1;
        return !keep;
    });
}

bool SessionTrades::trim()
{
    // Clients ask for the trades of what they watch: the others' go first,
    // longest unwatched first.
    while (!unwatchedHolders_.empty()) {
        const int i = unwatchedHolders_.front();
        TickHistory& h = histories_[size_t(i)];
        const bool drop = !h.empty() && !isWatched_(i);
        if (drop) {
            const size_t before = h.bytes();
            h.dropOldestBlock();
            count(i, before);
        }
        if (!drop || h.empty()) {
            unwatchedHolders_.pop_front();
            listedUnwatched_[size_t(i)] = 0;
        }
        if (drop)
            return true;
    }
    if (dropMinutes(false))
        return true;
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
        const size_t before = h.bytes();
        h.dropOldestBlock();
        count(i, before);
        if (!h.empty())
            oldest_.emplace(h.front().timeUs, i);
        return true;
    }
    return dropMinutes(true);
}

} // namespace nyro
