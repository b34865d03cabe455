#pragma once

// Whether a watch made for a load began after its history was made. The feed
// tells a watch only what trades after it, so a trade made between the
// history's reply and the watch is in neither: a gap. The first live line
// past the history's newest row says it: a tick id past the next one. Lines
// at or before that row (a watch of the symbol that ran on, a lagging link)
// say nothing yet. Without evidence (no tick id that reads, another day, or
// bars, whose day's volume proves nothing) nothing is judged: a gap is filled
// only where one is shown.

#include "controls/history/historymark.h"
#include "controls/history/historyprotocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halv {

struct LiveTrade;

class HistoryGap {
public:
    // A watch made for a load: judged from here on; limit bounds the lines
    // noted while its history loads.
    void Arm(size_t limit);
    bool Armed() const { return m_armed; }
    // A level-1 line ("Q" or "P") of the watch while its history loads,
    // whether the window uses it or not.
    void Note(char kind, const LiveTrade& t);
    // At the load's end line (mark: the history's newest row): the trades the
    // history lacks before the first line noted past it; 0 when there is none
    // or it cannot be told. Judged once a line past it came; else it stays
    // armed for the lines after the end line.
    uint64_t AtEnd(HistoryGroup group, const HistoryMark& mark);
    // A line after the end line while armed; the same judgement.
    uint64_t After(HistoryGroup group, const HistoryMark& mark, char kind, const LiveTrade& t);

private:
    // What a line says: its day (0 unread), tick id (0 none), and whether
    // it is a new print.
    struct Seen {
        int day = 0;
        int64_t tickId = 0;
        bool print = false;
    };
    static Seen Of(char kind, const LiveTrade& t);
    // Trades missing before the line (>= 0) when it is the first past the
    // mark; kBefore when the history holds it; kUntold when nothing can be told.
    static constexpr int64_t kBefore = -1, kUntold = -2;
    static int64_t Missing(HistoryGroup group, const HistoryMark& mark, const Seen& s);
    uint64_t Judged(int64_t missing);

    bool m_armed = false;
    bool m_full = false; // more lines came than were noted
    size_t m_limit = 0;
    std::vector<Seen> m_seen; // while the history loads, oldest first; repeats of the last left out
};

} // namespace halv
