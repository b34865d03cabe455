#include "controls/history/historygap.h"

#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"

namespace halv {

namespace TUF = TradeUpdateField;

void HistoryGap::Arm(size_t limit)
{
    m_armed = true;
    m_full = false;
    m_limit = limit;
    std::vector<Seen>().swap(m_seen);
}

HistoryGap::Seen HistoryGap::Of(char kind, const LiveTrade& t)
{
    Seen s;
    s.day = HistoryMark::DayKey(t.day);
    // An empty field reads as 0: no id, no volume.
    if (t.HasTickId())
        s.tickId = t.tickId;
    // A summary repeats the last trade: it is no new one.
    s.print = kind == 'Q' && t.IsPrint();
    return s;
}

void HistoryGap::Note(char kind, const LiveTrade& t)
{
    if (!m_armed || m_full)
        return;
    const Seen s = Of(kind, t);
    if (!m_seen.empty()) {
        const Seen& last = m_seen.back();
        // A quote change after its trade says nothing more.
        if (!s.print && s.day == last.day && s.tickId == last.tickId)
            return;
    }
    if (m_seen.size() >= m_limit) {
        m_full = true;
        return;
    }
    m_seen.push_back(s);
}

int64_t HistoryGap::Missing(HistoryGroup group, const HistoryMark& mark, const Seen& s)
{
    // Bars carry no tick ids, and a day's volume is no evidence: a feed's
    // level-1 volume may count what its bars do not.
    if (group != HistoryGroup::Ticks)
        return kUntold;
    // A print that cannot be placed is shown as it is: what comes after it
    // can no longer be judged against the history.
    if (s.day == 0 || s.tickId <= 0)
        return s.print ? kUntold : kBefore;
    if (s.day < mark.Day())
        return kBefore;
    if (s.day > mark.Day())
        return kUntold; // another day: its ids start again
    if (s.tickId <= mark.Count())
        return kBefore;
    // A quote change or a summary carries the id of the last trade.
    return s.tickId - mark.Count() - (s.print ? 1 : 0);
}

uint64_t HistoryGap::Judged(int64_t missing)
{
    if (missing == kBefore)
        return 0;
    m_armed = false;
    std::vector<Seen>().swap(m_seen);
    return missing > 0 ? uint64_t(missing) : 0;
}

uint64_t HistoryGap::AtEnd(HistoryGroup group, const HistoryMark& mark)
{
    if (!m_armed)
        return 0;
    if (!mark.IsSet() || mark.Count() <= 0)
        return Judged(kUntold); // an empty history, or one without ids or volumes
    for (const Seen& s : m_seen)
        if (const int64_t missing = Missing(group, mark, s); missing != kBefore)
            return Judged(missing);
    // Lines past the bound were not looked at.
    if (m_full)
        return Judged(kUntold);
    std::vector<Seen>().swap(m_seen);
    return 0;
}

uint64_t HistoryGap::After(HistoryGroup group, const HistoryMark& mark, char kind, const LiveTrade& t)
{
    if (!m_armed)
        return 0;
    if (!mark.IsSet() || mark.Count() <= 0)
        return Judged(kUntold);
    return Judged(Missing(group, mark, Of(kind, t)));
}

} // namespace halv
