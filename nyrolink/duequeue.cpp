/*
 * Keeps a heap of points by time whose outdated entries stay until popped or the heap is emptied,
 * so leaving the queue is one state change and no search. Within a tick the look list is taken,
 * instruments are queued, and due points are popped, each instrument queued again at its next one.
 * streamedTo ends the tick and settles the states of what busy_ gathered.
 */
#include "nyrolink/duequeue.h"

namespace nyro {

DueQueue::DueQueue(size_t instruments) : state_(instruments, kOff), order_(instruments, 0) {}

void DueQueue::grow(size_t instruments)
{
    if (instruments <= state_.size())
        return;
    state_.resize(instruments, kOff);
    order_.resize(instruments, 0);
}

void DueQueue::clear()
{
    state_.assign(state_.size(), kOff);
    queue_ = {};
    look_.clear();
    busy_.clear();
    streamedTo_ = -1;
    stale_ = true;
}

bool DueQueue::takeStale(size_t watched)
{
    // With 10 watched, the 85th entry asks for a rebuild.
    if (queue_.size() > 2 * watched + 64)
        stale_ = true; // mostly entries of instruments no longer watched
    const bool stale = stale_;
    stale_ = false;
    return stale;
}

void DueQueue::lookAtAll(const std::vector<int>& watched)
{
    for (const int index : look_)
        state_[size_t(index)] = kOff;
    for (const int index : busy_)
        state_[size_t(index)] = kOff;
    busy_.clear();
    queue_ = {};
    look_ = watched;
    for (const int index : watched)
        state_[size_t(index)] = kLook;
}

void DueQueue::watch(int index)
{
    order_[size_t(index)] = ++serial_;
    if (state_[size_t(index)] != kLook) {
        state_[size_t(index)] = kLook;
        look_.push_back(index);
    }
}

int64_t DueQueue::rest(int index)
{
    char& state = state_[size_t(index)];
    const int64_t stood = state == kQueued ? streamedTo_ : kNotQueued;
    if (state == kQueued || state == kBusy || state == kTaken)
        state = kOff;
    return stood;
}

std::vector<int> DueQueue::takeLook()
{
    std::vector<int> look;
    // Swapped out, so that what lookNext or lookAgain adds while the caller works through the list
    // waits for the next one.
    look.swap(look_);
    return look;
}

void DueQueue::lookNext(int index)
{
    state_[size_t(index)] = kLook;
    look_.push_back(index);
}

void DueQueue::queue(int index, int64_t at)
{
    char& state = state_[size_t(index)];
    if (state != kBusy && state != kTaken)
        busy_.push_back(index);
    state = kBusy;
    queue_.push({at, order_[size_t(index)], index});
}

bool DueQueue::popDue(int64_t nowUs, Point& p)
{
    while (!queue_.empty() && queue_.top().at <= nowUs) {
        const Due d = queue_.top();
        queue_.pop();
        char& state = state_[size_t(d.index)];
        // The state alone cannot tell: an instrument rested, watched and queued again may still
        // have its old entry here, and only the older watch number gives that away.
        if ((state != kQueued && state != kBusy) || order_[size_t(d.index)] != d.order)
            continue; // unwatched since, or looked at afresh
        p = {d.index, d.at, state == kQueued ? streamedTo_ : kNotQueued};
        if (state == kQueued)
            busy_.push_back(d.index);
        state = kTaken;
        return true;
    }
    return false;
}

void DueQueue::streamedTo(int64_t nowUs)
{
    for (const int index : busy_) {
        // An index can be in busy_ twice, when rested and queued again within a tick; the second
        // time its state is already kQueued or kLook, and nothing happens.
        if (state_[size_t(index)] == kBusy)
            state_[size_t(index)] = kQueued;
        else if (state_[size_t(index)] == kTaken)
            lookNext(index);
    }
    busy_.clear();
    streamedTo_ = std::max(streamedTo_, nowUs);
}

} // namespace nyro
