// The send backlog's bound and stall clock, on a clock of the test's own.
#include "feedwire/sendbacklog.h"

#include <gtest/gtest.h>

using halv::SendBacklog;
using namespace std::chrono_literals;

TEST(SendBacklog, OneSendLargerThanTheBoundGoesOnlyAlone)
{
    const SendBacklog backlog(100, 1s);
    EXPECT_TRUE(backlog.Admits(0, 1000));
    EXPECT_TRUE(backlog.Admits(40, 60));
    EXPECT_FALSE(backlog.Admits(40, 61));
    EXPECT_FALSE(backlog.Admits(1, 1000));
}

TEST(SendBacklog, StallsOnlyWhileNothingIsTaken)
{
    const SendBacklog::Clock::time_point t0{};
    SendBacklog backlog(100, 1000ms);
    EXPECT_EQ(backlog.MsUntilStall(t0), -1);

    backlog.Track(50, 50, t0); // the first bytes wait
    EXPECT_EQ(backlog.MsUntilStall(t0 + 400ms), 600);
    // More sent and some taken: 50 + 30 would wait, 70 do.
    backlog.Track(70, 30, t0 + 900ms);
    EXPECT_FALSE(backlog.Stalled(t0 + 1500ms));
    // More sent and none taken: the clock goes on.
    backlog.Track(100, 30, t0 + 1200ms);
    EXPECT_FALSE(backlog.Stalled(t0 + 1899ms));
    EXPECT_TRUE(backlog.Stalled(t0 + 1900ms));
    EXPECT_EQ(backlog.MsUntilStall(t0 + 2500ms), 0);

    // All taken: nothing waits, whatever the time.
    backlog.Track(0, 0, t0 + 3000ms);
    EXPECT_FALSE(backlog.Stalled(t0 + 10s));
    EXPECT_EQ(backlog.MsUntilStall(t0 + 10s), -1);
}

TEST(SendBacklog, KeepsWhatPassesTheBoundOut)
{
    SendBacklog backlog(10, 1s);
    EXPECT_TRUE(backlog.Add("0123456789abc")); // alone
    EXPECT_FALSE(backlog.Add("d"));
    EXPECT_EQ(backlog.Kept(), 13u);
    backlog.Clear();
    EXPECT_TRUE(backlog.Add("01234"));
    EXPECT_TRUE(backlog.Add("56789"));
    EXPECT_FALSE(backlog.Add("a"));
    EXPECT_EQ(backlog.Kept(), 10u);
}
