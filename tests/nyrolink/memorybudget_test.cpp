// One memory budget for the session's trades and the clients' queues.
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/sendqueue.h"

#include <gtest/gtest.h>

#include <string>

using namespace nyro;

namespace {

// Checks that one SendBudget counts both the trades a market holds and the bytes waiting in a
// client's queue. The first test drives a budget and a queue by hand; the second lets a
// MarketEngine charge its history as it steps, then follows the --memory-mb option through
// FeedOptions into a FeedService's cap.
SessionClock manualStart() { return SessionClock(2024, 1, 5, 34200LL * 1000000); }

} // namespace

TEST(MemoryBudget, TradesAndQueuesShareOneTotalAndTheQueuesGiveWay)
{
    auto budget = std::make_shared<SendBudget>(1024 * 1024);
    SendQueue slow(8 << 20);
    slow.setBudget(budget);
    slow.push("S,KEYOK\n", false);
    // 600 lines of 1000 bytes plus the 8-byte system line make 600,008 bytes, under both the
    // 1,048,576 total and the queue's own 8 MiB, so nothing may drop yet.
    for (int i = 0; i < 600; ++i)
        slow.push(std::string(999, 'q') + "\n", true);
    EXPECT_EQ(slow.droppedLines(), 0u);

    // The trades grow into the total: the queue drops its oldest updates,
    // keeps the system line, and the trades keep all they hold.
    budget->keep(700 * 1024);
    EXPECT_GT(slow.droppedLines(), 0u);
    EXPECT_LE(budget->total(), size_t(1024 * 1024));
    EXPECT_EQ(budget->kept(), size_t(700 * 1024));
    EXPECT_EQ(budget->total(), budget->kept() + slow.queuedBytes());
    // The system line alone is 8 bytes, newline included.
    EXPECT_GE(slow.queuedBytes(), size_t(8));

    budget->unkeep(700 * 1024);
    EXPECT_EQ(budget->total(), slow.queuedBytes());
}

TEST(MemoryBudget, TheMarketCountsItsTradesIntoTheServicesBudget)
{
    MarketEngine e(3, manualStart());
    auto budget = std::make_shared<SendBudget>(64 << 20);
    const int ibm = e.universe().find("IBM");
    e.watch(ibm);
    // These steps run before the budget is attached, so there may be history to charge on
    // attaching.
    for (int i = 0; i < 200; ++i)
        e.step();
    e.setMemoryBudget(budget); // what it held already counts too
    EXPECT_EQ(budget->kept(), e.historyAllocatedBytes());
    for (int i = 0; i < 3000; ++i)
        e.step();
    // Without this, the equality below could pass as zero against zero.
    EXPECT_GT(e.historyAllocatedBytes(), 0u);
    EXPECT_EQ(budget->kept(), e.historyAllocatedBytes());
    e.setHistoryBytes(TickHistory::kBlock * sizeof(TickRecord)); // trimmed trades give their share back
    EXPECT_EQ(budget->kept(), e.historyAllocatedBytes());

    struct Case {
        QStringList args;
        bool ok;
        int mb;
    };
    const Case cases[] = {
        {{}, true, MarketEngine::kDefaultMemoryMb},
        {{"--memory-mb", "96"}, true, 96},
        {{"--memory-mb=1"}, true, 1},
        {{"--memory-mb", "0"}, false, 0},
        {{"--memory-mb", "many"}, false, 0},
        {{"--memory-mb"}, false, 0},
    };
    for (const Case& c : cases) {
        FeedOptions o;
        QString error;
        EXPECT_EQ(o.parse(c.args, &error), c.ok) << c.args.join(' ').toStdString();
        if (c.ok)
            EXPECT_EQ(o.memoryMb, c.mb);
        else
            EXPECT_TRUE(error.contains("--memory-mb")) << error.toStdString();
    }
    FeedOptions o;
    ASSERT_TRUE(o.parse({"--memory-mb", "5", "--manual-clock"}, nullptr));
    FeedService service(o);
    // 5 shifted by 20 is 5,242,880 bytes: the option counts in units of 1024 * 1024.
    EXPECT_EQ(service.memoryBudget()->cap(), size_t(5) << 20);
    EXPECT_EQ(service.memoryBudget()->kept(), service.engine().historyAllocatedBytes());
}
