#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace nyro {

// Where each instrument stands in being made again after a restart within
// the session (MarketEngine::resumeSession): due (streamed by an earlier
// run, not yet made again), being made in turns, or made. The engine does
// the making; this keeps who is due, the turns, and who is made afresh
// under new tick ids because the paces were cut.
class SessionRemake {
public:
    // Past the tick ids of a day on any grid: one update a microsecond at
    // most over 16 hours, and its prints a minute.
    static constexpr int64_t kAfreshIds = 100000000000LL;

    // Goes on from runs that streamed from fromUs: every instrument due
    // (allDue: a note that kept no starts), or none until markDue, each
    // then made again when first looked at.
    void begin(int64_t fromUs, size_t instruments, bool allDue);
    void markDue(int index) { status_[size_t(index)] = kDue; }
    // A new session: nothing is made again.
    void clear();

    bool active() const { return fromUs_ >= 0; }
    bool due(int index) const { return status_[size_t(index)] == kDue; }
    bool made(int index) const { return status_[size_t(index)] == kMade; }
    bool remaking(int index) const { return status_.size() > size_t(index) && status_[size_t(index)] == kRemaking; }
    // Due and to be made when looked at (not only when watched).
    bool dueOnLook(int index) const { return onLook_ && due(index); }
    bool dueOnWatch(int index) const { return active() && due(index); }
    void setMade(int index) { status_[size_t(index)] = kMade; }
    void setRemaking(int index) { status_[size_t(index)] = kRemaking; }
    void setDue(int index) { status_[size_t(index)] = kDue; } // given up half made

    // The turns: remakes under way, next first.
    void enqueue(int index) { queue_.push_back(index); }
    void putFirst(int index)
    {
        if (remaking(index))
            queue_.push_front(index);
    }
    bool pending() const { return !queue_.empty(); }
    // Goes on with the one first in line, goOn(index, updates left) true
    // once it is made, for about `updates`; true while some remain.
    bool takeTurns(int updates, const std::function<bool(int, int64_t&)>& goOn);

    // The paces were cut `cuts` times, up to cutUs: the due ones that
    // joined their grid (gridFrom) before cutUs are made afresh. Returns how many.
    int markAfresh(int64_t cutUs, int cuts, const std::vector<int64_t>& gridFrom);
    bool afresh(int index) const { return afresh_.size() > size_t(index) && afresh_[size_t(index)]; }
    int64_t afreshIdBase() const { return afreshIdBase_; }

    // An underlying made again together with the options earlier runs
    // streamed on it: they are quoted on its trades as they were made, so
    // they are made in step with it, in time order. Each member begins
    // where it joined its grid once the group gets there.
    struct Member {
        int index = -1;
        bool begun = false;
        // Its next point that prints as last looked for up to lookedTo (-1: none there; lookedTo -1: not looked).
        int64_t owed = -1, lookedTo = -1;
    };
    void setGroup(int leader, std::vector<Member> members);
    // The members of the group it leads; null when it leads none.
    std::vector<Member>* membersOf(int leader);
    // The underlying whose group it is a member of; -1 when none.
    int leaderOf(int index) const
    {
        return leaderOf_.size() > size_t(index) ? leaderOf_[size_t(index)] : -1;
    }
    void endGroup(int leader);

private:
    enum : char { kDue, kRemaking, kMade };
    int64_t fromUs_ = -1;
    std::vector<char> status_;
    std::deque<int> queue_; // stale entries are passed over
    bool onLook_ = false;   // what earlier runs streamed is made again when first looked at
    std::vector<char> afresh_; // made again under tick ids from afreshIdBase_ on
    int64_t afreshIdBase_ = 0;
    std::unordered_map<int, std::vector<Member>> groups_; // by leader
    std::vector<int> leaderOf_;
};

} // namespace nyro
