#include "nyrolink/exchangeclock.h"

#include "feedwire/exchangehours.h"

namespace nyro {

namespace {

constexpr int64_t kDayMs = 86400LL * 1000;
constexpr int64_t kHourMs = 3600LL * 1000;

// Days since 1970 of the n-th (from 1) Sunday of the month.
int64_t nthSunday(int year, int month, int n)
{
    const int64_t first = SessionClock::daysFromCivil(year, month, 1);
    return first + (7 - SessionClock::weekday(first)) % 7 + 7 * (n - 1);
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

ExchangeClock::Eastern ExchangeClock::easternFromUtc(int64_t utcMs)
{
    // The year as standard time sees it; the switches fall well inside it.
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(floorDiv(utcMs - 5 * kHourMs, kDayMs), y, m, d);
    const int64_t startUtc = nthSunday(y, 3, 2) * kDayMs + 7 * kHourMs; // 02:00 EST
    const int64_t endUtc = nthSunday(y, 11, 1) * kDayMs + 6 * kHourMs;  // 02:00 EDT
    Eastern out;
    out.daylight = utcMs >= startUtc && utcMs < endUtc;
    const int64_t local = utcMs - (out.daylight ? 4 : 5) * kHourMs;
    const int64_t days = floorDiv(local, kDayMs);
    SessionClock::civilFromDays(days, out.year, out.month, out.day);
    out.timeOfDayUs = (local - days * kDayMs) * 1000;
    return out;
}

bool ExchangeClock::inRegularHours(const Eastern& at)
{
    // The session's own open test knows weekends.
    return SessionClock(at.year, at.month, at.day, at.timeOfDayUs).marketOpen();
}

SessionClock ExchangeClock::liveSession(int64_t utcMs, Hours hours, bool* demo)
{
    const Eastern now = easternFromUtc(utcMs);
    const bool useDemo = hours == Hours::Demo || (hours == Hours::Auto && !inRegularHours(now));
    if (demo)
        *demo = useDemo;
    const auto weekend = [](int64_t day) { return SessionClock::weekday(day) == 0 || SessionClock::weekday(day) == 6; };
    int64_t day = SessionClock::daysFromCivil(now.year, now.month, now.day);
    const bool opened = !weekend(day) && now.timeOfDayUs >= int64_t(halv::kExchangeOpenSecond) * 1000000;
    if (!useDemo && opened)
        return SessionClock(now.year, now.month, now.day, now.timeOfDayUs);
    // The demo runs the latest weekday; the real hours serve, before an
    // open, the session that ran last, as it ended.
    if (!useDemo)
        --day;
    while (weekend(day))
        --day;
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(day, y, m, d);
    return SessionClock(y, m, d, useDemo ? kDemoOpenUs : kEndOfDayUs);
}

bool ExchangeClock::parseHours(const QString& text, Hours* hours)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("auto"))
        *hours = Hours::Auto;
    else if (t == QLatin1String("real"))
        *hours = Hours::Real;
    else if (t == QLatin1String("demo"))
        *hours = Hours::Demo;
    else
        return false;
    return true;
}

const char* ExchangeClock::hoursName(Hours hours)
{
    switch (hours) {
    case Hours::Real: return "real";
    case Hours::Demo: return "demo";
    case Hours::Auto: break;
    }
    return "auto";
}

} // namespace nyro
