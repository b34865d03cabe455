#include "controls/history/historymarks.h"

#include "controls/history/tradeupdatefields.h"
#include "feedwire/feedvalue.h"

#include <algorithm>

namespace halv {

namespace {

// Whether a reply whose oldest row this is holds every trade the reply before
// lacks. A bar reaches back when it begins at or before the newest trade shown
// (the day's volume before its own), a day when it is the day shown or before.
bool Reaches(const HistoryMarks::Reach& reach, HistoryGroup group, const std::vector<std::string_view>& f,
             const sTIME_W_MICROSECONDS& stamp, int64_t count)
{
    int64_t begins = count;
    if (group == HistoryGroup::Intervals) {
        int64_t period = 0;
        if (ReadsAsFeedCount(FieldAt(f, 7), kMaxFeedCount, &period))
            begins = std::max<int64_t>(0, count - period);
    } else if (group == HistoryGroup::Days) {
        begins = 0;
    }
    if (reach.floor.Covers(group, stamp, begins))
        return true;
    // Every trade the reply before lacks came after the first print held.
    if (group == HistoryGroup::Ticks && reach.firstDay != 0) {
        const int day = HistoryMark::DayOf(group, stamp);
        return day < reach.firstDay || (day == reach.firstDay && count <= reach.firstTick);
    }
    // An empty reply before: nothing to reach.
    return !reach.floor.IsSet();
}

} // namespace

bool HistoryMarks::Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
                       const sTIME_W_MICROSECONDS& stamp)
{
    auto again = m_reach.find(number);
    // Ticks by their id, bars by the day's volume: both only grow in a day.
    int64_t count = 0;
    // Placed by nothing: kept, as a reply's row always was, unless its reply fell short.
    if (!ReadsAsFeedCount(FieldAt(f, group == HistoryGroup::Ticks ? 7 : 6), kMaxFeedCount, &count))
        return again == m_reach.end() || !again->second.fellShort;
    // Every row of the reply is in its history, also one shown already.
    m_marks[number].Note(group, stamp, count);
    if (again == m_reach.end())
        return true;
    Reach& reach = again->second;
    if (!reach.judged) {
        // The oldest row comes first: it says whether the reply reaches back.
        reach.judged = true;
        if (!Reaches(reach, group, f, stamp, count))
            (reach.last ? reach.gap : reach.fellShort) = true;
    }
    return !reach.fellShort && !reach.floor.Covers(group, stamp, count);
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
