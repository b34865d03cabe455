/*
 * Gathers the 52-week and calendar-year extremes and the last close before the year, from daily
 * prices that may come in any order.
 */
#include "nyrolink/yearranges.h"

#include "nyrolink/sessionclock.h"

namespace nyro {

namespace {

// A higher (lower) extreme, or an equal one reached earlier: the day it was set.
void keep(double value, int64_t day, double& best, int64_t& bestDay, bool higher)
{
    // Zero stands for no extreme yet, which works because take() refuses prices of zero or less.
    const bool better = best == 0 || (higher ? value > best : value < best);
    if (better || (value == best && day < bestDay)) {
        best = value;
        bestDay = day;
    }
}

} // namespace

YearRanges::YearRanges(int64_t today)
    : m_today(today), m_first52(firstDayOf52Weeks(today)), m_firstOfYear(firstDayOfYear(today))
{
}

int64_t YearRanges::firstDayOf52Weeks(int64_t today)
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(today, y, m, d);
    // The 29th of February a year before is the 28th.
    const bool leapDay = m == 2 && d == 29;
    // The day after the same date a year ago, so that date itself is left out: 2024-06-10 gives
    // 2023-06-11, and 2024-02-29 gives 2023-03-01.
    return SessionClock::daysFromCivil(y - 1, m, leapDay ? 28 : d) + 1;
}

int64_t YearRanges::firstDayOfYear(int64_t today)
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(today, y, m, d);
    return SessionClock::daysFromCivil(y, 1, 1);
}

void YearRanges::take(int64_t day, double high, double low)
{
    if (day < m_first52 || day > m_today || high <= 0 || low <= 0)
        return;
    keep(high, day, high52, high52Day, true);
    keep(low, day, low52, low52Day, false);
    // Days of this year count towards both ranges, earlier ones towards the 52 weeks alone.
    if (day >= m_firstOfYear) {
        keep(high, day, calHigh, calHighDay, true);
        keep(low, day, calLow, calLowDay, false);
    }
}

void YearRanges::takeClose(int64_t day, double close)
{
    // The latest day before January 1 wins, however far back it lies; a second close for the same
    // day is ignored.
    if (day < m_firstOfYear && day > yearEndDay && close > 0) {
        yearEndClose = close;
        yearEndDay = day;
    }
}

} // namespace nyro
