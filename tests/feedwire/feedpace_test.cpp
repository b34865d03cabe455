// The limit a feed link's silence is held to, by the pace of its time lines,
// on a clock of the test's own: paces from a busy feed's to an idle one's,
// one that told the time once, and a pace that changes.
#include "feedwire/feedpace.h"
#include "feedwire/suiteconstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace halv;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kFloor(kReceiveIdleMs);
const FeedPace::Clock::time_point kOpened{}; // the link came up

// Feeds time lines at the given times (from the link's start) and says
// whether the link would have been dropped before any of them: the silence
// before each line (since `from`, the last bytes, for the first) measured
// against the limit the earlier lines set.
bool KeptThrough(FeedPace& pace, const std::vector<std::chrono::milliseconds>& at,
                 std::chrono::milliseconds from = 0ms)
{
    auto last = kOpened + from;
    for (const auto t : at) {
        const auto limit = pace.Limit(kFloor);
        if (limit.count() > 0 && kOpened + t - last >= limit)
            return false;
        pace.TimeLine(kOpened + t);
        last = kOpened + t;
    }
    return true;
}

std::vector<std::chrono::milliseconds> Every(std::chrono::milliseconds gap, std::chrono::milliseconds until)
{
    std::vector<std::chrono::milliseconds> at;
    for (auto t = gap; t <= until; t += gap)
        at.push_back(t);
    return at;
}

} // namespace

// Each pace, kept for 90 s (or three of its lines, when slower), and then
// the silence after its last line that drops it: about the floor for a
// busy feed, three gaps for a slow one.
TEST(FeedPace, EachPaceIsKeptAndAHangIsLostAtItsOwnLimit)
{
    struct Case {
        std::chrono::milliseconds gap;
        std::chrono::milliseconds lostAfter;
    };
    for (const Case& c : {Case{1s, kFloor}, Case{15s, 45s}, Case{25s, 75s}, Case{30s, 90s}, Case{120s, 360s}}) {
        SCOPED_TRACE(c.gap.count());
        FeedPace pace;
        EXPECT_TRUE(KeptThrough(pace, Every(c.gap, std::max<std::chrono::milliseconds>(90s, 3 * c.gap))));
        EXPECT_TRUE(pace.Held());
        EXPECT_EQ(pace.LongestGap(), c.gap);
        EXPECT_EQ(pace.Limit(kFloor), c.lostAfter);
    }
}

// A feed that told the time once, or never, is held to nothing, however
// long it is silent; neither is a link whose floor is zero (off).
TEST(FeedPace, OneTimeLineOrNoneOrAZeroFloorHoldsNothing)
{
    FeedPace pace;
    EXPECT_FALSE(pace.Told());
    EXPECT_EQ(pace.Limit(kFloor), 0ms);
    EXPECT_FALSE(pace.TimeLine(kOpened + 30s));
    EXPECT_TRUE(pace.Told());
    EXPECT_FALSE(pace.Held());
    EXPECT_EQ(pace.Limit(kFloor), 0ms);
    EXPECT_TRUE(KeptThrough(pace, {24h}, 30s));
    EXPECT_TRUE(pace.Held());
    EXPECT_EQ(pace.Limit(0ms), 0ms);
    EXPECT_EQ(pace.Limit(-5ms), 0ms);
    pace.Reset();
    EXPECT_FALSE(pace.Told());
    EXPECT_EQ(pace.Limit(kFloor), 0ms);
}

// The second time line holds the link; a longer gap raises the limit, a
// shorter one never lowers it: a feed that slows down for the night is kept,
// and one that speeds up keeps the room it has shown it needs. Time lines of
// one moment (a backlog read at once) count as no gap.
TEST(FeedPace, TheLimitFollowsTheLongestGapAndNeverShrinks)
{
    FeedPace pace;
    EXPECT_FALSE(pace.TimeLine(kOpened + 1s));
    EXPECT_TRUE(pace.TimeLine(kOpened + 2s)); // held from here
    EXPECT_EQ(pace.Limit(kFloor), kFloor);
    EXPECT_FALSE(pace.TimeLine(kOpened + 2s));
    EXPECT_FALSE(pace.TimeLine(kOpened + 3s));
    EXPECT_TRUE(pace.TimeLine(kOpened + 33s)); // a quiet market: 30 s
    EXPECT_EQ(pace.Limit(kFloor), 90s);
    EXPECT_FALSE(pace.TimeLine(kOpened + 34s));
    EXPECT_EQ(pace.Limit(kFloor), 90s);
    EXPECT_EQ(pace.Limit(200s), 200s); // the floor still bounds it below
    // A gap just under the limit raises it, and the next of that pace is kept.
    EXPECT_TRUE(KeptThrough(pace, {34s + 89s, 34s + 89s + 89s}, 34s));
    EXPECT_EQ(pace.Limit(kFloor), 267s);
}
