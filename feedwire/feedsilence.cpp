/*
 * Decides when a quiet link should be questioned and when it should be shown as stale, from times
 * the owner passes in. Start() and Received() reset the silence; LookAt() repeats Look() and
 * carries out each step through the owner's callbacks until nothing is due, and NextLook() tells
 * when to call again.
 */
#include "feedwire/feedsilence.h"

#include <algorithm>

namespace halv {

void FeedSilence::Start(Clock::time_point at)
{
    m_last = at;
    m_askFrom = at;
    m_asked = 0;
    m_told = false;
}

bool FeedSilence::Received(Clock::time_point at)
{
    const bool wasTold = m_told;
    // Times handed in out of order cannot move the last bytes back.
    m_last = std::max(m_last, at);
    m_askFrom = m_last;
    m_asked = 0;
    m_told = false;
    return wasTold;
}

FeedSilence::Clock::time_point FeedSilence::NextAsk() const
{
    return m_askFrom + m_times.askAfter;
}

void FeedSilence::Asked(Clock::time_point at)
{
    if (m_asked++ == 0)
        m_firstAsked = at;
}

FeedSilence::Clock::time_point FeedSilence::UnansweredAt() const
{
    // With askAfter at 10 s and unansweredAfter at 30 s, a question sent 10 s into the silence
    // counts as unanswered at 30 s; one sent late, at 50 s, still gets its 20 s, until 70 s.
    return std::max(m_last + m_times.unansweredAfter, m_firstAsked + (m_times.unansweredAfter - m_times.askAfter));
}

FeedSilence::Step FeedSilence::Look(Clock::time_point now)
{
    if (m_times.askAfter.count() > 0 && now >= NextAsk()) {
        // One question for all the silence up to now, however late the look:
        // the next a full silence after it.
        m_askFrom = now;
        return Step::Ask;
    }
    if (m_asked == 0)
        return Step::Wait; // nothing asked, nothing to call unanswered
    if (!m_told && now >= UnansweredAt()) {
        m_told = true;
        m_nextTell = now + m_times.tellEvery;
        return Step::Unanswered;
    }
    if (m_told && m_times.tellEvery.count() > 0 && now >= m_nextTell) {
        m_nextTell = now + m_times.tellEvery;
        return Step::Unanswered;
    }
    return Step::Wait;
}

bool FeedSilence::LookAt(Clock::time_point now, const Owner& owner)
{
    for (;;) {
        // Look() sets m_told itself, so the earlier value is kept to tell a first showing from a
        // repeat.
        const bool wasTold = m_told;
        switch (Look(now)) {
        case Step::Wait:
            return true;
        case Step::Ask:
            switch (owner.ask()) {
            case Sent::Yes:
                Asked(now);
                break;
            // Without Asked(), a silence never questioned stays at m_asked 0, and Look() does not
            // call it unanswered.
            case Sent::NothingToAsk:
                break;
            case Sent::LinkEnded:
                return false;
            }
            break;
        case Step::Unanswered:
            if (!owner.tell(std::max(SecondsSilent(now), 1), !wasTold))
                return false;
            break;
        }
    }
}

FeedSilence::Clock::time_point FeedSilence::NextLook() const
{
    Clock::time_point next = m_times.askAfter.count() > 0 ? NextAsk() : Clock::time_point::max();
    if (m_asked > 0 && !m_told)
        next = std::min(next, UnansweredAt());
    if (m_told && m_times.tellEvery.count() > 0)
        next = std::min(next, m_nextTell);
    return next;
}

int FeedSilence::SecondsSilent(Clock::time_point now) const
{
    return int(std::chrono::duration_cast<std::chrono::seconds>(std::max(now - m_last, Clock::duration(0))).count());
}

} // namespace halv
