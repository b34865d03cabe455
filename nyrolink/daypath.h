#pragma once

#include "feedwire/exchangehours.h"
#include "nyrolink/universe.h"

#include <cstdint>

namespace nyro {

class SessionClock;
struct QuoteState;

// The day's path of an instrument (QuoteState::path) and the plan it keeps
// to (QuoteState::plan): the mid and the day's volume at the start of each
// minute, drawn from the seed, the instrument and the minute alone, and
// between two marks a Brownian bridge keyed by the minute and the place in
// it. So the market at a time of day is the same however often and in
// whatever order it was looked at.
class DayPath {
public:
    static constexpr int kOpenSecond = halv::kExchangeOpenSecond, kCloseSecond = halv::kExchangeCloseSecond;
    static constexpr int kPreSecond = halv::kExtendedOpenSecond, kPostSecond = halv::kExtendedCloseSecond;
    // Points of a minute the mid's bridge is built on, about 15 ms apart.
    static constexpr int kBridgeNodes = 4096;

    DayPath(uint64_t seed, const Universe& universe, const SessionClock& clock)
        : seed_(seed), universe_(universe), clock_(clock) {}

    // Draws where the path goes from the minute it stands at the start of.
    void drawMinute(int index, QuoteState& s) const;
    // Brings the path to the minute of us (04:00-20:00).
    void moveTo(int index, QuoteState& s, int64_t us) const;
    // The mid on the minute's bridge at us; key: the symbol's (MarketEngine::symbolKey).
    double bridgeAt(int index, uint64_t key, const QuoteState& s, int64_t us) const;
    // The bridge point of the minute the path stands at that us falls on.
    static int64_t bridgePos(const QuoteState& s, int64_t us);
    // The path at us, between its marks: mid (log-linear) and whole shares traded.
    static double midAt(const QuoteState& s, int64_t us);
    static double volumeOf(const QuoteState& s, int64_t us);
    // Shares the path owes at us (planned: what the close is kept back).
    static int64_t owedAt(const QuoteState& s, int64_t us, int lot, int64_t sessionAt = -1);
    // A planned regular trade's price: the open first, the high and the low
    // at their minutes, never past them.
    static double keepToPlan(QuoteState& s, double px, int64_t at);
    // A mid of the regular session at that second of the day, kept inside
    // the planned day's low and high (reflected at them).
    static double insideRange(const QuoteState& s, double mid, int second);

private:
    uint64_t seed_;
    const Universe& universe_;
    const SessionClock& clock_;
};

} // namespace nyro
