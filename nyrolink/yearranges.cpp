#include "nyrolink/yearranges.h"

#include "nyrolink/marketengine.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"

#include <algorithm>

namespace nyro {

YearRanges YearRanges::of(const Instrument& in, const QuoteState& session, int64_t today)
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(today, y, m, d);
    const int64_t yearStart = SessionClock::daysFromCivil(y, 1, 1);
    const int64_t elapsed = today - yearStart;

    YearRanges r;
    r.high52 = in.high52;
    r.low52 = in.low52;
    r.high52Day = today - in.high52Days;
    r.low52Day = today - in.low52Days;
    // A 52-week extreme set this year is the year's extreme; otherwise the
    // year's own, inside the 52-week range, set this year.
    if (r.high52Day >= yearStart) {
        r.calHigh = r.high52;
        r.calHighDay = r.high52Day;
    } else {
        r.calHigh = std::min(in.calHigh, r.high52);
        r.calHighDay = today - in.high52Days % (elapsed + 1);
    }
    if (r.low52Day >= yearStart) {
        r.calLow = r.low52;
        r.calLowDay = r.low52Day;
    } else {
        r.calLow = std::max(in.calLow, r.low52);
        r.calLowDay = today - in.low52Days % (elapsed + 1);
    }
    // Today's trading belongs to both ranges.
    if (session.high > 0) {
        if (session.high > r.calHigh) {
            r.calHigh = session.high;
            r.calHighDay = today;
        }
        if (session.high > r.high52) {
            r.high52 = session.high;
            r.high52Day = today;
        }
    }
    if (session.low > 0) {
        if (session.low < r.calLow) {
            r.calLow = session.low;
            r.calLowDay = today;
        }
        if (session.low < r.low52) {
            r.low52 = session.low;
            r.low52Day = today;
        }
    }
    return r;
}

} // namespace nyro
