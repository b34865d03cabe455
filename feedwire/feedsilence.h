#pragma once

// What a feed link does about its peer's silence. Silence proves nothing: a
// feed tells the time at a pace of its own or never, and a still market
// sends nothing, so silence never ends a link. A link that has received
// nothing for a while asks its peer a question the peer answers (Ask, again
// after each such silence: one line a while, never a flood); when nothing at
// all has come for longer after that (Unanswered, told again now and then
// as the seconds grow), the link is shown stale and kept; the next bytes
// that come show the peer alive (Received says so once).
//
// Pure: the owner passes the times, sends the question and shows the state.
// One per link, Start for the next.

#include "feedwire/suiteconstants.h"

#include <chrono>

namespace halv {

class FeedSilence {
public:
    using Clock = std::chrono::steady_clock;
    struct Times {
        std::chrono::milliseconds askAfter{kQuietAskMs};        // silence before each question
        std::chrono::milliseconds unansweredAfter{kUnansweredMs}; // silence, a question asked, before it shows
        std::chrono::milliseconds tellEvery{kUnansweredTellMs};   // the seconds told again this often
    };
    enum class Step {
        Wait,       // nothing to do before NextLook
        Ask,        // send the question now, and say so with Asked
        Unanswered, // show the link stale, SecondsSilent(now) since its last bytes
    };

    FeedSilence() = default;
    explicit FeedSilence(Times times) : m_times(times) {}

    void SetTimes(Times times) { m_times = times; }
    const Times& GetTimes() const { return m_times; }

    // The link came up at `at`: nothing asked, nothing unanswered.
    void Start(Clock::time_point at);
    // Bytes came at `at`. True when the link was shown unanswered: it is
    // live again.
    bool Received(Clock::time_point at);
    // What is due at `now`; call again until it says Wait (a question and
    // the stale state may fall due together).
    Step Look(Clock::time_point now);
    // When something falls due next.
    Clock::time_point NextLook() const;

    // The question fell due and went out. An owner with nothing to ask yet
    // (a level-2 link that has met no maker) skips it, and shows nothing
    // stale for a silence it could not question.
    void Asked(Clock::time_point at);

    bool IsUnanswered() const { return m_told; }
    int Questions() const { return m_asked; }
    // Whole seconds since the link's last bytes.
    int SecondsSilent(Clock::time_point now) const;

private:
    Clock::time_point NextAsk() const;
    // When the question out is unanswered: as long after it as after the
    // first that falls due.
    Clock::time_point UnansweredAt() const;

    Times m_times;
    Clock::time_point m_last{};     // the last bytes, or the start
    int m_turns = 0;                // questions due since m_last
    int m_asked = 0;                // questions sent since m_last
    Clock::time_point m_firstAsked{}; // the first of them
    bool m_told = false;            // shown unanswered since m_last
    Clock::time_point m_nextTell{}; // when the seconds are told again
};

} // namespace halv
