#include "controls/history/historygap.h"

#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"

#include <algorithm>

namespace halv {

void HistoryGap::Arm(size_t limit)
{
    m_watching = false;
    m_armed = true;
    m_full = false;
    m_limit = limit;
    std::vector<Noted>().swap(m_seen);
}

HistoryGap::Seen HistoryGap::Of(char kind, const LiveTrade& t)
{
    Seen s;
    s.day = HistoryMark::DayKey(t.day);
    if (t.HasTickId())
        s.tickId = t.tickId;
    // A summary repeats the last trade: it is no new one.
    s.summary = kind == 'P';
    s.print = kind == 'Q' && t.IsPrint();
    return s;
}

void HistoryGap::Note(char kind, const LiveTrade& t)
{
    if (!m_armed || m_full)
        return;
    if (m_seen.size() >= m_limit) {
        m_full = true;
        return;
    }
    m_seen.push_back({Of(kind, t), t.day});
}

int64_t HistoryGap::Missing(const HistoryMark& mark, const Seen& s)
{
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
    // A quote change carries the id of the last trade.
    return s.tickId - mark.Count() - (s.print ? 1 : 0);
}

uint64_t HistoryGap::Judge(const Seen& s, const OleDateTime& day)
{
    uint64_t missing = 0;
    if (m_armed && !s.summary) {
        const int64_t m = Missing(m_mark, s);
        if (m != kBefore) {
            m_armed = false;
            missing = uint64_t(std::max<int64_t>(m, 0));
        }
    }
    if (s.day == 0 || s.tickId <= 0)
        return missing;
    if (s.summary) {
        // The watch began here: what follows is its own stream.
        m_armed = false;
        if (s.day == m_shown.Day() && s.tickId > m_shown.Count())
            missing = std::max(missing, uint64_t(s.tickId - m_shown.Count()));
    }
    if (missing != 0)
        m_armed = false; // the history asked again reaches the rows shown
    // What a gap found here must reach is the newest row shown before it.
    if (missing == 0)
        m_shown.Note(HistoryGroup::Ticks, {day, 0}, s.tickId);
    return missing;
}

uint64_t HistoryGap::AtEnd(HistoryGroup group, const HistoryMark& mark, bool first)
{
    if (!first || !m_armed) {
        // A reply asked again, or another load of a watch that ran on: the
        // rows up to its newest are shown.
        if (m_watching && (mark.Day() > m_shown.Day()
                           || (mark.Day() == m_shown.Day() && mark.Count() > m_shown.Count())))
            m_shown = mark;
        return 0;
    }
    // Bars carry no tick ids, and a day's volume is no evidence: a feed's
    // level-1 volume may count what its bars do not.
    if (group != HistoryGroup::Ticks || !mark.IsSet() || mark.Count() <= 0 || m_full) {
        m_armed = false;
        std::vector<Noted>().swap(m_seen);
        return 0;
    }
    m_watching = true;
    m_mark = m_shown = mark;
    uint64_t missing = 0;
    for (const Noted& n : m_seen)
        missing = std::max(missing, Judge(n.seen, n.day));
    std::vector<Noted>().swap(m_seen);
    if (missing != 0)
        m_shown = mark; // the reply asked again must reach the history's rows
    return missing;
}

uint64_t HistoryGap::After(HistoryGroup group, char kind, const LiveTrade& t)
{
    if (!m_watching || group != HistoryGroup::Ticks)
        return 0;
    const Seen s = Of(kind, t);
    if (s.day > m_shown.Day() && s.tickId > 0) {
        // A new day: its ids start again, from here.
        m_armed = false;
        m_shown = HistoryMark();
        m_shown.Note(HistoryGroup::Ticks, {t.day, 0}, s.tickId);
        return 0;
    }
    return Judge(s, t.day);
}

} // namespace halv
