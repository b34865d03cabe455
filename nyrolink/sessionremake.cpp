/*
 * Tracks each instrument's state while a session is remade, with a queue of turns and groups led
 * by one instrument. begin sizes the per-instrument tables, so it must come before marking or
 * grouping; the groups are kept both by leader and by member, and the two change together.
 */
#include "nyrolink/sessionremake.h"

namespace nyro {

void SessionRemake::begin(int64_t fromUs, size_t instruments, bool allDue)
{
    fromUs_ = fromUs;
    queue_.clear();
    afresh_.clear();
    status_.assign(instruments, allDue ? kDue : kMade);
    onLook_ = !allDue;
    groups_.clear();
    leaderOf_.assign(instruments, -1);
}

void SessionRemake::clear()
{
    fromUs_ = -1;
    status_.clear();
    queue_.clear();
    onLook_ = false;
    afresh_.clear();
    groups_.clear();
    leaderOf_.clear();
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

void SessionRemake::setGroup(int leader, std::vector<Member> members)
{
    // Frees the old members first; one missing from the new list would otherwise still point to
    // this leader.
    endGroup(leader);
    for (const Member& m : members)
        leaderOf_[size_t(m.index)] = leader;
    groups_[leader] = std::move(members);
}

std::vector<SessionRemake::Member>* SessionRemake::membersOf(int leader)
{
    const auto it = groups_.find(leader);
    return it == groups_.end() ? nullptr : &it->second;
}

void SessionRemake::endGroup(int leader)
{
    const auto it = groups_.find(leader);
    if (it == groups_.end())
        return;
    for (const Member& m : it->second)
        leaderOf_[size_t(m.index)] = -1;
    groups_.erase(it);
}

int SessionRemake::markAfresh(int64_t cutUs, int cuts, const std::vector<int64_t>& gridFrom)
{
    if (fromUs_ < 0 || cuts <= 0 || cutUs < 0)
        return 0;
    afresh_.assign(status_.size(), 0);
    afreshIdBase_ = int64_t(cuts) * kAfreshIds;
    int n = 0;
    // gridFrom needs an entry for each due instrument; a negative one, or one exactly at cutUs, is
    // not marked.
    for (size_t i = 0; i < status_.size(); ++i)
        if (status_[i] == kDue && gridFrom[i] >= 0 && gridFrom[i] < cutUs) {
            afresh_[i] = 1;
            ++n;
        }
    return n;
}

} // namespace nyro
