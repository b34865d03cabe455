/*
 * Holds a market day's date and a time of day kept within that day, and turns both into wire text.
 * The constructor works out the weekday flag once from the date; after that only the time moves,
 * and each change passes through one clamp.
 */
#include "nyrolink/sessionclock.h"

#include "nyrolink/numbertext.h"

#include <charconv>

namespace nyro {

SessionClock::SessionClock(int year, int month, int day, int64_t timeOfDayUs)
    : year_(year), month_(month), day_(day), tod_(0)
{
    setTimeOfDayUs(timeOfDayUs);
    const int w = weekday(daysSinceEpoch());
    // 0 is Sunday and 6 Saturday. Holidays are not looked at, so one on a weekday still counts as
    // a trading day.
    weekday_ = w != 0 && w != 6;
}

void SessionClock::advanceUs(int64_t us)
{
    // Zero and negative steps are ignored, so only setTimeOfDayUs can turn the clock back.
    if (us > 0)
        setTimeOfDayUs(tod_ + us);
}

void SessionClock::setTimeOfDayUs(int64_t us)
{
    constexpr int64_t kLast = 86400LL * 1000000 - 1;
    tod_ = us < 0 ? 0 : (us > kLast ? kLast : us);
}

// Howard Hinnant's civil calendar algorithms.
int64_t SessionClock::daysFromCivil(int y, int m, int d)
{
    // Years start in March here, which puts the leap day last: 2024-01-05 falls in year 2023, era
    // 5, yoe 23, doy 310, doe 8710, giving day 19727.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void SessionClock::civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February, which belong to the
    // next civil year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

int SessionClock::weekday(int64_t days)
{
    // Day 0 was a Thursday, hence 4; adding 7 lifts the negative remainders before 1970: day -1
    // gives 3, Wednesday.
    return int(((days % 7) + 7 + 4) % 7);
}

void SessionClock::appendTwo(std::string& out, int v)
{
    char two[2];
    NumberText::writeTwo(two, unsigned(v));
    out.append(two, 2);
}

char* SessionClock::writeTime(char* p, int64_t tod, bool micros)
{
    const auto secs = unsigned(tod / 1000000);
    p = NumberText::writeTwo(p, secs / 3600);
    *p++ = ':';
    p = NumberText::writeTwo(p, secs / 60 % 60);
    *p++ = ':';
    p = NumberText::writeTwo(p, secs % 60);
    if (micros) {
        const auto us = unsigned(tod % 1000000);
        *p++ = '.';
        p = NumberText::writeTwo(p, us / 10000);
        p = NumberText::writeTwo(p, us / 100 % 100);
        p = NumberText::writeTwo(p, us % 100);
    }
    return p;
}

void SessionClock::appendTime(std::string& out, int64_t tod, bool micros)
{
    char buf[16];
    out.append(buf, size_t(writeTime(buf, tod, micros) - buf));
}

char* SessionClock::writeDateMDY(char* p) const
{
    p = NumberText::writeTwo(p, unsigned(month_));
    *p++ = '/';
    p = NumberText::writeTwo(p, unsigned(day_));
    *p++ = '/';
    // The year is not padded; 11 characters fit any int with its sign.
    return std::to_chars(p, p + 11, year_).ptr;
}

void SessionClock::appendDateMDY(std::string& out) const
{
    char buf[20];
    out.append(buf, size_t(writeDateMDY(buf) - buf));
}

void SessionClock::appendDateCompact(std::string& out) const
{
    out += std::to_string(year_);
    appendTwo(out, month_);
    appendTwo(out, day_);
}

void SessionClock::appendDateCompact(std::string& out, int64_t days)
{
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    out += std::to_string(y);
    appendTwo(out, m);
    appendTwo(out, d);
}

} // namespace nyro
