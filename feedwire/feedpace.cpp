/*
 * Measures the gaps between a link's time lines and derives from the longest one how long the link
 * may stay silent.
 */
#include "feedwire/feedpace.h"

#include "feedwire/suiteconstants.h"

#include <algorithm>

namespace halv {

bool FeedPace::TimeLine(Clock::time_point at)
{
    bool changed = false;
    if (m_lines > 0) {
        // A clock that steps back (never steady's) measures no gap.
        const Clock::duration gap = std::max(at - m_last, Clock::duration(0));
        if (gap > m_longest) {
            m_longest = gap;
            changed = true;
        }
    }
    // The count stops at 2, which is all Held() asks; reaching it reports a change even when the
    // gap was zero.
    if (m_lines < 2) {
        ++m_lines;
        changed = changed || m_lines == 2;
    }
    m_last = at;
    return changed;
}

void FeedPace::Reset()
{
    m_last = {};
    m_longest = Clock::duration(0);
    m_lines = 0;
}

std::chrono::milliseconds FeedPace::Limit(std::chrono::milliseconds floor) const
{
    if (!Held() || floor.count() <= 0)
        return std::chrono::milliseconds(0);
    // Rounded up, so a fraction of a millisecond never shortens the limit.
    const auto paced = std::chrono::ceil<std::chrono::milliseconds>(m_longest * kTimeLineGapFactor);
    return std::max(floor, paced);
}

} // namespace halv
