#pragma once

#include "feedwire/exchangehours.h"

#include <cstdint>
#include <string>

namespace nyro {

// The simulated market's date and time of day, in microseconds. It moves only
// when the engine moves it: by wall time when live, by steps when manual.
class SessionClock {
public:
    static constexpr int64_t kDayUs = 86400LL * 1000000;
    // The day a time since 1970 (microseconds, either side of it) falls on.
    static constexpr int64_t dayOf(int64_t us) { return us >= 0 ? us / kDayUs : -((kDayUs - 1 - us) / kDayUs); }

    SessionClock() = default;
    SessionClock(int year, int month, int day, int64_t timeOfDayUs);

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    int64_t timeOfDayUs() const { return tod_; }
    int secondOfDay() const { return int(tod_ / 1000000); }
    int64_t daysSinceEpoch() const { return daysFromCivil(year_, month_, day_); }

    // Moves the time of day forward; it never passes midnight, a session is one day.
    void advanceUs(int64_t us);
    void setTimeOfDayUs(int64_t us);
    // A weekday: a day the exchange trades at all.
    bool tradingDay() const { return weekday_; }
    // 09:30-16:00 Eastern on a weekday.
    bool marketOpen() const
    {
        return weekday_ && tod_ >= int64_t(halv::kExchangeOpenSecond) * 1000000 &&
               tod_ < int64_t(halv::kExchangeCloseSecond) * 1000000;
    }

    static int64_t daysFromCivil(int y, int m, int d);
    static void civilFromDays(int64_t days, int& y, int& m, int& d);
    static int weekday(int64_t days); // 0 = Sunday

    // Text forms used on the wire.
    static void appendTime(std::string& out, int64_t tod, bool micros);  // HH:MM:SS[.ffffff]
    void appendDateMDY(std::string& out) const;                          // MM/DD/YYYY
    void appendDateCompact(std::string& out) const;                      // YYYYMMDD
    static void appendDateCompact(std::string& out, int64_t days);       // of that day
    static void appendTwo(std::string& out, int v);
    // The same forms written at p, returning the end: for formatters that
    // fill a buffer of their own (room for 15 and 17 characters).
    static char* writeTime(char* p, int64_t tod, bool micros);
    char* writeDateMDY(char* p) const;

private:
    int year_ = 2024, month_ = 1, day_ = 5;
    int64_t tod_ = int64_t(halv::kExchangeOpenSecond) * 1000000;
    bool weekday_ = true; // a trading day: the default date is a Friday
};

} // namespace nyro
