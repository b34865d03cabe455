// The queue of grid points streamTo makes: who is due by now, in time then
// watch order, and where each one's grid stands when it leaves.
#include "nyrolink/duequeue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using nyro::DueQueue;

namespace {

// Every point due by now as (instrument, time), each queued again `step` later.
std::vector<std::pair<int, int64_t>> drain(DueQueue& q, int64_t now, int64_t step)
{
    std::vector<std::pair<int, int64_t>> out;
    for (DueQueue::Point p; q.popDue(now, p);) {
        out.emplace_back(p.index, p.at);
        q.queue(p.index, p.at + step);
    }
    return out;
}

// Watches and looks at them, queued at their first points.
void start(DueQueue& q, const std::vector<std::pair<int, int64_t>>& first)
{
    for (const auto& [index, at] : first)
        q.watch(index);
    for (const int index : q.takeLook()) {
        ASSERT_TRUE(q.waitsForLook(index));
        for (const auto& [i, at] : first)
            if (i == index)
                q.queue(index, at);
    }
}

} // namespace

// Points come in time order across instruments, and at one time in the
// order the instruments were watched, whatever order they were queued in;
// a point after now waits for a later tick.
TEST(DueQueue, PointsComeInTimeThenWatchOrder)
{
    DueQueue q(8);
    ASSERT_TRUE(q.takeStale(0)); // a new queue is looked at afresh once
    EXPECT_FALSE(q.takeStale(0));
    start(q, {{5, 30}, {2, 10}, {7, 10}});
    const std::vector<std::pair<int, int64_t>> first = drain(q, 40, 25);
    const std::vector<std::pair<int, int64_t>> want = {{2, 10}, {7, 10}, {5, 30}, {2, 35}, {7, 35}};
    EXPECT_EQ(first, want);
    q.streamedTo(40);
    const std::vector<std::pair<int, int64_t>> next = drain(q, 60, 25);
    const std::vector<std::pair<int, int64_t>> wantNext = {{5, 55}, {2, 60}, {7, 60}};
    EXPECT_EQ(next, wantNext);
}

// Where a leaving one stands: at the tick's end for one queued since an
// earlier tick (every point up to it made), unknown to the queue for one
// taken or queued this tick (it stands at its last point made).
TEST(DueQueue, ALeavingOneStandsWhereItsTickLeftIt)
{
    DueQueue q(4);
    q.takeStale(0);
    start(q, {{1, 100}, {2, 5}});
    EXPECT_EQ(q.rest(1), DueQueue::kNotQueued) << "queued this tick";
    q.streamedTo(50);
    EXPECT_EQ(q.rest(2), 50);
    EXPECT_EQ(q.rest(2), DueQueue::kNotQueued) << "already off the queue";
    DueQueue::Point p;
    EXPECT_FALSE(q.popDue(1000, p)) << "a rested one's point still came";

    // Taken off in a tick: its point comes with where it stood.
    q.watch(3);
    ASSERT_EQ(q.takeLook(), std::vector<int>{3});
    q.queue(3, 70);
    q.streamedTo(60);
    ASSERT_TRUE(q.popDue(80, p));
    EXPECT_EQ(p.index, 3);
    EXPECT_EQ(p.at, 70);
    EXPECT_EQ(p.stood, 60);
    EXPECT_EQ(q.rest(3), DueQueue::kNotQueued);
}

// One taken and neither queued again nor sent to be looked at is looked at
// on the next tick, not lost; one watched again meanwhile comes once.
TEST(DueQueue, NoOneTakenIsLost)
{
    DueQueue q(4);
    q.takeStale(0);
    start(q, {{0, 10}, {1, 10}});
    DueQueue::Point p;
    ASSERT_TRUE(q.popDue(10, p));
    ASSERT_TRUE(q.popDue(10, p));
    q.streamedTo(10);
    const std::vector<int> look = q.takeLook();
    EXPECT_EQ(look.size(), 2u);
    for (const int index : look)
        EXPECT_TRUE(q.waitsForLook(index));

    // Unwatched and watched again while queued: its old point is stale.
    q.queue(0, 20);
    q.queue(1, 20);
    q.streamedTo(15);
    q.rest(0);
    q.watch(0);
    ASSERT_EQ(q.takeLook(), std::vector<int>{0});
    q.queue(0, 20);
    int zeros = 0;
    while (q.popDue(30, p))
        zeros += p.index == 0;
    EXPECT_EQ(zeros, 1);
}

// A queue that mostly holds entries of instruments no longer watched is
// looked at afresh; looking at all puts every watched one in line once.
TEST(DueQueue, StaleEntriesAreLetGo)
{
    DueQueue q(200);
    q.takeStale(0);
    for (int i = 0; i < 150; ++i)
        q.watch(i);
    for (const int index : q.takeLook())
        q.queue(index, 10 + index);
    q.streamedTo(5);
    for (int i = 0; i < 150; ++i)
        q.rest(i);
    EXPECT_TRUE(q.takeStale(1));
    q.lookAtAll({7});
    EXPECT_EQ(q.takeLook(), std::vector<int>{7});
    DueQueue::Point p;
    EXPECT_FALSE(q.popDue(1000, p));
}
