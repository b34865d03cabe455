#include "controls/history/historyseam.h"

#include "controls/history/historyconstants.h"
#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"
#include "feedwire/feedvalue.h"

#include <algorithm>
#include <utility>

namespace halv {

namespace {

int DayKey(const OleDateTime& d) { return d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay(); }

} // namespace

int HistoryMark::DayOf(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp)
{
    const OleDateTime& d = stamp.dateTime;
    if (!d.IsValid())
        return 0;
    if (group == HistoryGroup::Intervals && d.GetHour() == 0 && d.GetMinute() == 0 && d.GetSecond() == 0)
        return DayKey(d - OleDateTimeSpan(1, 0, 0, 0));
    return DayKey(d);
}

void HistoryMark::Note(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count)
{
    const int day = DayOf(group, stamp);
    if (day == 0)
        return;
    if (!m_set || day > m_day || (day == m_day && count > m_count)) {
        m_set = true;
        m_day = day;
        m_count = count;
    }
}

bool HistoryMark::Covers(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const
{
    if (!m_set)
        return false;
    const int day = DayOf(group, stamp);
    return day < m_day || (day == m_day && count <= m_count);
}

bool HistoryMark::Holds(HistoryGroup group, const LiveTrade& t) const
{
    namespace TUF = TradeUpdateField;
    if (!m_set)
        return false; // an empty history holds nothing
    const int day = t.day.IsValid() ? DayKey(t.day) : 0;
    if (day != m_day)
        return day < m_day;
    if (group == HistoryGroup::Ticks) {
        if (t.Refused(TUF::TickId))
            return true;
        // A quote change carries the id of the last trade before it.
        const bool trade = t.Holds('C') || t.Holds('E') || t.Holds('O') || t.Holds('S');
        return trade ? t.tickId <= m_count : t.tickId < m_count;
    }
    if (t.Refused(TUF::TotalVolume))
        return true;
    // A print of no size (an index's value) adds no volume: applied again it
    // counts nothing twice, and the last one applied is the newest.
    return t.totalVolume < m_count || (t.totalVolume == m_count && t.size != 0);
}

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

void HistorySeam::Hold(std::string_view line)
{
    if (m_lost != 0 || m_lines.size() >= m_limit) {
        // What is held no longer meets the history: nothing of it is applied.
        m_lost += m_lines.size() + 1;
        std::vector<std::string>().swap(m_lines);
        return;
    }
    m_lines.emplace_back(line);
}

HistoryRequestParams HistorySeam::AskAgain(HistoryRequestParams params, uint64_t lost)
{
    const bool counted = params.type == kHTX || params.type == kHIX || params.type == kHDX;
    if (counted && params.maxDatapoints > 0)
        params.maxDatapoints = int(std::min<uint64_t>(uint64_t(params.maxDatapoints) + lost,
                                                      uint64_t(history::kMaxDatapoints)));
    return params;
}

std::vector<std::string> HistorySeam::Take()
{
    std::vector<std::string> lines;
    lines.swap(m_lines);
    m_lost = 0;
    return lines;
}

void HistorySeam::Reset()
{
    std::vector<std::string>().swap(m_lines);
    m_lost = 0;
}

} // namespace halv
