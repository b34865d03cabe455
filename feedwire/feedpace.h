#pragma once

// How long a feed link may be silent, by the pace of its peer's time lines.
// A feed tells the time as often as it likes: every second while the market
// moves, every 30 s when it is quiet, or never. Silence proves a hang only
// against a pace the peer has shown, so a link is held to a limit only once
// two time lines have come on it, and then to the larger of a floor
// (kReceiveIdleMs) and kTimeLineGapFactor times the longest gap seen between
// two of them: a feed that told the time every second and hangs is lost in
// about the floor, one that tells it every 30 s is kept while it keeps its
// pace, and one that told it once is never held. Dropping a link is the last
// resort (a window may close on a lost link), so the limit only ever grows
// on a link.
//
// Pure: the owner passes the times. One per link, Reset for the next.

#include <chrono>

namespace halv {

class FeedPace {
public:
    using Clock = std::chrono::steady_clock;

    // A time line came at `at`. True when the limit changed: the link is
    // held from now on, or its longest gap grew.
    bool TimeLine(Clock::time_point at);
    // A new link: nothing seen.
    void Reset();

    // At least one time line came.
    bool Told() const { return m_lines > 0; }
    // Two or more came: the link is held to Limit.
    bool Held() const { return m_lines >= 2; }
    Clock::duration LongestGap() const { return m_longest; }
    // How long the link may receive nothing at all: zero (not held) until
    // two time lines have come or when floor is zero (the limit is off);
    // otherwise the larger of floor and kTimeLineGapFactor x the longest gap.
    std::chrono::milliseconds Limit(std::chrono::milliseconds floor) const;

private:
    Clock::time_point m_last{};
    Clock::duration m_longest{0};
    int m_lines = 0; // counted up to 2
};

} // namespace halv
