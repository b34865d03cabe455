#pragma once

// The live lines that come while a history loads, held (bounded) until the
// history's end line; then those the history does not hold (HistoryMark) are
// applied, each once, in the order they came. Only the lines the window uses
// are held, and only they fill the bound.
//
// Past the bound the held lines are let go and the seam is marked: the
// receiver then cannot know what it missed and asks the history again,
// merging the new reply's rows after the old reply's key. The prints that
// came meanwhile say how far back that reply must reach.

#include "controls/history/historyconstants.h"
#include "controls/history/historygap.h"
#include "controls/history/historymark.h"
#include "controls/history/historyprotocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace halv {

struct LiveTrade;

class HistorySeam {
public:
    static constexpr size_t kLineLimit = history::kSeamLineLimit;

    // A smaller bound reaches the same paths at a size a test can fill.
    void SetLimit(size_t lines) { m_limit = lines ? lines : 1; }
    size_t Limit() const { return m_limit; }
    // Keeps a line the window uses; past the bound every held line goes and
    // the seam is marked.
    void Hold(std::string_view line);
    // An update line's trade, used or not: a print counts toward what a
    // reply asked again must reach back over (interval: a bar's seconds).
    void Count(const LiveTrade& trade, int interval);
    size_t Size() const { return m_lines.size(); }
    // Lines that came past the bound since the last Reset.
    uint64_t Lost() const { return m_lost; }
    bool Overflowed() const { return m_lost != 0; }
    // The rows of a group that the prints since the last Reset can have
    // added to a history: a tick each, a bar for each run of prints in one
    // bar, a day for each run in one day (at least one with any print).
    uint64_t Missed(HistoryGroup group) const;
    // The first print since the last Reset whose tick id reads: its day
    // (yyyymmdd) and id. A reply asked again that begins at or before it
    // holds every trade the reply before can lack. False when none came.
    bool FirstPrint(int& day, int64_t& tickId) const;
    // The request to ask again after lost lines: one for a count of the last
    // rows asks for as many more as were missed (in its own unit), so that
    // its reply reaches back to the reply before (a range reaches back by
    // itself).
    static HistoryRequestParams AskAgain(HistoryRequestParams params, uint64_t missed);
    // Whether the request asks for a count of the last rows (so that asked
    // again, it asks for more).
    static bool CountsRows(const HistoryRequestParams& params);
    // The held lines, oldest first; the seam is empty and unmarked after. It
    // still knows them: a print sent again after the end line is no new one.
    std::vector<std::string> Take();
    void Reset();
    // The newest row of the history last loaded, kept past its end line:
    // a live line that comes later and that it holds is not applied again.
    void SetMark(const HistoryMark& mark) { m_mark = mark; }
    const HistoryMark& Mark() const { return m_mark; }
    HistoryMark& Mark() { return m_mark; }
    // Whether a live line that came after the end line is a repeat: the
    // mark says so by its tick id, or it is a print this seam held.
    bool Repeats(HistoryGroup group, const LiveTrade& trade, std::string_view line) const;
    // Whether the watch began after its history was made; kept past Reset.
    HistoryGap& Gap() { return m_gap; }

private:
    std::vector<std::string> m_lines;
    size_t m_limit = kLineLimit;
    uint64_t m_lost = 0;
    // The prints since the last Reset, and the bars and days they fall in.
    uint64_t m_prints = 0, m_bars = 0, m_days = 0;
    int m_lastDay = 0, m_lastBarDay = 0;
    int64_t m_lastBar = -1; // the last timed print's bar within its day
    int m_firstDay = 0;     // the first print's with a tick id; 0 for none
    int64_t m_firstTick = 0;
    HistoryMark m_mark;
    // The lines held during the last load, past its end line.
    struct SeenHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_set<std::string, SeenHash, std::equal_to<>> m_seen;
    HistoryGap m_gap;
};

} // namespace halv
