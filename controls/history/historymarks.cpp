#include "controls/history/historymarks.h"

#include "controls/history/tradeupdatefields.h"
#include "feedwire/feedvalue.h"

#include <algorithm>

namespace halv {

namespace {

// Whether a reply asked again, at its first row past the rows shown, holds
// every trade the reply before lacks: it had the newest row shown (or, bars,
// this is that bar grown since), or (ticks) this row is at or before the
// first print held while the reply before loaded, or (bars) it begins at or
// before the newest trade shown (the day's volume before its own). Rows of
// earlier days are no sign: a reply may have a hole after them.
bool Joins(const HistoryMarks::Reach& reach, HistoryGroup group, const std::vector<std::string_view>& f,
           const sTIME_W_MICROSECONDS& stamp, int64_t count)
{
    if (reach.joined || !reach.floor.IsSet())
        return true; // an empty reply before: nothing to reach
    switch (group) {
    case HistoryGroup::Ticks: {
        if (reach.firstDay == 0)
            return false;
        const int day = HistoryMark::DayOf(group, stamp);
        return day < reach.firstDay || (day == reach.firstDay && count <= reach.firstTick);
    }
    case HistoryGroup::Intervals: {
        if (reach.floor.IsNewest(group, stamp, count))
            return true;
        int64_t period = 0;
        return count > 0 && ReadsAsFeedCount(FieldAt(f, 7), kMaxFeedCount, &period) &&
               reach.floor.BeginsWithin(count - period);
    }
    case HistoryGroup::Days: return reach.floor.IsNewest(group, stamp, count);
    case HistoryGroup::None: break;
    }
    return false;
}

} // namespace

bool HistoryMarks::Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
                       const sTIME_W_MICROSECONDS& stamp)
{
    auto again = m_reach.find(number);
    // Ticks by their id, bars by their stamp (and the day's volume).
    int64_t count = 0;
    const bool counted = ReadsAsFeedCount(FieldAt(f, group == HistoryGroup::Ticks ? 7 : 6), kMaxFeedCount, &count);
    // A tick without an id is placed by nothing: kept, as a reply's row
    // always was, unless its reply fell short.
    if (group == HistoryGroup::Ticks && (!counted || count == 0))
        return again == m_reach.end() || !again->second.fellShort;
    if (!counted)
        count = 0;
    // Every row of the reply is in its history, also one shown already.
    m_marks[number].Note(group, stamp, count);
    if (again == m_reach.end())
        return true;
    Reach& reach = again->second;
    const bool shown = reach.floor.Covers(group, stamp, count);
    if (!reach.judged) {
        // Oldest first: the rows shown, then the first that joins them.
        if (shown) {
            reach.joined = reach.joined || reach.floor.IsNewest(group, stamp, count);
        } else {
            reach.judged = true;
            if (!Joins(reach, group, f, stamp, count))
                (reach.last ? reach.gap : reach.fellShort) = true;
        }
    }
    return !reach.fellShort && !shown;
}

HistoryMarks::Ended HistoryMarks::End(uint64_t number)
{
    Ended ended;
    if (auto it = m_marks.find(number); it != m_marks.end()) {
        ended.mark = it->second;
        m_marks.erase(it);
    }
    if (auto it = m_reach.find(number); it != m_reach.end()) {
        ended.reach = it->second;
        m_reach.erase(it);
    }
    return ended;
}

void HistoryMarks::Prune(const std::function<bool(uint64_t)>& live)
{
    if (m_marks.size() + m_reach.size() < 64)
        return;
    std::erase_if(m_marks, [&](const auto& entry) { return !live(entry.first); });
    std::erase_if(m_reach, [&](const auto& entry) { return !live(entry.first); });
}

} // namespace halv
