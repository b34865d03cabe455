// A reader that takes its input in turns is never entered twice: its queued
// turn, run by an event loop inside one of its own handlers, is refused, and
// made up once the outer read ends.
#include "platform/straightreadturn.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace halv;

TEST(StraightReadTurn, AQueuedTurnRunByAHandlersEventLoopIsRefusedThenMadeUp)
{
    int reads = 0, refused = 0, depth = 0, deepest = 0;
    std::function<void()> read;
    StraightReadTurn turn([&] { read(); });
    read = [&] {
        const StraightReadTurn::Wake wake = turn.Enter();
        if (!wake) {
            ++refused;
            return;
        }
        deepest = std::max(deepest, ++depth);
        if (++reads == 1) {
            // Input left behind: the turn is spent and goes on from a queued
            // call, which a handler's event loop (a modal box) runs at once.
            ASSERT_TRUE(QTest::qWaitFor([&] { return turn.Spent(); }, halvtest::kWaitLimitMs));
            QCoreApplication::processEvents();
            EXPECT_EQ(refused, 1);
        }
        --depth;
    };
    read();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(refused, 1);
}

TEST(StraightReadTurn, AWakeMayOutliveItsReader)
{
    // A handler deletes the reader in the middle of its read.
    auto turn = std::make_unique<StraightReadTurn>([] {});
    {
        const StraightReadTurn::Wake outer = turn->Enter();
        ASSERT_TRUE(outer);
        EXPECT_FALSE(turn->Enter());
        turn.reset();
    }
    SUCCEED();
}
