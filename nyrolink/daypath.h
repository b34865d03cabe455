#pragma once

#include "feedwire/exchangehours.h"
#include "nyrolink/universe.h"

#include <cstdint>

namespace nyro {

class SessionClock;

// The day's path of an instrument and the plan it keeps to: the mid and the
// day's volume at the start of each minute, drawn from the seed, the
// instrument and the minute alone, and between two marks a Brownian bridge
// keyed by the minute and the place in it. So the market at a time of day
// is the same however often and in whatever order it was looked at.
class DayPath {
public:
    // Where one instrument's path stands: the mid and the day's volume at
    // the start of each minute. Updates between two marks walk a bridge
    // from one to the next and print the volume the path owes.
    struct Path {
        int minute = -1;                   // the minute of day the path stands at the start of
        double mid = 0, nextMid = 0;       // mid at the start of that minute and of the next
        double volume = 0, nextVolume = 0; // the day's volume likewise, in shares
        double dayVolume = 0;              // the day's regular-hours volume the path aims at
        double start = 0;                  // the path's mid at 04:00
        int64_t bridgeNode = -1;           // the bridge point the mid was last made at, and its mid
        double bridgeMid = 0;
    };
    // The day's regular session as its daily bar has it once the day is
    // past (active): the session opens, reaches its high and its low at
    // their minutes and closes on them, and its regular trades add up to
    // the bar's volume, the close taking what is left.
    struct Plan {
        bool active = false;
        bool highPrinted = false, lowPrinted = false, closePrinted = false;
        int highMinute = 0, lowMinute = 0;
        double open = 0, high = 0, low = 0, close = 0;
        int64_t volume = 0, regularVolume = 0;
        int64_t volumeShift = 0; // what the close printed beyond the path's volume then
    };

    static constexpr int kOpenSecond = halv::kExchangeOpenSecond, kCloseSecond = halv::kExchangeCloseSecond;
    static constexpr int kPreSecond = halv::kExtendedOpenSecond, kPostSecond = halv::kExtendedCloseSecond;
    // Points of a minute the mid's bridge is built on, about 15 ms apart.
    static constexpr int kBridgeNodes = 4096;

    DayPath(uint64_t seed, const Universe& universe, const SessionClock& clock)
        : seed_(seed), universe_(universe), clock_(clock) {}

    // Draws where the path goes from the minute it stands at the start of.
    void drawMinute(int index, Path& path, const Plan& plan) const;
    // Sets the path at 04:00 at start, no volume yet, and draws its first minute.
    void begin(int index, Path& path, const Plan& plan, double start) const;
    // Brings the path to the minute of us (04:00-20:00).
    void moveTo(int index, Path& path, const Plan& plan, int64_t us) const;
    // The mid on the minute's bridge at us; key: the symbol's (MarketEngine::symbolKey).
    double bridgeAt(int index, uint64_t key, const Path& path, const Plan& plan, int64_t us) const;
    // The bridge point of the minute the path stands at that us falls on.
    static int64_t bridgePos(const Path& path, int64_t us);
    // The path at us, between its marks: mid (log-linear) and whole shares traded.
    static double midAt(const Path& path, int64_t us);
    static double volumeOf(const Path& path, int64_t us);
    // Shares the path owes at us to an instrument that has traded `volume`
    // (planned: what the close is kept back).
    static int64_t owedAt(const Path& path, const Plan& plan, int64_t volume, int64_t us, int lot,
                          int64_t sessionAt = -1);
    // A planned regular trade's price: the open first (until `opened`),
    // the high and the low at their minutes, never past them.
    static double keepToPlan(Plan& plan, bool opened, double px, int64_t at);
    // A mid of the regular session at that second of the day, kept inside
    // the planned day's low and high (reflected at them).
    static double insideRange(const Plan& plan, double mid, int second);

private:
    uint64_t seed_;
    const Universe& universe_;
    const SessionClock& clock_;
};

} // namespace nyro
