// What a link does about its peer's silence, on a clock of the test's own:
// it asks after each silence, never more often; it shows an unanswered
// question only once a question has gone out and nothing came after it; the
// first bytes make it live again; no pace of the peer changes any of it; and
// a look that comes late asks once.
#include "feedwire/feedsilence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>
#include <vector>

using namespace halv;
using namespace std::chrono_literals;

namespace {

const FeedSilence::Clock::time_point kOpened{}; // the link came up

// What the owner does at each look, from kOpened to `until` in 100 ms ticks,
// bytes arriving at `arrivals` (from the link's start).
struct Steps {
    std::vector<std::chrono::milliseconds> asked;      // when each question went out
    std::vector<std::chrono::milliseconds> unanswered; // when the stale state was told
    std::vector<std::chrono::milliseconds> live;       // when bytes ended it
};

// answerAfter: the peer answers each question so long after it (negative:
// never).
Steps Drive(FeedSilence& silence, std::vector<std::chrono::milliseconds> arrivals, std::chrono::milliseconds until,
          bool canAsk = true, std::chrono::milliseconds answerAfter = -1ms)
{
    Steps run;
    silence.Start(kOpened);
    std::multiset<std::chrono::milliseconds> pending(arrivals.begin(), arrivals.end());
    for (auto t = 0ms; t <= until; t += 100ms) {
        const auto now = kOpened + t;
        while (!pending.empty() && *pending.begin() <= t) {
            if (silence.Received(kOpened + *pending.begin()))
                run.live.push_back(t);
            pending.erase(pending.begin());
        }
        EXPECT_GT(silence.NextLook(), now - 1ms) << "a look was missed at " << t.count();
        const bool on = silence.LookAt(now, FeedSilence::Owner{
            [&] {
                if (!canAsk)
                    return FeedSilence::Sent::NothingToAsk;
                run.asked.push_back(t);
                if (answerAfter >= 0ms)
                    pending.insert(t + answerAfter);
                return FeedSilence::Sent::Yes;
            },
            [&](int, bool) {
                run.unanswered.push_back(t);
                return true;
            },
        });
        EXPECT_TRUE(on);
    }
    return run;
}

std::vector<std::chrono::milliseconds> Every(std::chrono::milliseconds first, std::chrono::milliseconds gap,
                                             std::chrono::milliseconds until)
{
    std::vector<std::chrono::milliseconds> at;
    for (auto t = first; t <= until; t += gap)
        at.push_back(t);
    return at;
}

} // namespace

// Peers of every pace, each answering a question within 200 ms: never shown
// stale, and asked only after a full silence of their own.
TEST(FeedSilence, APeerThatAnswersIsNeverStaleAtAnyPace)
{
    struct Case {
        const char* name;
        std::vector<std::chrono::milliseconds> lines; // besides the answers
    };
    const std::vector<Case> cases = {
        {"every second", Every(1s, 1s, 300s)},
        {"every 30 s", Every(0s, 30s, 300s)},
        {"every 120 s", Every(0s, 120s, 300s)},
        {"1 s then every 30 s", [] {
             auto at = Every(1s, 30s, 300s);
             at.insert(at.begin(), 0s);
             return at;
         }()},
        {"never", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSilence silence;
        const Steps run = Drive(silence, c.lines, 300s, true, 200ms);
        EXPECT_TRUE(run.unanswered.empty());
        EXPECT_TRUE(run.live.empty());
        // No question before a full silence since the last bytes (a line or
        // the last answer).
        std::vector<std::chrono::milliseconds> heard = c.lines;
        for (auto t : run.asked)
            heard.push_back(t + 200ms);
        std::sort(heard.begin(), heard.end());
        for (auto t : run.asked) {
            const auto after = std::lower_bound(heard.begin(), heard.end(), t);
            const auto last = after == heard.begin() ? 0ms : *(after - 1);
            EXPECT_GE(t - last, std::chrono::milliseconds(kQuietAskMs));
        }
        if (c.lines.empty())
            EXPECT_GE(run.asked.size(), 10u); // a peer that says nothing is asked, and answers
    }
}

// A peer that hangs after its last line: asked at 20 s and each 20 s after,
// shown unanswered at 30 s, the seconds told again every 5 s, and live again
// at its first bytes, without a new start.
TEST(FeedSilence, AHangIsAskedShownStaleAndLiveAgainAtTheFirstBytes)
{
    FeedSilence silence;
    const Steps run = Drive(silence, {0s, 5s, 70s}, 95s);
    ASSERT_GE(run.asked.size(), 4u);
    EXPECT_EQ(run.asked[0], 25s);
    EXPECT_EQ(run.asked[1], 45s);
    EXPECT_EQ(run.asked[2], 65s);
    EXPECT_EQ(run.asked[3], 90s); // 20 s after the line at 70 s
    ASSERT_FALSE(run.unanswered.empty());
    EXPECT_EQ(run.unanswered.front(), 35s); // 30 s after the last line
    EXPECT_LE(run.unanswered.front() - 5s, std::chrono::milliseconds(45000));
    EXPECT_EQ(run.unanswered, (std::vector<std::chrono::milliseconds>{35s, 40s, 45s, 50s, 55s, 60s, 65s}));
    EXPECT_EQ(run.live, std::vector<std::chrono::milliseconds>{70s});
    EXPECT_FALSE(silence.IsUnanswered());
}

// An owner with nothing to ask (a level-2 link that met no maker) shows no
// silence as unanswered; once it asks, the wait counts from its question.
TEST(FeedSilence, NothingAskedIsNothingUnanswered)
{
    FeedSilence silence;
    Steps run = Drive(silence, {}, 200s, false);
    EXPECT_TRUE(run.asked.empty());
    EXPECT_TRUE(run.unanswered.empty());

    silence.Start(kOpened);
    EXPECT_EQ(silence.Look(kOpened + 20s), FeedSilence::Step::Ask); // skipped
    EXPECT_EQ(silence.Look(kOpened + 40s), FeedSilence::Step::Ask);
    silence.Asked(kOpened + 40s);
    EXPECT_EQ(silence.Look(kOpened + 40s), FeedSilence::Step::Wait);
    EXPECT_EQ(silence.NextLook(), kOpened + 50s); // 10 s after its question
    EXPECT_EQ(silence.Look(kOpened + 50s), FeedSilence::Step::Unanswered);
    EXPECT_EQ(silence.SecondsSilent(kOpened + 50s), 50);
    EXPECT_TRUE(silence.Received(kOpened + 56s));
    EXPECT_FALSE(silence.Received(kOpened + 57s));
}

// Times of zero switch questions off; a clock that steps back counts no
// silence.
TEST(FeedSilence, ZeroTimesAskNothingAndTimeNeverRunsBack)
{
    FeedSilence off(FeedSilence::Times{0ms, 0ms, 0ms});
    off.Start(kOpened);
    EXPECT_EQ(off.Look(kOpened + 24h), FeedSilence::Step::Wait);
    EXPECT_EQ(off.NextLook(), FeedSilence::Clock::time_point::max());

    FeedSilence silence;
    silence.Start(kOpened + 10s);
    silence.Received(kOpened + 5s); // an old stamp moves nothing back
    EXPECT_EQ(silence.SecondsSilent(kOpened), 0);
    EXPECT_EQ(silence.NextLook(), kOpened + 30s);
}

// A look that comes late (the process stopped, then continued) asks once for
// all the silence it missed, and gives that question its own time to be
// answered before the link shows stale; the next question comes a full
// silence later.
TEST(FeedSilence, ALateLookAsksOnce)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds asked; // the last question before the stop; 0: none
        std::chrono::milliseconds late;  // the look after the stop
    };
    const std::vector<Case> cases = {
        {"100 s, nothing asked before", 0ms, 100s},
        {"100 s, a question out before", 20s, 100s},
        {"an hour", 20s, 1h},
        {"just past one silence", 0ms, 20001ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSilence silence;
        silence.Start(kOpened);
        int asked = 0;
        FeedSilence::Clock::time_point now{};
        std::vector<std::pair<FeedSilence::Clock::time_point, bool>> told; // when, and first
        const FeedSilence::Owner owner{
            [&] {
                ++asked;
                return FeedSilence::Sent::Yes;
            },
            [&](int seconds, bool first) {
                EXPECT_GE(seconds, 1);
                told.emplace_back(now, first);
                return true;
            },
        };
        if (c.asked > 0ms) {
            now = kOpened + c.asked;
            ASSERT_TRUE(silence.LookAt(now, owner));
            ASSERT_EQ(asked, 1);
            asked = 0;
        }
        const auto late = kOpened + c.late;
        now = late;
        ASSERT_TRUE(silence.LookAt(late, owner));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(silence.Questions(), c.asked > 0ms ? 2 : 1);
        // A question out before the stop went unanswered all that while.
        EXPECT_EQ(told.size(), c.asked > 0ms ? 1u : 0u);
        told.clear();
        // A look again at once, and at every millisecond of the next
        // silence, asks nothing more.
        asked = 0;
        ASSERT_TRUE(silence.LookAt(late, owner));
        EXPECT_EQ(asked, 0);
        EXPECT_GT(silence.NextLook(), late);
        const auto next = late + std::chrono::milliseconds(kQuietAskMs);
        for (now = silence.NextLook(); now < next && asked == 0; now = silence.NextLook())
            ASSERT_TRUE(silence.LookAt(now, owner));
        EXPECT_EQ(asked, 0);
        if (c.asked == 0ms) {
            // Stale only once its own question has had its time.
            ASSERT_FALSE(told.empty());
            EXPECT_TRUE(told.front().second);
            EXPECT_EQ(told.front().first, late + std::chrono::milliseconds(kUnansweredMs - kQuietAskMs));
        }
        silence.Received(next - 1ms);
        EXPECT_FALSE(silence.IsUnanswered());
    }
}

// The one look: an owner with nothing to ask shows nothing stale; a send
// that ends the link ends the look, and a tell that does likewise.
TEST(FeedSilence, TheLookStopsWhereTheOwnerEndsTheLink)
{
    FeedSilence silence;
    silence.Start(kOpened);
    int tells = 0;
    auto owner = [&](FeedSilence::Sent sent, bool goOn) {
        return FeedSilence::Owner{[sent] { return sent; }, [&tells, goOn](int, bool) {
                                      ++tells;
                                      return goOn;
                                  }};
    };
    EXPECT_TRUE(silence.LookAt(kOpened + 1h, owner(FeedSilence::Sent::NothingToAsk, true)));
    EXPECT_EQ(silence.Questions(), 0);
    EXPECT_EQ(tells, 0);
    EXPECT_FALSE(silence.LookAt(kOpened + 2h, owner(FeedSilence::Sent::LinkEnded, true)));
    EXPECT_EQ(silence.Questions(), 0);
    EXPECT_TRUE(silence.LookAt(kOpened + 3h, owner(FeedSilence::Sent::Yes, true)));
    EXPECT_EQ(silence.Questions(), 1);
    EXPECT_FALSE(silence.LookAt(kOpened + 4h, owner(FeedSilence::Sent::Yes, false)));
    EXPECT_EQ(tells, 1);
    EXPECT_TRUE(silence.IsUnanswered());
}
