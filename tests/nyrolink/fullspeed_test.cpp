// The level-1 port at --rate 0: it makes updates while a watcher can take
// them, and starts again once one can.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/level1server.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/tickhistory.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace nyro;

TEST(FullSpeedFeed, StreamsToALateWatcherAndResumesWhenAStalledReaderReadsAgain)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::InProcess, {"--rate", "0", "--news-interval", "0"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    MarketEngine& engine = feed.service().engine();
    const int ibm = engine.universe().find("IBM");
    auto lastTrade = [&] { return engine.tradesUpToNow(ibm).size() ? engine.tradesUpToNow(ibm).back().tickId : 0; };
    FeedClient client;
    ASSERT_TRUE(client.connectTo(feed.level1));

    // Nobody watches yet: the feed has nothing to make. The first watch starts it.
    client.send("S,SET CLIENT NAME,fast\n");
    ASSERT_GE(client.waitForLine("S,KEYOK"), 0);
    client.send("wIBM\n");
    ASSERT_GE(client.waitForPrefix("Q,IBM,"), 0);

    // A reader that stops: the feed stops once the client's backlog is full.
    client.socket.setReadBufferSize(1024);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.service().level1().wantsUpdates(); }, halvtest::kWaitLimitMs));
    const int64_t stalledAt = lastTrade();

    // Reading again, it makes the client more (far more than one batch of
    // updates; trades come as the day's volume has them, whatever the rate).
    client.socket.setReadBufferSize(0);
    size_t updates = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        updates += size_t(client.socket.readAll().count("\nQ,IBM,"));
        return updates > 10000 && lastTrade() > stalledAt;
    }, halvtest::kWaitLimitMs)) << updates << " updates, " << lastTrade() - stalledAt << " trades";
}
