#pragma once

#include "feedwire/exchangehours.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/streamgrid.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace nyro {

// The simulated exchange keeps US Eastern Time, whatever the machine's
// zone, and this decides which session a live start runs.
//
//   Real  the exchange's own hours: the day's session at the Eastern time of
//         the moment (after the close with its extended trades until 20:00).
//         Outside 09:30-16:00 on a weekday the market is closed; before a
//         day's first trade an instrument quotes the day before's close,
//         dated by that print, as a feed that ran past midnight does.
//   Demo  a session that moves: the latest weekday (today's Eastern date, or
//         the Friday before a weekend) from kDemoOpenUs on, in real time.
//   Auto  Real while the exchange is open, Demo otherwise: what a newcomer
//         starting the suite at any hour should see.
class ExchangeClock {
public:
    enum class Hours { Auto, Real, Demo };

    struct Eastern {
        int year = 1970, month = 1, day = 1;
        int64_t timeOfDayUs = 0;
        bool daylight = false; // EDT rather than EST
    };

    static constexpr int64_t kDemoOpenUs = 36000LL * 1000000; // 10:00
    static constexpr int64_t kEndOfDayUs = 86400LL * 1000000 - 1;
    // A demo run goes on until its session's trading ends (20:00).
    static constexpr int64_t kDemoEndUs = int64_t(halv::kExtendedCloseSecond) * 1000000;

    // The demo session a feed ran, so that a feed started again on the same
    // day goes on with it where the wall clock stands, rather than opening
    // it again at 10:00: the session stood at kDemoOpenUs at the wall
    // instant startUtcMs, and has served times up to reachedUs.
    struct DemoRun {
        int64_t sessionDay = 0; // days since 1970 of the session's date
        int64_t startUtcMs = 0;
        int64_t reachedUs = 0;
        bool valid = false;
        // The exchange's own hours served that day: Auto keeps the day's
        // closed market after its close rather than opening a demo at 10:00.
        bool real = false;
        // The session's time when the day's first run began to stream (-1:
        // not told), and the seed its market was made with.
        int64_t fromUs = -1;
        uint64_t seed = 0;
        bool seedKnown = false;
        // The updates a second the day's runs gave each instrument they
        // streamed, from a session time on (0: as fast as the clients
        // read; -n: one every n milliseconds), oldest first; at most kMaxPaces.
        std::vector<std::pair<int64_t, int>> paces;
        static constexpr size_t kMaxPaces = 1024;
        static constexpr int kMaxPaceMs = StreamGrid::kMaxPaceMs;
        // Notes the pace from us on when it changed, and says so. Past
        // kMaxPaces the oldest goes when no instrument's grid needs it (none
        // streamed before neededFromUs; -1: none streamed); else the two
        // oldest become one, at the faster of them, and what streamed
        // before the second of them is cut (cuts, cutUs).
        bool notePace(int64_t us, int cadence, int64_t neededFromUs = -1);
        // How often the paces were cut, and the latest time a cut reached:
        // instruments that streamed before it are made afresh by a restart,
        // under tick ids past any served (see MarketEngine::makeAfreshBefore).
        int cuts = 0;
        int64_t cutUs = -1;
        // No pace noted, none cut: another day's, or another market's.
        void clearPaces()
        {
            paces.clear();
            cuts = 0;
            cutUs = -1;
        }
        // Not stored: set by liveSession when a start goes on with an
        // earlier run of its session, to where that run began to stream.
        int64_t continuedFromUs = -1;

        // Where the run's clock stood (markAtUs) at the wall instant
        // markUtcMs when it last noted reachedUs, which stands a little
        // ahead; -1: not told. A run ended before it reached its mark
        // served no further than its clock went on from there.
        int64_t markUtcMs = -1, markAtUs = -1;
        // At a start at utcMs: reachedUs no further than the run can have
        // served, when the wall clock has not gone back since its mark.
        void settle(int64_t utcMs);

        // The earliest time a run can have reached: a day of real hours may
        // have been served from its open on, or from where it was first
        // served when that was before the open (from its midnight).
        int64_t earliestReachedUs() const;

        // "YYYY-MM-DD,<start ms UTC>,<reached us>[,real][,from=<us>][,seed=<n>][,pace=<us>:<n>;...]
        // [,cut=<cuts>:<us>][,mark=<ms UTC>:<us>]";
        // false (and invalid) on other text.
        static bool parse(const QString& text, DemoRun* run);
        QString text() const;
    };

    // Milliseconds since 1970 UTC in Eastern Time, by the US rules in force
    // since 2007 (daylight time from the second Sunday of March, 02:00, to
    // the first Sunday of November, 02:00).
    static Eastern easternFromUtc(int64_t utcMs);
    // The UTC milliseconds at which Eastern Time reads timeOfDayUs on the
    // day (days since 1970); a time the spring change skips reads as
    // standard time, one the autumn change repeats as its first.
    static int64_t utcFromEastern(int64_t day, int64_t timeOfDayUs);
    // Eastern Time in microseconds since 1970-01-01 00:00 Eastern: day and
    // time of day in one number, for runs that cross midnight.
    static int64_t easternUs(const Eastern& at);
    // A weekday between 09:30 and 16:00.
    static bool inRegularHours(const Eastern& at);
    // The session a live start at utcMs runs; demo tells which one it is.
    // With run, a demo goes on with the run of its session's date (one
    // still before its end; a start on a later date, or after the run's
    // end, begins one), and run becomes the run served. Auto keeps a run
    // of today that stands later than the exchange's own time, so no
    // session goes back when the exchange opens, and a day served in its
    // real hours stays that day's closed market after the close. A day
    // served in real hours does not go back either when the machine's
    // clock was set back, across midnight too: it goes on from the latest
    // time it served. A day reached at midnight (before its open, or a
    // weekend) goes on before the open too, rather than the day before.
    static SessionClock liveSession(int64_t utcMs, Hours hours, bool* demo, DemoRun* run = nullptr);

    // "auto", "real" or "demo", any case.
    static bool parseHours(const QString& text, Hours* hours);
    static const char* hoursName(Hours hours);
};

} // namespace nyro
