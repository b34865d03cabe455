#include "controls/history/historymark.h"

#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"

#include <cmath>

namespace halv {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

} // namespace

int64_t HistoryMark::SecondKey(const OleDateTime& d)
{
    // Days from 1899-12-30 with the time as their fraction: from the day
    // after on, the number grows with the time, so it orders and splits into
    // days without its date being split into year, month and day.
    const double days = d.GetDayNumber();
    if (!d.IsValid() || !(days >= 1.0 && days < 3e6))
        return 0;
    return std::llround(days * double(kSecondsPerDay));
}

int HistoryMark::DayKey(const OleDateTime& d)
{
    return int(SecondKey(d) / kSecondsPerDay);
}

int HistoryMark::DayOf(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp)
{
    const int64_t second = SecondKey(stamp.dateTime);
    const int day = int(second / kSecondsPerDay);
    if (group == HistoryGroup::Intervals && day != 0 && second % kSecondsPerDay == 0)
        return day - 1;
    return day;
}

void HistoryMark::Note(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count)
{
    if (group == HistoryGroup::Ticks) {
        const int day = DayOf(group, stamp);
        if (day == 0 || count <= 0)
            return; // no id: it places nothing
        if (!m_set || day > m_day || (day == m_day && count > m_count)) {
            m_set = true;
            m_day = m_tickDay = day;
            m_count = m_tick = count;
        }
        return;
    }
    const int64_t second = SecondKey(stamp.dateTime);
    if (second == 0)
        return;
    if (!m_set || second > m_stamp || (second == m_stamp && count > m_count)) {
        m_set = true;
        m_stamp = second;
        m_day = DayOf(group, stamp);
        m_count = count > 0 ? count : 0;
    }
}

bool HistoryMark::Covers(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const
{
    if (!m_set)
        return false;
    if (group != HistoryGroup::Ticks)
        return SecondKey(stamp.dateTime) < m_stamp;
    if (count <= 0)
        return false; // no id: taken, as a row that does not read
    const int day = DayOf(group, stamp);
    return day < m_day || (day == m_day && count <= m_count);
}

bool HistoryMark::IsNewest(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const
{
    if (!m_set)
        return false;
    if (group != HistoryGroup::Ticks)
        return SecondKey(stamp.dateTime) == m_stamp;
    return count > 0 && count == m_count && DayOf(group, stamp) == m_day;
}

bool HistoryMark::ById(int day, int64_t id, bool print) const
{
    if (m_tick == 0 || day != m_tickDay)
        return false;
    // A quote change carries the id of the last trade before it.
    return print ? id <= m_tick : id < m_tick;
}

bool HistoryMark::Holds(HistoryGroup group, const LiveTrade& t) const
{
    if (!m_set)
        return false; // an empty history holds nothing
    const int day = DayKey(t.day);
    if (day == 0 || day > m_day)
        return false;
    if (day < m_day)
        return t.dated; // a later day is in the history: this one is whole in it
    if (group == HistoryGroup::Ticks)
        return t.HasTickId() && ById(day, t.tickId, t.IsPrint());
    if (!t.HasVolume() || m_count == 0)
        return false;
    // A print of no size (an index's value) adds no volume: applied again it
    // counts nothing twice, and the last one applied is the newest.
    return t.totalVolume < m_count || (t.totalVolume == m_count && t.size != 0);
}

void HistoryMark::NoteHeld(const LiveTrade& t)
{
    if (!t.HasTickId() || !t.IsPrint())
        return;
    const int day = DayKey(t.day);
    if (day > m_tickDay || (day == m_tickDay && t.tickId > m_tick)) {
        m_tickDay = day;
        m_tick = t.tickId;
    }
}

bool HistoryMark::Repeats(HistoryGroup, const LiveTrade& t) const
{
    if (!m_set)
        return false;
    const int day = DayKey(t.day);
    if (day == 0)
        return false;
    if (day < m_day)
        return t.dated;
    return t.HasTickId() && ById(day, t.tickId, t.IsPrint());
}

} // namespace halv
