#include "nyrolink/exchangeclock.h"

#include "feedwire/exchangehours.h"
#include "feedwire/exchangetime.h"

namespace nyro {

ExchangeClock::Eastern ExchangeClock::easternFromUtc(int64_t utcMs)
{
    // One Eastern conversion for the feed and its clients.
    const halv::ExchangeTime::Eastern e = halv::ExchangeTime::EasternFromUtc(utcMs);
    return {e.year, e.month, e.day, e.timeOfDayUs, e.daylight};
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
