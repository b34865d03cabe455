// The live pace: at once after a quiet spell, else once later; a flush runs
// only what waits.
#include "platform/livepace.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace halv;

TEST(LivePace, RunsAtOnceThenOnceLaterAndAFlushRunsOnlyWhatWaits)
{
    int runs = 0;
    LivePace pace(60 * 1000, [&] { ++runs; });
    pace.Request();
    EXPECT_EQ(runs, 1); // nothing ran before: at once
    pace.Request();
    pace.Request();
    EXPECT_EQ(runs, 1); // within the interval: waits, once
    pace.Flush();
    EXPECT_EQ(runs, 2);
    pace.Flush();
    EXPECT_EQ(runs, 2); // nothing waits
}

TEST(LivePace, AWaitingRequestRunsWhenItsTimeComes)
{
    int runs = 0;
    LivePace pace(20, [&] { ++runs; });
    pace.Request();
    pace.Request();
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, halvtest::kWaitLimitMs));
    pace.Flush(); // nothing more waits
    EXPECT_EQ(runs, 2);
}
