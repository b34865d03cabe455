#pragma once

// The marks of the history replies a request thread is reading, and of a
// request asked again, what its reply must reach back to: the mark of the
// reply before, under which the new reply's rows are shown already, or (ticks)
// the first print held while that one loaded. A reply asked again whose first
// row past the rows shown comes after both fell short: none of its rows is
// taken.

#include "controls/history/historymark.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv {

// By request number; the thread's own.
class HistoryMarks {
public:
    // What a reply asked again must reach back to, and how it was asked.
    struct Reach {
        HistoryMark floor;     // the newest row shown
        int firstDay = 0;      // ticks: the first print held since (yyyymmdd), 0 for none
        int64_t firstTick = 0; // and its tick id
        uint64_t extra = 0;    // rows asked for past the request's own count
        int tries = 0;         // times this load was asked again
        bool judged = false;   // its first row past the rows shown was looked at, or none needs to be
        bool joined = false;   // it had the newest row shown
        bool last = false;     // the last try: taken whether it reaches back or not
        bool fellShort = false; // its first row came after what it had to reach
        bool gap = false;      // the last try fell short and was taken all the same
    };
    // A reply at its end line: its newest row, and for one asked again, how
    // it was asked and whether it reached back.
    struct Ended {
        HistoryMark mark;
        std::optional<Reach> reach;
    };

    // A data row of a reply (split, field 0 the id): its key is noted. False
    // when the request was asked again and the reply before had the row (it
    // is not added twice), or the reply fell short.
    bool Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
             const sTIME_W_MICROSECONDS& stamp);
    // Whether the reply is one asked again (a bar stamped as the last one
    // shown is that bar grown since).
    bool Again(uint64_t number) const { return m_reach.contains(number); }
    // At the end line: the reply's mark; the number is forgotten.
    Ended End(uint64_t number);
    // The request went out again under number; rows up to reach.floor are shown.
    void AskedAgain(uint64_t number, const Reach& reach) { m_reach[number] = reach; }
    // Forgets the replies that will not end (no longer live), once many wait.
    void Prune(const std::function<bool(uint64_t)>& live);

private:
    std::unordered_map<uint64_t, HistoryMark> m_marks;
    std::unordered_map<uint64_t, Reach> m_reach;
};

} // namespace halv
