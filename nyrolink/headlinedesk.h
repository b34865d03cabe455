#pragma once

#include "nyrolink/feedrandom.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/universe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nyro {

struct Headline {
    int64_t storyId = 0;
    int64_t day = 0; // days since 1970
    int64_t timeUs = 0;
    std::vector<std::string> symbols;
    std::string text;
};

// The feed's headlines: made on the interval's marks about what is
// watched, from a random stream of their own so they never move a price,
// or published by a client; each keeps its date. Story ids grow with the
// time a headline is stamped at (kIdsPerSecond to a second), so an id
// names one story for good: a restart goes on at a time no earlier run
// served. Kept for the session's date and the one before, across a
// restart as the feed noted them (keep).
class HeadlineDesk {
public:
    HeadlineDesk(uint64_t seed, const Universe& universe, const SessionClock& clock);

    const std::vector<Headline>& headlines() const { return headlines_; }
    void setInterval(int seconds) { interval_ = seconds; }
    // The first headline comes this many seconds from now rather than on
    // the interval's next mark, which may be a minute off.
    void scheduleFirst(int seconds) { firstSecond_ = clock_.secondOfDay() + seconds; }
    // The seconds of the day in (after, upTo] at which a headline is due:
    // every mark of the interval the clock passed, however far one step
    // moved it, and the first headline's. At most kMostAtOnce, the latest:
    // a clock that jumped far (a stall, a machine that slept) does not
    // flood its clients with the marks it passed over.
    std::vector<int> dueIn(int after, int upTo) const;
    static constexpr int kMostAtOnce = 100;
    // The headlines due in (after, upTo], each drawn about the watched
    // equities (the first instruments when none) and stamped at its mark
    // (never before the newest published), not yet published.
    std::vector<Headline> makeDue(const std::vector<int>& watched, int after, int upTo);
    // A headline about the symbols stamped as the next one now, not yet published.
    Headline next(std::vector<std::string> symbols, std::string text) const;
    // Keeps it as the newest, letting go of those older than the day before.
    const Headline& publish(Headline h);
    // Headlines an earlier run published, as a restart reads them back: those
    // of the session's date and the one before are kept under their ids,
    // and the next ids come after theirs.
    void keep(std::vector<Headline> kept);
    // The headline of a story id; null when none is kept.
    const Headline* story(int64_t id) const;
    // Story count of a symbol over today's headlines.
    int storyCount(const std::string& symbol) const;

    static constexpr int64_t kIdsPerSecond = 1000000;

private:
    Headline make(const std::vector<int>& pool, int second);

    const Universe& universe_;
    const SessionClock& clock_;
    std::vector<Headline> headlines_;
    FeedRandom rng_;
    int interval_ = 60;
    int firstSecond_ = -1;
    int64_t lastId_ = 0;
};

} // namespace nyro
