#pragma once

// Where a history ends: the day and, within it, the tick id of its newest
// row (ticks), or the stamp and day's volume of its newest bar (bars). A live
// line is a repeat of a history row only on evidence: a tick id that reads,
// is not 0 and is at or below the history's; a day's volume is no such
// evidence after the end line (it may stay, fall in a correction, or be
// always 0), but it places the lines held while the history loaded, which
// then lend their tick ids to bars.

#include "controls/history/historyprotocol.h"
#include "controls/history/timewmicroseconds.h"

#include <cstdint>

namespace halv {

struct LiveTrade;

class HistoryMark {
public:
    // A data row of the reply: its stamp and its tick id (ticks) or total
    // volume (bars; 0 when it has none); the newest stays.
    void Note(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count);
    // Whether a row of another reply of the same request, with this stamp
    // and count, is one shown already: ticks by their id, bars by their
    // stamp (the newest bar shown, grown since, is not: it takes its place).
    bool Covers(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const;
    // Whether a row is the newest one itself: a reply that has it joins
    // the rows shown.
    bool IsNewest(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp, int64_t count) const;
    // Whether a bar that begins (day's volume before its own) at begins
    // holds every trade after the newest bar's; false without volumes.
    bool BeginsWithin(int64_t begins) const { return m_set && m_count > 0 && begins > 0 && begins <= m_count; }
    // Whether the history holds a line held while it loaded (or a quote
    // change that came before its last trade): ticks by their id, bars by
    // the day's volume, which both held and history saw the same moment.
    bool Holds(HistoryGroup group, const LiveTrade& t) const;
    // A held line the history holds: its tick id, if any, is one the
    // history holds too (bars have none of their own).
    void NoteHeld(const LiveTrade& t);
    // Whether a live line that came after the end line (the level-1 link
    // can lag the history link) is one the history holds: a trade of an
    // earlier day, or one whose tick id reads, is not 0 and is at or below
    // the history's (for bars: of a held line the history holds).
    bool Repeats(HistoryGroup group, const LiveTrade& t) const;
    bool IsSet() const { return m_set; }
    // The newest row's day (DayKey) and its tick id or the day's volume.
    int Day() const { return m_day; }
    int64_t Count() const { return m_count; }

    // The trading day of a row: a bar stamped at midnight ends the day before.
    static int DayOf(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp);
    // A day as a number that grows by one a day (from 1899-12-31 on); 0 for
    // none. The date is never split into its parts.
    static int DayKey(const OleDateTime& d);
    // A stamp to the second, as a number that grows with it; 0 for none.
    static int64_t SecondKey(const OleDateTime& d);

private:
    bool ById(int day, int64_t id, bool print) const;

    bool m_set = false;
    int m_day = 0;        // the newest row's trading day
    int64_t m_count = 0;  // its tick id, or its day's volume (0: none)
    int64_t m_stamp = 0;  // bars: the newest bar's stamp (SecondKey)
    int m_tickDay = 0;    // the newest tick id the history holds: its day,
    int64_t m_tick = 0;   // and the id (0: none)
};

} // namespace halv
