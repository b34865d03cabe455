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
// A look that comes late (the process was stopped, its thread held) asks
// once for all the silence it missed, never a question for each, and the
// next question comes a full silence after it.
//
// Pure: the owner passes the times, sends the question and shows the state.
// One per link, Start for the next. LookAt is the one look of every driver
// of a link (a Qt socket's guard, a reader thread of its own).

#include "feedwire/suiteconstants.h"

#include <chrono>
#include <functional>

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
    // the stale state may fall due together). At most one Ask a look,
    // however late it comes.
    Step Look(Clock::time_point now);

    // How a question went out.
    enum class Sent {
        Yes,          // it went
        NothingToAsk, // the owner has nothing to ask yet: nothing shown for this silence
        LinkEnded,    // the send ended the link: the look stops
    };
    struct Owner {
        std::function<Sent()> ask;                          // sends the question
        std::function<bool(int seconds, bool first)> tell;  // shows the link stale (first: newly);
                                                            // false when that ended the link
    };
    // Everything due at `now`, through the owner: the question, then the
    // stale state with the seconds since the last bytes (at least 1: 0 says
    // answered). False when the owner ended the link on the way; otherwise
    // look again at NextLook().
    bool LookAt(Clock::time_point now, const Owner& owner);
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
    Clock::time_point m_askFrom{};  // the silence before the next question runs from here
    int m_asked = 0;                // questions sent since m_last
    Clock::time_point m_firstAsked{}; // the first of them
    bool m_told = false;            // shown unanswered since m_last
    Clock::time_point m_nextTell{}; // when the seconds are told again
};

} // namespace halv
