/*
 * Holds live lines while a history loads and keeps running counts of the prints among them. Hold
 * and Count are separate, so a print counts even when its line is not kept. If the bound is
 * passed, Missed and AskAgain turn the counts into a larger request; otherwise Take hands the
 * lines over and remembers them, so that Repeats can tell a print sent twice.
 */
#include "controls/history/historyseam.h"

#include "controls/history/historymark.h"
#include "controls/history/livetradereader.h"
#include "controls/history/tradeupdatefields.h"

#include <algorithm>
#include <utility>

namespace halv {

void HistorySeam::Hold(std::string_view line)
{
    // With a limit of 3, the fourth line sets m_lost to 4 and the fifth to 5. The test of m_lost
    // keeps later lines out although the list is empty again.
    if (m_lost != 0 || m_lines.size() >= m_limit) {
        // What is held no longer meets the history: nothing of it is applied.
        m_lost += m_lines.size() + 1;
        std::vector<std::string>().swap(m_lines);
        return;
    }
    m_lines.emplace_back(line);
}

void HistorySeam::Count(const LiveTrade& trade, int interval)
{
    if (!trade.IsPrint())
        return;
    ++m_prints;
    const int day = HistoryMark::DayKey(trade.day);
    if (m_firstDay == 0 && day != 0 && !trade.Refused(TradeUpdateField::TickId)) {
        m_firstDay = day;
        m_firstTick = trade.tickId;
    }
    // Counts runs, not distinct days: days A, B, A give 3. The test for 0 makes the first print
    // count even when its day key is 0.
    if (m_days == 0 || day != m_lastDay)
        ++m_days;
    m_lastDay = day;
    if (!trade.Timed() || interval <= 0) {
        // It counts in the bar of the print before it.
        m_bars = std::max<uint64_t>(m_bars, 1);
        return;
    }
    // At 60 seconds, 09:31:05 is second 34265 and falls in bar 571. The day is compared as well,
    // since the same bar number comes back the next day.
    const int64_t bar = trade.SecondOfDay() / interval;
    if (m_bars == 0 || day != m_lastBarDay || bar != m_lastBar)
        ++m_bars;
    m_lastBarDay = day;
    m_lastBar = bar;
}

uint64_t HistorySeam::Missed(HistoryGroup group) const
{
    switch (group) {
    case HistoryGroup::Ticks: return m_prints;
    case HistoryGroup::Intervals: return m_bars;
    case HistoryGroup::Days: return m_days;
    case HistoryGroup::None: break;
    }
    return 0;
}

bool HistorySeam::FirstPrint(int& day, int64_t& tickId) const
{
    day = m_firstDay;
    tickId = m_firstTick;
    return m_firstDay != 0;
}

bool HistorySeam::CountsRows(const HistoryRequestParams& params)
{
    const bool counted = params.type == kHTX || params.type == kHIX || params.type == kHDX;
    return counted && params.maxDatapoints > 0;
}

HistoryRequestParams HistorySeam::AskAgain(HistoryRequestParams params, uint64_t missed)
{
    // A count of 500 with 40 missed becomes 540, up to the cap; a range goes back unchanged.
    if (CountsRows(params))
        params.maxDatapoints = int(std::min<uint64_t>(uint64_t(params.maxDatapoints) + missed,
                                                      uint64_t(history::kMaxDatapoints)));
    return params;
}

std::vector<std::string> HistorySeam::Take()
{
    std::vector<std::string> lines;
    lines.swap(m_lines);
    // Reset also clears m_seen, so the lines must be remembered after it, not before.
    Reset();
    m_seen.insert(lines.begin(), lines.end());
    return lines;
}

bool HistorySeam::Repeats(HistoryGroup group, const LiveTrade& trade, std::string_view line) const
{
    if (m_mark.Repeats(group, trade))
        return true;
    // A quote change the feed sends only its changed fields of can come
    // again to the letter; a print held already cannot be a new one.
    return !m_seen.empty() && trade.IsPrint() && m_seen.contains(line);
}

// The limit, the mark and the gap outlive a reset. The last bar starts at -1 because 0 is a real
// bar, the first after midnight.
void HistorySeam::Reset()
{
    std::vector<std::string>().swap(m_lines);
    decltype(m_seen)().swap(m_seen);
    m_lost = 0;
    m_prints = m_bars = m_days = 0;
    m_lastDay = m_lastBarDay = 0;
    m_lastBar = -1;
    m_firstDay = 0;
    m_firstTick = 0;
}

} // namespace halv
