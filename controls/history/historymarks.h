#pragma once

// The marks of the history replies a request thread is reading, and of a
// request asked again, the mark of the reply before, under which the new
// reply's rows are shown already.

#include "controls/history/historymark.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv {

// By request number; the thread's own.
class HistoryMarks {
public:
    // A data row of a reply (split, field 0 the id): its key is noted. False
    // when the request was asked again and the reply before had the row:
    // it is not added twice.
    bool Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
             const sTIME_W_MICROSECONDS& stamp);
    // Whether the reply is one asked again (a bar stamped as the last one
    // shown is that bar grown since).
    bool Again(uint64_t number) const { return m_floors.contains(number); }
    // At the end line: the reply's mark; the number is forgotten.
    HistoryMark End(uint64_t number);
    // The request went out again under number; rows up to floor are shown.
    void AskedAgain(uint64_t number, const HistoryMark& floor) { m_floors[number] = floor; }
    // Forgets the replies that will not end (no longer live), once many wait.
    void Prune(const std::function<bool(uint64_t)>& live);

private:
    std::unordered_map<uint64_t, HistoryMark> m_marks, m_floors;
};

} // namespace halv
