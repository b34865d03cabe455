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

int64_t ExchangeClock::utcFromEastern(int64_t day, int64_t timeOfDayUs)
{
    constexpr int64_t kHourMs = 3600LL * 1000;
    const int64_t wallMs = day * 86400LL * 1000 + timeOfDayUs / 1000;
    // Eastern is UTC-5 in winter, UTC-4 in summer: the offset that reads back.
    for (const int64_t hours : {4, 5}) {
        const int64_t utc = wallMs + hours * kHourMs;
        const Eastern e = easternFromUtc(utc);
        if (easternUs(e) / 1000 == wallMs)
            return utc;
    }
    return wallMs + 5 * kHourMs;
}

int64_t ExchangeClock::easternUs(const Eastern& at)
{
    return SessionClock::daysFromCivil(at.year, at.month, at.day) * 86400LL * 1000000 + at.timeOfDayUs;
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
    if (run)
        run->continuedFromUs = -1;
    // Where the day's earlier runs began to stream: a demo at its open, a
    // day of real hours where it was first served.
    const auto servedFrom = [run] {
        if (run->fromUs >= 0)
            return run->fromUs;
        return run->real ? std::max(int64_t(halv::kExchangeOpenSecond) * 1000000, easternFromUtc(run->startUtcMs).timeOfDayUs)
                         : kDemoOpenUs;
    };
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
    const bool opened = !weekend(today) && now.timeOfDayUs >= int64_t(halv::kExchangeOpenSecond) * 1000000;
    // A midnight the feed served before the open (or into a weekend, which
    // a demo on auto does not run) is a day it went on with, as it ran; so
    // is a day served in its hours when the clock went back before its open.
    const bool servedToday = run && run->valid && run->real && run->sessionDay == today && !opened &&
                                (hours == Hours::Real || weekend(today) ||
                                 run->reachedUs >= int64_t(halv::kExchangeOpenSecond) * 1000000);
    if (run && run->valid && run->real && hours != Hours::Demo && (run->sessionDay > today || servedToday)) {
        // The machine's clock went back past a midnight the feed had
        // served, or it served one: the later day goes on from where it stood.
        if (demo)
            *demo = false;
        const int64_t at = run->sessionDay > today ? run->reachedUs : std::max(now.timeOfDayUs, run->reachedUs);
        run->continuedFromUs = std::min(servedFrom(), at);
        run->fromUs = run->continuedFromUs;
        run->startUtcMs = utcMs;
        run->reachedUs = at;
        int y = 0, m = 0, d = 0;
        SessionClock::civilFromDays(run->sessionDay, y, m, d);
        return SessionClock(y, m, d, at);
    }
    if (demo)
        *demo = useDemo;
    if (!useDemo) {
        // The exchange's day at the moment's time: before its open, or on a
        // weekend, closed, each instrument quoting its last close until its
        // first trade of the day, as a feed that ran past midnight serves it.
        int64_t at = now.timeOfDayUs;
        if (run && hours != Hours::Demo) {
            // The day served before, in real hours or by a demo still
            // running behind the exchange's time, goes on.
            const bool sameDay = run->valid && run->sessionDay == today &&
                                 (run->real || (runUs >= 0 && runUs <= at));
            if (sameDay) {
                if (run->real)
                    at = std::max(at, run->reachedUs);
                run->continuedFromUs = std::min(servedFrom(), at);
            }
            run->fromUs = sameDay ? run->continuedFromUs : at;
            run->valid = true;
            run->real = true;
            run->sessionDay = today;
            run->startUtcMs = utcMs;
            run->reachedUs = at;
        }
        return SessionClock(now.year, now.month, now.day, at);
    }
    // The demo runs the latest weekday, going on with its run.
    const int64_t at = runUs >= 0 ? runUs : kDemoOpenUs;
    if (run) {
        if (runUs >= 0)
            run->continuedFromUs = std::min(servedFrom(), at);
        run->fromUs = runUs >= 0 ? run->continuedFromUs : at;
        run->valid = true;
        run->real = false;
        run->sessionDay = demoDay;
        run->startUtcMs = utcMs - (at - kDemoOpenUs) / 1000;
        run->reachedUs = at;
    }
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(demoDay, y, m, d);
    return SessionClock(y, m, d, at);
}

bool ExchangeClock::DemoRun::parse(const QString& text, DemoRun* run)
{
    *run = DemoRun();
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    const auto whole = [](const QString& text, auto* v) {
        const std::string s = text.toStdString();
        const auto r = std::from_chars(s.data(), s.data() + s.size(), *v);
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    qsizetype k = 3;
    const bool real = k < parts.size() && parts[k] == QLatin1String("real");
    if (real)
        ++k;
    // Each told at most once, in this order.
    int64_t fromUs = -1;
    uint64_t seed = 0;
    bool seedKnown = false;
    const auto told = [&](const char* key, QString* value) {
        const QLatin1String prefix(key);
        if (k >= parts.size() || !parts[k].startsWith(prefix))
            return false;
        *value = parts[k++].mid(prefix.size());
        return true;
    };
    QString value;
    if (told("from=", &value) && (!whole(value, &fromUs) || fromUs < 0 || fromUs > kEndOfDayUs))
        return false;
    if ((seedKnown = told("seed=", &value)) && !whole(value, &seed))
        return false;
    std::vector<std::pair<int64_t, int>> paces;
    if (told("pace=", &value)) {
        const QStringList texts = value.split(QLatin1Char(';'));
        if (size_t(texts.size()) > kMaxPaces)
            return false;
        for (const QString& pace : texts) {
            const QStringList two = pace.split(QLatin1Char(':'));
            int64_t us = 0;
            int cadence = 0;
            if (two.size() != 2 || !whole(two[0], &us) || !whole(two[1], &cadence) || us < 0 || us > kEndOfDayUs ||
                cadence < -kMaxPaceMs || (!paces.empty() && us <= paces.back().first))
                return false;
            paces.emplace_back(us, cadence);
        }
    }
    int cuts = 0;
    int64_t cutUs = -1;
    if (told("cut=", &value)) {
        const QStringList two = value.split(QLatin1Char(':'));
        if (two.size() != 2 || !whole(two[0], &cuts) || !whole(two[1], &cutUs) || cuts < 1 || cutUs < 0 ||
            cutUs > kEndOfDayUs)
            return false;
    }
    int64_t markUtcMs = -1, markAtUs = -1;
    if (told("mark=", &value)) {
        const QStringList two = value.split(QLatin1Char(':'));
        if (two.size() != 2 || !whole(two[0], &markUtcMs) || !whole(two[1], &markAtUs) || markUtcMs < 0 ||
            markAtUs < 0 || markAtUs > kEndOfDayUs)
            return false;
    }
    if (k != parts.size())
        return false;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    int64_t startMs = 0, reachedUs = 0;
    constexpr int64_t kLatestMs = 4102444800000LL; // 2100-01-01: keeps the differences taken with it whole
    run->real = real;
    run->fromUs = fromUs;
    if (!date.isValid() || !whole(parts[1], &startMs) || !whole(parts[2], &reachedUs) ||
        reachedUs < run->earliestReachedUs() || reachedUs > kEndOfDayUs || startMs < 0 || startMs > kLatestMs ||
        markUtcMs > kLatestMs) {
        *run = DemoRun();
        return false;
    }
    run->sessionDay = SessionClock::daysFromCivil(date.year(), date.month(), date.day());
    run->startUtcMs = startMs;
    run->reachedUs = reachedUs;
    run->seed = seed;
    run->seedKnown = seedKnown;
    run->paces = std::move(paces);
    run->cuts = cuts;
    run->cutUs = cutUs;
    run->markUtcMs = markUtcMs;
    run->markAtUs = markAtUs;
    run->valid = true;
    return true;
}

void ExchangeClock::DemoRun::settle(int64_t utcMs)
{
    if (!valid || markUtcMs < 0 || utcMs < markUtcMs)
        return; // no mark, or the wall clock went back: the mark stands
    const int64_t since = std::min<int64_t>(utcMs - markUtcMs, kEndOfDayUs / 1000) * 1000;
    reachedUs = std::clamp(markAtUs + since, earliestReachedUs(), reachedUs);
}

bool ExchangeClock::DemoRun::notePace(int64_t us, int cadence, int64_t neededFromUs)
{
    if (!paces.empty() && paces.back().second == cadence)
        return false;
    if (!paces.empty() && paces.back().first >= us)
        paces.pop_back(); // a pace noted for a time that came again: the clock was held
    paces.emplace_back(us, cadence);
    if (paces.size() > kMaxPaces) {
        // No grid lies on the oldest when none streamed before the next.
        if (neededFromUs < 0 || paces[1].first <= neededFromUs) {
            paces.erase(paces.begin());
            return true;
        }
        // The two oldest become one: the grids up to the next change move.
        paces[1].first = paces[0].first;
        if (StreamGrid::stepOfPace(paces[0].second) < StreamGrid::stepOfPace(paces[1].second))
            paces[1].second = paces[0].second;
        paces.erase(paces.begin());
        ++cuts;
        cutUs = std::max(cutUs, paces[1].first);
    }
    return true;
}

int64_t ExchangeClock::DemoRun::earliestReachedUs() const
{
    // A day of real hours served from its midnight was served before its open.
    const int64_t open = int64_t(halv::kExchangeOpenSecond) * 1000000;
    return real ? (fromUs >= 0 ? std::min(fromUs, open) : open) : kDemoOpenUs;
}

QString ExchangeClock::DemoRun::text() const
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(sessionDay, y, m, d);
    QString s = QStringLiteral("%1-%2-%3,%4,%5")
                    .arg(y, 4, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(d, 2, 10, QLatin1Char('0'))
                    .arg(startUtcMs)
                    .arg(reachedUs);
    if (real)
        s += QStringLiteral(",real");
    if (fromUs >= 0)
        s += QStringLiteral(",from=%1").arg(fromUs);
    if (seedKnown)
        s += QStringLiteral(",seed=%1").arg(seed);
    for (size_t i = 0; i < paces.size(); ++i)
        s += QStringLiteral("%1%2:%3").arg(i ? QStringLiteral(";") : QStringLiteral(",pace=")).arg(paces[i].first).arg(paces[i].second);
    if (cuts > 0)
        s += QStringLiteral(",cut=%1:%2").arg(cuts).arg(cutUs);
    if (markUtcMs >= 0)
        s += QStringLiteral(",mark=%1:%2").arg(markUtcMs).arg(markAtUs);
    return s;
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
