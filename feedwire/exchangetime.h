#pragma once

// The exchange's own date and time, US Eastern Time, whatever the machine's
// zone. Where a date names a trading day (a request's default range, days to
// an expiry, a new transaction's day) it is this one: after 00:00 UTC it is
// still the previous day in New York.
//
// The feed's clock decides once a link has heard its time line
// "T,YYYYMMDD HH:MM:SS" (a feed may run a session of another day); it then
// runs on with the machine's clock. Until then the Eastern time of the
// machine's UTC clock stands in.

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <string_view>

namespace halv {

class ExchangeTime {
public:
    struct Eastern {
        int year = 1970, month = 1, day = 1;
        int64_t timeOfDayUs = 0;
        bool daylight = false; // EDT rather than EST
    };

    // Milliseconds since 1970 UTC in Eastern Time, by the US rules in force
    // since 2007 (daylight time from the second Sunday of March, 02:00, to
    // the first Sunday of November, 02:00).
    static Eastern EasternFromUtc(int64_t utcMs);

    // A feed time line sets the feed's clock; false (nothing changes) for a
    // line that is not one. Any thread may report.
    static bool ReportFeedTime(std::string_view line);
    // Back to the machine's clock, as before any time line.
    static void ForgetFeedTime();

    // The exchange's date and wall-clock time now.
    static QDateTime Now();
    static QDate Today();

    // The machine's UTC clock in milliseconds; tests set a fixed one, null
    // restores the real one.
    using UtcClock = int64_t (*)();
    static void SetUtcClock(UtcClock clock);
};

} // namespace halv
