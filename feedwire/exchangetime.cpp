/*
 * Turns UTC milliseconds into Eastern wall-clock time and keeps one process-wide offset between
 * the feed's clock and the machine's. A valid time line stores that offset; Now() adds it to the
 * current UTC reading, or works out Eastern time by the daylight rules while none is stored. Both
 * paths give a wall clock in milliseconds counted as if it were UTC, which Now() then splits into
 * date and time.
 */
#include "feedwire/exchangetime.h"


#include <atomic>
#include <chrono>

namespace halv {

namespace {

constexpr int64_t kDayMs = 86400LL * 1000;
constexpr int64_t kHourMs = 3600LL * 1000;
// Not 0, because a feed whose clock equals UTC has a real offset of 0.
constexpr int64_t kNoFeedClock = INT64_MIN;

// Rounds down where C++ division rounds toward zero: one millisecond before 1970 is day -1, not
// day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t DaysFromCivil(int year, int month, int day)
{
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / std::chrono::month(unsigned(month)) / std::chrono::day(unsigned(day)))
        .time_since_epoch()
        .count();
}

void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    year = int(ymd.year());
    month = int(unsigned(ymd.month()));
    day = int(unsigned(ymd.day()));
}

// Days since 1970 of the n-th (from 1) Sunday of the month.
int64_t NthSunday(int year, int month, int n)
{
    const int64_t first = DaysFromCivil(year, month, 1);
    // Adding 11, that is 4 + 7, keeps the sum positive for months before 1970, where first % 7 can
    // be negative.
    const int64_t weekday = (first % 7 + 11) % 7; // 1970-01-01 was a Thursday (4)
    // March 2024 starts on day 19783, a Friday (5): (7 - 5) % 7 gives 2, so n = 2 lands on March
    // 10. The outer % 7 keeps a month that starts on a Sunday from skipping a week.
    return first + (7 - weekday) % 7 + 7 * (n - 1);
}

int64_t RealUtcMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::atomic<ExchangeTime::UtcClock> g_clock{&RealUtcMs};
// The feed's wall clock minus the machine's UTC clock, in milliseconds.
std::atomic<int64_t> g_feedOffsetMs{kNoFeedClock};

int Digits(std::string_view text)
{
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return text.empty() ? -1 : n;
}

// Milliseconds of a wall clock, counted as if it were UTC.
int64_t WallMs(const ExchangeTime::Eastern& e)
{
    return DaysFromCivil(e.year, e.month, e.day) * kDayMs + e.timeOfDayUs / 1000;
}

} // namespace

ExchangeTime::Eastern ExchangeTime::EasternFromUtc(int64_t utcMs)
{
    // The year as standard time sees it; the switches fall well inside it.
    int y = 0, m = 0, d = 0;
    CivilFromDays(FloorDiv(utcMs - 5 * kHourMs, kDayMs), y, m, d);
    const int64_t startUtc = NthSunday(y, 3, 2) * kDayMs + 7 * kHourMs; // 02:00 EST
    const int64_t endUtc = NthSunday(y, 11, 1) * kDayMs + 6 * kHourMs;  // 02:00 EDT
    Eastern out;
    // The start belongs to daylight time: at 07:00 UTC that day the clock already reads 03:00.
    out.daylight = utcMs >= startUtc && utcMs < endUtc;
    const int64_t local = utcMs - (out.daylight ? 4 : 5) * kHourMs;
    const int64_t days = FloorDiv(local, kDayMs);
    CivilFromDays(days, out.year, out.month, out.day);
    out.timeOfDayUs = (local - days * kDayMs) * 1000;
    return out;
}

bool ExchangeTime::ReportFeedTime(std::string_view line)
{
    // "T,YYYYMMDD HH:MM:SS", seconds optionally with a fraction.
    if (line.size() < 19 || line.substr(0, 2) != "T," || line[10] != ' ' || line[13] != ':' || line[16] != ':')
        return false;
    const int year = Digits(line.substr(2, 4)), month = Digits(line.substr(6, 2)), day = Digits(line.substr(8, 2));
    const int hour = Digits(line.substr(11, 2)), minute = Digits(line.substr(14, 2)),
              second = Digits(line.substr(17, 2));
    // A part that is not all digits came back as -1: the bounds here catch it in the year and the
    // time, QDate in the month and day.
    if (year < 1900 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || !QDate(year, month, day).isValid())
        return false;
    Eastern feed;
    feed.year = year, feed.month = month, feed.day = day;
    feed.timeOfDayUs = ((hour * 60LL + minute) * 60 + second) * 1000000;
    // A line reading 09:30:00 at 14:30:00 UTC of the same day stores -18,000,000, five hours back.
    g_feedOffsetMs.store(WallMs(feed) - g_clock.load()());
    return true;
}

void ExchangeTime::ForgetFeedTime()
{
    g_feedOffsetMs.store(kNoFeedClock);
}

QDateTime ExchangeTime::Now()
{
    const int64_t utc = g_clock.load()();
    const int64_t offset = g_feedOffsetMs.load();
    const int64_t wall = offset != kNoFeedClock ? utc + offset : WallMs(EasternFromUtc(utc));
    // A wall clock, not an instant: read back as the same digits.
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
    return QDateTime(asUtc.date(), asUtc.time());
}

QDate ExchangeTime::Today()
{
    return Now().date();
}

void ExchangeTime::SetUtcClock(UtcClock clock)
{
    g_clock.store(clock ? clock : &RealUtcMs);
}

} // namespace halv
