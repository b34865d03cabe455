// The data layer's two links against feeds that follow the rules and tell
// the time on schedules of their own, under the real question times, for 5
// minutes side by side: greeting then :00 and :30 of the clock, 1 s then
// every 30 s, gaps drawn from 10-40 s, and no time at all (answering the
// questions only). Every link is kept and nothing is shown stale. Beside
// them: one that tells the time but answers no question (kept, never
// closed), one that hangs 60 s and goes on, and nyrolink stopped 60 s
// (SIGSTOP) and continued: each is shown unanswered within 45 s of its last
// line, its link open, and live again within 2 s of going on.
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"
#include "feedwire/suiteconstants.h"
#include "support/pacedfeed.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace halv;
using namespace std::chrono_literals;
using halvtest::PacedFeed;

namespace {

constexpr qint64 kRunMs = 300000;
constexpr qint64 kHangFromMs = 60000;
constexpr qint64 kHangUntilMs = 120000;
const Hwnd kWindow{0x1001};

// Gaps drawn from 10-40 s, the same in every run.
std::function<std::chrono::milliseconds(long)> Drawn(unsigned seed)
{
    auto gaps = std::make_shared<std::vector<std::chrono::milliseconds>>();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> ms(10000, 40000);
    for (int i = 0; i < 64; ++i)
        gaps->push_back(std::chrono::milliseconds(ms(random)));
    return [gaps](long n) { return (*gaps)[size_t(n - 1) % gaps->size()]; };
}

// What one link's state did, on the test's clock.
struct Watch {
    std::vector<std::pair<qint64, FeedLinkState::State>> changes;
    qint64 FirstAt(FeedLinkState::State state, qint64 from = 0) const
    {
        for (const auto& [at, s] : changes)
            if (s == state && at >= from)
                return at;
        return -1;
    }
    bool Saw(FeedLinkState::State state) const { return FirstAt(state) >= 0; }
};

struct Pair {
    const char* name = "";
    std::unique_ptr<PacedFeed> level1, level2; // none: nyrolink
    CL1DataStore store;
    CL2DataStore depth;
    Watch watch[2];
};

} // namespace

TEST(DataLayerFeedSchedule, QuietFeedsAreKeptAHangIsShownAndLiveAgain)
{
    QElapsedTimer clock;
    const auto follow = [&](FeedLinkState& state, Watch& watch) {
        QObject::connect(&state, &FeedLinkState::changed, &state,
                         [&clock, &watch](FeedLinkState::State s) { watch.changes.emplace_back(clock.elapsed(), s); });
    };

    // nyrolink first: its ports are the registry's while its links are made.
    halvtest::TestFeed nyrolink(halvtest::TestFeed::Where::Process,
                                QStringList{"--manual-clock", "--news-interval", "0"});
    ASSERT_TRUE(nyrolink.start()) << nyrolink.why().toStdString();
    auto stoppedPair = std::make_unique<Pair>();
    Pair& stopped = *stoppedPair;
    stopped.name = "nyrolink stopped";
    stopped.store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
    ASSERT_EQ(stopped.store.Connect(), stopped.store.StatusToken());
    ASSERT_NE(stopped.depth.Connect(), 0);
    ASSERT_TRUE(stopped.store.Watch("IBM", kWindow));
    ASSERT_TRUE(stopped.depth.Watch("IBM", kWindow, false));

    const auto options = [](PacedFeed::Kind kind, auto set) {
        PacedFeed::Options o;
        o.kind = kind;
        set(o);
        return o;
    };
    struct Schedule {
        const char* name;
        std::function<void(PacedFeed::Options&)> set;
    };
    const std::vector<Schedule> schedules = {
        {"on the clock", [](PacedFeed::Options& o) { o.onTheClock = true; }},
        {"1 s then 30 s", [](PacedFeed::Options& o) { o.gap = [](long n) { return n == 1 ? 1000ms : 30000ms; }; }},
        {"gaps drawn from 10-40 s", [](PacedFeed::Options& o) { o.gap = Drawn(32); }},
        {"no time at all", [](PacedFeed::Options&) {}},
        {"time, no answers", [](PacedFeed::Options& o) {
             o.gap = Drawn(7);
             o.answers = false;
         }},
        {"hangs 60 s", [](PacedFeed::Options& o) { o.gap = [](long) { return 30000ms; }; }},
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    const quint16 none = halvtest::freePort();
    for (const Schedule& s : schedules) {
        auto pair = std::make_unique<Pair>();
        pair->name = s.name;
        pair->level1 = std::make_unique<PacedFeed>(options(PacedFeed::Kind::Level1, s.set));
        pair->level2 = std::make_unique<PacedFeed>(options(PacedFeed::Kind::Level2, s.set));
        halvtest::writeFeedPorts(pair->level1->port(), pair->level2->port(), none, none);
        pair->store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
        ASSERT_EQ(pair->store.Connect(), pair->store.StatusToken()) << s.name;
        ASSERT_NE(pair->depth.Connect(), 0) << s.name;
        pairs.push_back(std::move(pair));
    }
    Pair& hung = *pairs.back();
    const size_t kept = schedules.size() - 2; // the first four
    Pair& noAnswers = *pairs[kept];
    pairs.push_back(std::move(stoppedPair));

    clock.start();
    for (auto& pair : pairs) {
        follow(pair->store.LinkState(), pair->watch[0]);
        follow(pair->depth.LinkState(), pair->watch[1]);
    }
    const qint64 pid = nyrolink.process().processId();
    bool hanging = false, goneOn = false;
    qint64 hungLastLine[2] = {-1, -1}, stoppedAt = -1, goneOnAt = -1; // each link's own last line
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 now = clock.elapsed();
            if (!hanging && now >= kHangFromMs) {
                hanging = true;
                hung.level1->hang(true);
                hung.level2->hang(true);
                const auto at = PacedFeed::Clock::now();
                for (int i = 0; i < 2; ++i)
                    hungLastLine[i] = now - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                at - (i ? hung.level2 : hung.level1)->lastSent())
                                                .count();
                ::kill(pid_t(pid), SIGSTOP);
                stoppedAt = now;
            }
            if (hanging && !goneOn && now >= kHangUntilMs) {
                goneOn = true;
                goneOnAt = now;
                ::kill(pid_t(pid), SIGCONT);
                hung.level1->hang(false);
                hung.level2->hang(false);
            }
            return now >= kRunMs;
        },
        int(kRunMs) + 60000));
    if (hanging && !goneOn)
        ::kill(pid_t(pid), SIGCONT);

    // Every link of every feed is up, each made once and never ended.
    for (auto& pair : pairs) {
        SCOPED_TRACE(pair->name);
        EXPECT_TRUE(pair->store.Socket().IsKeyAccepted());
        EXPECT_TRUE(pair->depth.GetSocket().IsConnected());
        for (const Watch& w : pair->watch) {
            EXPECT_FALSE(w.Saw(FeedLinkState::State::Lost));
            EXPECT_FALSE(w.Saw(FeedLinkState::State::Absent));
        }
        // The one that answers nothing may be in a long gap as the run ends.
        if (pair.get() != &noAnswers) {
            EXPECT_EQ(pair->store.LinkState().state(), FeedLinkState::State::Live);
            EXPECT_EQ(pair->depth.LinkState().state(), FeedLinkState::State::Live);
        }
        if (pair->level1) {
            EXPECT_EQ(pair->level1->connections(), 1);
            EXPECT_EQ(pair->level2->connections(), 1);
            EXPECT_EQ(pair->level1->ended() + pair->level2->ended(), 0);
        }
    }
    // The four quiet schedules: never stale, and asked when quiet.
    for (size_t i = 0; i < kept; ++i) {
        SCOPED_TRACE(pairs[i]->name);
        for (const Watch& w : pairs[i]->watch)
            EXPECT_TRUE(w.changes.empty());
        EXPECT_GT(pairs[i]->store.Socket().QuestionsSent(), 0);
        EXPECT_GT(pairs[i]->depth.GetSocket().QuestionsSent(), 0);
    }
    // Time lines, no answers: kept. Stale only where a gap passed the
    // question's wait, live at the next time line.
    for (int i = 0; i < 2; ++i)
        std::fprintf(stderr, "time, no answers, %s: %zu changes, questions %ld\n", i ? "level 2" : "level 1",
                     noAnswers.watch[i].changes.size(),
                     i ? noAnswers.depth.GetSocket().QuestionsSent() : noAnswers.store.Socket().QuestionsSent());
    EXPECT_GT(noAnswers.level1->questions(), 0);
    EXPECT_GT(noAnswers.level2->questions(), 0);

    // The hung stand-in and the stopped nyrolink: unanswered within 45 s of
    // the last line, live within 2 s of going on.
    for (Pair* pair : {&hung, &stopped}) {
        SCOPED_TRACE(pair->name);
        for (int i = 0; i < 2; ++i) {
            const Watch& w = pair->watch[i];
            const qint64 last = pair == &hung ? hungLastLine[i] : stoppedAt;
            const qint64 stale = w.FirstAt(FeedLinkState::State::Unanswered, last);
            ASSERT_GE(stale, 0);
            EXPECT_LE(stale - last, 45000);
            EXPECT_LT(stale, goneOnAt);
            const qint64 live = w.FirstAt(FeedLinkState::State::Live, goneOnAt);
            ASSERT_GE(live, 0);
            EXPECT_LE(live - goneOnAt, 2000);
        }
    }
}
