#include "controls/history/historymark.h"

#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"

namespace halv {

int HistoryMark::DayKey(const OleDateTime& d)
{
    return d.IsValid() ? d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay() : 0;
}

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
    return Within(group, t, true);
}

bool HistoryMark::Repeats(HistoryGroup group, const LiveTrade& t) const
{
    return Within(group, t, false);
}

bool HistoryMark::Within(HistoryGroup group, const LiveTrade& t, bool unread) const
{
    namespace TUF = TradeUpdateField;
    if (!m_set)
        return false; // an empty history holds nothing
    const int day = DayKey(t.day);
    if (day == 0)
        return unread;
    if (day != m_day)
        return day < m_day;
    if (group == HistoryGroup::Ticks) {
        if (t.Refused(TUF::TickId))
            return unread;
        // A quote change carries the id of the last trade before it.
        return t.IsPrint() ? t.tickId <= m_count : t.tickId < m_count;
    }
    if (t.Refused(TUF::TotalVolume))
        return unread;
    // A print of no size (an index's value) adds no volume: applied again it
    // counts nothing twice, and the last one applied is the newest.
    return t.totalVolume < m_count || (t.totalVolume == m_count && t.size != 0);
}

} // namespace halv
