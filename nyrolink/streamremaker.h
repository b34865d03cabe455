#pragma once

#include "nyrolink/sessionremake.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nyro {

class SessionClock;
class SessionTrades;
class Universe;
struct QuoteState;

// Makes instruments again after a restart within the session as earlier
// runs streamed them (MarketEngine::resumeSession): one at a time, or an
// underlying together with the options streamed on it, in turns or at once.
// SessionRemake keeps who is due; the engine makes each grid point.
class StreamRemaker {
public:
    // What the making needs of the engine.
    struct Engine {
        const Universe& universe;
        SessionClock& clock;
        std::vector<QuoteState>& states;
        std::vector<int>& watchCount;
        std::vector<int64_t>& gridFrom;
        SessionTrades& trades;
        SessionRemake& remake;
        bool& telling;     // prints are told while set
        int64_t& drawAtUs; // a manual step's second (-1: none)
        std::function<void(int)> init;
        std::function<void(int)> catchUp;
        // Makes its grid up to a time, at most about `updates` (counted
        // down); true when it got there.
        std::function<bool(int, int64_t, int64_t&)> gridTo;
        // One point of its grid made at a time (counted down).
        std::function<void(int, int64_t, int64_t&)> gridStep;
        // The first grid point after, not after until, at which its path owes a lot; -1 when none.
        std::function<int64_t(int, int64_t, int64_t, int)> owedOnGrid;
        // Its last grid point before a time.
        std::function<int64_t(int, int64_t)> gridBefore;
        // It is made again, or given up half made.
        std::function<void(int)> ended;
        // What is quoted on one begun waits for it from now.
        std::function<void()> waitersStale;
    };
    explicit StreamRemaker(Engine e) : e_(std::move(e)) {}

    // What the instrument waits for before it streams or is shown: itself
    // while it is made, or the instrument an option or a regional listing
    // is quoted on while that one is; -1 when nothing.
    int awaited(int index) const;
    // Resets it to where the earlier runs began to stream; false when it
    // needs nothing more (it prints no trades of its own).
    bool begin(int index);
    // At most `updates` more of it (counted down); true when it is made.
    bool goOn(int index, int64_t& updates);
    // The whole making again of one instrument (or what is left of it), at once.
    void remakeStream(int index);
    // Unwatched while made again: given up half made (the group it is in
    // only once none of it is watched).
    void giveUp(int index);

    // The group's underlying being stepped by its options' reads (-1: none),
    // and the turn those steps count in.
    int stepped() const { return stepped_; }
    void countSteps(int64_t n)
    {
        if (steppedUpdates_)
            *steppedUpdates_ -= n;
    }

private:
    // Resets it to where it joined its grid (not after `to`), made a print
    // a minute up to there.
    void restart(int index, int64_t to);
    // A group (SessionRemake::setGroup) made in time order up to `to`: each
    // option's point is made with its underlying made to just before it,
    // as the live stream had them, so an option reads the underlying's
    // newest trade, whatever the history bound kept. The underlying's
    // points are counted in `updates` too. True when all reached `to`.
    bool groupTo(int leader, int64_t to, int64_t& updates);
    // A member's next point to make up to `to`, as gridTo makes them; -1
    // when it has reached `to`.
    int64_t nextGroupPoint(SessionRemake::Member& m, int64_t to);

    Engine e_;
    int stepped_ = -1;
    int64_t* steppedUpdates_ = nullptr;
};

} // namespace nyro
