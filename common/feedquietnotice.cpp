/*
 * Turns a link's state changes into single lines on stderr and an exit status. Follow passes the
 * changes to Tell, which keeps one atomic flag; EndStatus reads that flag when the run ends.
 */
#include "common/feedquietnotice.h"

#include "common/feedlinkstate.h"

#include <algorithm>
#include <cstdio>

namespace halv {

FeedQuietNotice::~FeedQuietNotice()
{
    QObject::disconnect(m_following);
}

void FeedQuietNotice::Follow(const FeedLinkState& state)
{
    QObject::disconnect(m_following);
    // There is no receiver object, so the lambda runs in the reporting thread and the destructor
    // must disconnect it. Seconds are raised to at least 1 because Tell takes 0 as an answer. Lost
    // and Absent leave the flag as it was.
    m_following = QObject::connect(&state, &FeedLinkState::changed, [this, &state](FeedLinkState::State now) {
        if (now == FeedLinkState::State::Unanswered)
            Tell(std::max(state.UnansweredSeconds(), 1));
        else if (now == FeedLinkState::State::Live)
            Tell(0);
    });
}

void FeedQuietNotice::Tell(int seconds)
{
    const bool unanswered = seconds > 0;
    // Only a change of the flag prints: Tell(5) then Tell(10) gives one line.
    if (m_unanswered.exchange(unanswered) == unanswered)
        return;
    if (unanswered)
        std::fprintf(stderr, "%s: the feed has not answered for %d s; the values shown are stale, the link is kept\n",
                     qPrintable(m_tool), seconds);
    else
        std::fprintf(stderr, "%s: the feed answers again\n", qPrintable(m_tool));
    std::fflush(stderr);
}

int FeedQuietNotice::EndStatus() const
{
    if (!m_unanswered.load())
        return 0;
    std::fprintf(stderr, "%s: the run ended while the feed did not answer\n", qPrintable(m_tool));
    return 1;
}

} // namespace halv
