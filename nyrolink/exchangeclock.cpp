#include "nyrolink/exchangeclock.h"

#include "feedwire/exchangehours.h"
#include "feedwire/exchangetime.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <string>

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

SessionClock ExchangeClock::liveSession(int64_t utcMs, Hours hours, bool* demo, DemoRun* run)
{
    const Eastern now = easternFromUtc(utcMs);
    bool useDemo = hours == Hours::Demo || (hours == Hours::Auto && !inRegularHours(now));
    const auto weekend = [](int64_t day) { return SessionClock::weekday(day) == 0 || SessionClock::weekday(day) == 6; };
    const int64_t today = SessionClock::daysFromCivil(now.year, now.month, now.day);
    int64_t demoDay = today;
    while (weekend(demoDay))
        --demoDay;
    // Where the run of the demo's date stands now, or -1 when there is
    // none to go on with. A clock set back since is no reason to go back:
    // the run goes on from the latest time it served.
    int64_t runUs = -1;
    if (hours == Hours::Auto && useDemo && run && run->valid && run->real && run->sessionDay == today &&
        now.timeOfDayUs >= int64_t(halv::kExchangeOpenSecond) * 1000000)
        useDemo = false; // after a real day's close: that day, closed
    if (run && run->valid && !run->real && run->sessionDay == demoDay) {
        const int64_t sinceStartUs = (utcMs - run->startUtcMs) * 1000;
        runUs = std::max(kDemoOpenUs + std::max<int64_t>(0, sinceStartUs), run->reachedUs);
        if (runUs >= kDemoEndUs)
            runUs = -1;
    }
    if (hours == Hours::Auto && !useDemo && demoDay == today && runUs > now.timeOfDayUs)
        useDemo = true;
    if (demo)
        *demo = useDemo;
    const bool opened = !weekend(today) && now.timeOfDayUs >= int64_t(halv::kExchangeOpenSecond) * 1000000;
    if (!useDemo && opened) {
        if (run && hours != Hours::Demo) {
            run->valid = true;
            run->real = true;
            run->sessionDay = today;
            run->startUtcMs = utcMs;
            run->reachedUs = std::max(now.timeOfDayUs, kDemoOpenUs);
        }
        return SessionClock(now.year, now.month, now.day, now.timeOfDayUs);
    }
    int y = 0, m = 0, d = 0;
    if (useDemo) {
        // The demo runs the latest weekday, going on with its run.
        const int64_t at = runUs >= 0 ? runUs : kDemoOpenUs;
        if (run) {
            run->valid = true;
            run->real = false;
            run->sessionDay = demoDay;
            run->startUtcMs = utcMs - (at - kDemoOpenUs) / 1000;
            run->reachedUs = at;
        }
        SessionClock::civilFromDays(demoDay, y, m, d);
        return SessionClock(y, m, d, at);
    }
    // The real hours serve, before an open, the session that ran last, as it ended.
    int64_t day = today - 1;
    while (weekend(day))
        --day;
    SessionClock::civilFromDays(day, y, m, d);
    return SessionClock(y, m, d, kEndOfDayUs);
}

bool ExchangeClock::DemoRun::parse(const QString& text, DemoRun* run)
{
    *run = DemoRun();
    const QStringList parts = text.split(QLatin1Char(','));
    if ((parts.size() != 3 && parts.size() != 4) || (parts.size() == 4 && parts[3] != QLatin1String("real")))
        return false;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const std::string start = parts[1].toStdString(), reached = parts[2].toStdString();
    int64_t startMs = 0, reachedUs = 0;
    const auto whole = [](const std::string& s, int64_t* v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), *v);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    constexpr int64_t kLatestMs = 4102444800000LL; // 2100-01-01: keeps the differences taken with it whole
    if (!date.isValid() || !whole(start, &startMs) || !whole(reached, &reachedUs) || reachedUs < kDemoOpenUs ||
        reachedUs > kEndOfDayUs || startMs < 0 || startMs > kLatestMs)
        return false;
    run->sessionDay = SessionClock::daysFromCivil(date.year(), date.month(), date.day());
    run->startUtcMs = startMs;
    run->reachedUs = reachedUs;
    run->real = parts.size() == 4;
    run->valid = true;
    return true;
}

QString ExchangeClock::DemoRun::text() const
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(sessionDay, y, m, d);
    return QStringLiteral("%1-%2-%3,%4,%5")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(startUtcMs)
        .arg(reachedUs) +
        (real ? QStringLiteral(",real") : QString());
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
