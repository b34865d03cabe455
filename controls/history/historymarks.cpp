#include "controls/history/historymarks.h"

#include "controls/history/tradeupdatefields.h"
#include "feedwire/feedvalue.h"

namespace halv {

bool HistoryMarks::Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
                       const sTIME_W_MICROSECONDS& stamp)
{
    // Ticks by their id, bars by the day's volume: both only grow in a day.
    int64_t count = 0;
    if (!ReadsAsFeedCount(FieldAt(f, group == HistoryGroup::Ticks ? 7 : 6), kMaxFeedCount, &count))
        return true; // placed by nothing: kept, as a reply's row always was
    // Every row of the reply is in its history, also one shown already.
    m_marks[number].Note(group, stamp, count);
    auto floor = m_floors.find(number);
    return floor == m_floors.end() || !floor->second.Covers(group, stamp, count);
}

HistoryMark HistoryMarks::End(uint64_t number)
{
    HistoryMark mark;
    if (auto it = m_marks.find(number); it != m_marks.end()) {
        mark = it->second;
        m_marks.erase(it);
    }
    m_floors.erase(number);
    return mark;
}

void HistoryMarks::Prune(const std::function<bool(uint64_t)>& live)
{
    if (m_marks.size() + m_floors.size() < 64)
        return;
    std::erase_if(m_marks, [&](const auto& entry) { return !live(entry.first); });
    std::erase_if(m_floors, [&](const auto& entry) { return !live(entry.first); });
}

} // namespace halv
