#pragma once

#include <cstdint>

namespace nyro {

// An instrument's 52-week and calendar-year highs and lows, each with the
// day it was set, taken from its daily bars: the 52 weeks run from the day
// after the same date a year before, so the year so far lies inside them.
// An extreme is set on the first day that reached it; a day that only
// equals it sets nothing. A price of 0 means no bar fell in the range.
// With them, the close of the previous calendar year's last trading day.
class YearRanges {
public:
    explicit YearRanges(int64_t today);

    static int64_t firstDayOf52Weeks(int64_t today);
    static int64_t firstDayOfYear(int64_t today);

    // A day's bar (days since 1970); days outside the 52 weeks or after
    // today are left out.
    void take(int64_t day, double high, double low);
    // A day's close: the last one dated before the year began is the
    // year-end close.
    void takeClose(int64_t day, double close);

    int64_t firstDay() const { return m_first52; }
    double high52 = 0, low52 = 0, calHigh = 0, calLow = 0;
    int64_t high52Day = 0, low52Day = 0, calHighDay = 0, calLowDay = 0;
    double yearEndClose = 0;
    int64_t yearEndDay = 0;

private:
    int64_t m_today, m_first52, m_firstOfYear;
};

} // namespace nyro
