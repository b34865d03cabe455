#pragma once

// The live lines that come while a history loads, and the key of the
// history's newest row: the two are one record. The lines are held (bounded)
// until the history's end line; then those the history does not hold are
// applied, each once, in the order they came. A trade is placed by its day
// and, within it, by the tick id (ticks) or the day's total volume (bars),
// both of which only grow through a day.
//
// Past the bound the held lines are let go and the seam is marked: the
// receiver then cannot know what it missed and asks the history again,
// merging the new reply's rows after the old reply's key.

#include "controls/history/historyprotocol.h"
#include "controls/history/timewmicroseconds.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace halv {

struct LiveTrade;

// Where a history ends: the newest row's day and its count within the day.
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
    bool IsSet() const { return m_set; }

    // The trading day of a row: a bar stamped at midnight ends the day before.
    static int DayOf(HistoryGroup group, const sTIME_W_MICROSECONDS& stamp);

private:
    bool m_set = false;
    int m_day = 0;      // yyyymmdd
    int64_t m_count = 0;
};

// The marks of the replies a request thread is reading, by request number;
// the thread's own.
class HistoryMarks {
public:
    // A data row of a reply (split, field 0 the id): its key is noted. False
    // when the request was asked again and the reply before had the row:
    // it is not added twice.
    bool Row(uint64_t number, HistoryGroup group, const std::vector<std::string_view>& f,
             const sTIME_W_MICROSECONDS& stamp);
    // Whether the reply is one asked again (a bar stamped as the last one
    // shown is that bar grown since).
    bool Again(uint64_t number) const { return m_floors.contains(number); }
    // At the end line: the reply's mark; the number is forgotten.
    HistoryMark End(uint64_t number);
    // The request went out again under number; rows up to floor are shown.
    void AskedAgain(uint64_t number, const HistoryMark& floor) { m_floors[number] = floor; }
    // Forgets the replies that will not end (no longer live), once many wait.
    void Prune(const std::function<bool(uint64_t)>& live);

private:
    std::unordered_map<uint64_t, HistoryMark> m_marks, m_floors;
};

class HistorySeam {
public:
    // Lines held at most while one history loads; a busy symbol prints a few
    // hundred a minute, a link that lags a minute holds that many.
    static constexpr size_t kLineLimit = 20000;

    // A smaller bound reaches the same paths at a size a test can fill.
    void SetLimit(size_t lines) { m_limit = lines ? lines : 1; }
    size_t Limit() const { return m_limit; }
    // Keeps a line; past the bound every held line goes and the seam is marked.
    void Hold(std::string_view line);
    size_t Size() const { return m_lines.size(); }
    // Lines that came past the bound since the last Reset.
    uint64_t Lost() const { return m_lost; }
    bool Overflowed() const { return m_lost != 0; }
    // The request to ask again after lost lines: one for a count of the last
    // rows asks for as many more as lines were lost, so that its reply
    // reaches back to the reply before (a range reaches back by itself).
    static HistoryRequestParams AskAgain(HistoryRequestParams params, uint64_t lost);
    // The held lines, oldest first; the seam is empty and unmarked after.
    std::vector<std::string> Take();
    void Reset();

private:
    std::vector<std::string> m_lines;
    size_t m_limit = kLineLimit;
    uint64_t m_lost = 0;
};

} // namespace halv
