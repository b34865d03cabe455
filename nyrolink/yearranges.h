#pragma once

#include <cstdint>

namespace nyro {

struct Instrument;
struct QuoteState;

// An instrument's 52-week and calendar-year highs and lows as a real market
// has them: the year so far lies within the last 52 weeks, so its range lies
// inside theirs, and a 52-week extreme set this year is the year's too;
// today's session is part of both.
struct YearRanges {
    double high52 = 0, low52 = 0, calHigh = 0, calLow = 0;
    int64_t high52Day = 0, low52Day = 0, calHighDay = 0, calLowDay = 0; // days since 1970

    // From the instrument's stored ranges (ages in days) and the session.
    static YearRanges of(const Instrument& in, const QuoteState& session, int64_t today);
};

} // namespace nyro
