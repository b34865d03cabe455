#pragma once

// Where a history ends: the day and the count within it of its newest row.
// A history and the live lines that come while it loads are one record; a
// trade is placed by its day and, within it, by the tick id (ticks) or the
// day's total volume (bars), both of which only grow through a day.

#include "controls/history/historyprotocol.h"
#include "controls/history/timewmicroseconds.h"

#include <cstdint>

namespace halv {

struct LiveTrade;

class HistoryMark {
public:
    // A data row of the reply: its stamp and its tick id (ticks) or total
    // volume (bars); the newest stays.
    void Note(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count);
    // Whether a row of another reply of the same request, with this stamp
    // and count, is one this mark already covers.
    bool Covers(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const;
    // Whether the history holds the live line's trade (or a quote change
    // that came before its last trade). A line whose count was refused is
    // held to be in it: it cannot be placed.
    bool Holds(HistoryGroup group, const LiveTrade& t) const;
    // Whether a live line that came after the end line (the level-1 link can
    // lag the history link) is one the history holds. Unlike Holds, a line
    // whose day or count does not read is not: it is shown.
    bool Repeats(HistoryGroup group, const LiveTrade& t) const;
    bool IsSet() const { return m_set; }
    // The newest row's day (yyyymmdd) and its tick id or the day's volume.
    int Day() const { return m_day; }
    int64_t Count() const { return m_count; }

    // The trading day of a row: a bar stamped at midnight ends the day before.
    static int DayOf(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp);
    // A day as yyyymmdd; 0 for none.
    static int DayKey(const OleDateTime& d);

private:
    // unread: what a line whose day or count does not read is taken to be.
    bool Within(HistoryGroup group, const LiveTrade& t, bool unread) const;

    bool m_set = false;
    int m_day = 0;      // yyyymmdd
    int64_t m_count = 0;
};

} // namespace halv
