#pragma once

#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"

#include <cstdint>

namespace nyro {

// Option values: the model value of an option on a price of its underlying,
// and the quote the market makes around it. Pure: the price comes from
// whoever asks, so the live market, the past and a restart price alike.
class OptionPricer {
public:
    struct Quote {
        double value, bid, ask;
    };

    OptionPricer(const Universe& universe, const SessionClock& clock) : universe_(universe), clock_(clock) {}

    // Days from the session's date to the option's expiry (0: none or past).
    int daysToExpiration(int index) const;
    // The same from any day.
    static int daysToExpiration(const Instrument& option, int64_t day);
    // Fair value on the underlying at `underlying`, with today's time to expiry.
    double valueOn(int index, double underlying) const;
    // The quote around that value; the bid never under what exercise gives now.
    Quote quoteOn(int index, double underlying) const;
    // The quote with days to expiry: what a past day's session was quoted.
    static Quote quoteAt(const Instrument& option, double underlying, double days);
    // The model value at the underlying's price s with days to expiry;
    // never under what exercise gives at s.
    static double modelValue(const Instrument& option, double s, double days);

private:
    const Universe& universe_;
    const SessionClock& clock_;
};

} // namespace nyro
