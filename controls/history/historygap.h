#pragma once

// Whether a watch made for a load began after its history was made. The feed
// tells a watch only what trades after it, so a trade made between the
// history's reply and the watch is in neither: a gap. Two kinds of line show
// it. A summary ("P", the feed's answer to a watch) carries the id of the
// symbol's last trade: one past the newest id shown is a trade never shown,
// whenever it comes. The first update past the history's newest row carries
// the next id, or a later one. Lines at or before that row (a watch of the
// symbol that ran on, a lagging link) say nothing yet. Without evidence (no
// tick id that reads, another day, or bars, whose day's volume proves
// nothing) nothing is judged: a gap is filled only where one is shown.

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
    // The first update past the history's newest row is still to come.
    bool Armed() const { return m_armed; }
    // A level-1 line ("Q" or "P") of the watch while its history loads,
    // whether the window uses it or not.
    void Note(char kind, const LiveTrade& t);
    // At a reply's end line (mark: its newest row; first: the load's first
    // reply, not one asked again): the trades the history lacks before the
    // lines noted; 0 when there are none or it cannot be told.
    uint64_t AtEnd(HistoryGroup group, const HistoryMark& mark, bool first);
    // A line after the end line; the same judgement.
    uint64_t After(HistoryGroup group, char kind, const LiveTrade& t);
    // The newest row shown: what a history asked again for a gap must reach.
    const HistoryMark& Shown() const { return m_shown; }

private:
    // What a line says: its day (0 unread), tick id (0 none), and whether
    // it is a summary or a new print.
    struct Seen {
        int day = 0;
        int64_t tickId = 0;
        bool summary = false, print = false;
    };
    static Seen Of(char kind, const LiveTrade& t);
    // The first update past the mark: trades missing before it (>= 0);
    // kBefore when the history holds it; kUntold when nothing can be told.
    static constexpr int64_t kBefore = -1, kUntold = -2;
    static int64_t Missing(const HistoryMark& mark, const Seen& s);
    // One line, in order: the trades it shows missing; the newest shown moves on.
    uint64_t Judge(const Seen& s, const OleDateTime& day);

    bool m_watching = false; // a watch made for a load, its history's mark known
    bool m_armed = false;
    bool m_full = false;     // more lines came while it loaded than were noted
    size_t m_limit = 0;
    HistoryMark m_mark, m_shown;
    struct Noted {
        Seen seen;
        OleDateTime day;
    };
    std::vector<Noted> m_seen; // while the history loads, oldest first
};

} // namespace halv
