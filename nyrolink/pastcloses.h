#pragma once

#include "nyrolink/universe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nyro {

// The past: the close of every trading day, from the seed, the symbol and
// the day alone, so a past day is the same whatever the session's date,
// whatever was watched and after any restart. Over each run of kLevelBlock
// weekdays the log price is a Brownian bridge at the history's volatility
// between levels drawn around the base price, built top down, so one day
// costs a few draws. An option closes at its value at its underlying's
// close that day, with that day's time to expiry, moved a little as the
// seed, the option and the day have it; never under what exercise gave then.
class PastCloses {
public:
    // The universe may still be being built: closeOn asks nothing of it,
    // so the universe may ask it for the closes its strikes sit around.
    PastCloses(uint64_t seed, const Universe& universe) : seed_(seed), universe_(universe) {}

    // The close of a trading day (days since 1970).
    double closeOf(int index, int64_t day) const;
    // The closes of the weekdays from first to last (both weekdays), oldest
    // first: what closeOf gives for each, at a draw a day.
    void closesOf(int index, int64_t first, int64_t last, std::vector<double>& out) const;
    // closeOf of an instrument that is no option.
    double closeOn(const Instrument& in, int64_t day) const;

    static constexpr int kLevelBlock = 256;
    // Counts weekdays; a weekend day counts as the Friday before it.
    static int64_t weekdayNumber(int64_t day);
    static int64_t previousWeekday(int64_t day);
    // The day of a weekday number.
    static int64_t dayOfWeekday(int64_t w);
    // What a symbol's draws are keyed by: its name, so they do not move
    // when the list of instruments does.
    static uint64_t keyOf(const std::string& symbol);
    // What an instrument's draws are keyed by: its symbol's key; the
    // contracts of one futures root share their root's, so they move
    // together along one curve.
    static uint64_t drawKeyOf(const Instrument& in);

private:
    // An option's close of the day, its underlying having closed at underlyingClose.
    double optionCloseOn(int index, int64_t day, double underlyingClose) const;
    // The log level of weekday w, relative to the base price, for the
    // symbol's key and its daily volatility.
    double levelOf(uint64_t key, double daily, int64_t w) const;
    double levelDraw(uint64_t key, int64_t block, int64_t node) const;
    static double levelSigma(const Instrument& in);

    uint64_t seed_;
    const Universe& universe_;
};

} // namespace nyro
