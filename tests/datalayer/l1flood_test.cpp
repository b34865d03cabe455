// The level-1 store under a feed that never pauses: the thread that reads it
// must still run its event loop (timers, paints, input) while every line is
// read, in order.
#include "datalayer/l1datastore.h"
#include "l1testlines.h"
#include "support/floodpeer.h"
#include "support/testenv.h"

#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace l1test;

TEST(L1Flood, TheEventLoopRunsWhileEveryLineIsReadInOrder)
{
    constexpr long kLines = 400000;
    // The flood starts with the key's acceptance, once the store has sent its
    // greeting and its key answer.
    halvtest::FloodPeer peer({.greeting = "S,KEY,NYRO\n",
                              .afterLines = 4,
                              .count = kLines,
                              .line = [](long i) {
                                  return i == 0 ? std::string("S,KEYOK\n")
                                                : UpdateLine('Q', "IBM", {{"Bid", std::to_string(i)}}) + "\n";
                              }});
    halvtest::writeFeedPorts(peer.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    CL1DataStore store;
    store.SetConnectWait(50, 100);
    RecordingWindow window;
    ASSERT_NE(store.Connect(), 0);
    ASSERT_TRUE(store.Watch("IBM", window.hwnd()));

    // A timer due at every turn of the event loop must keep firing, and
    // paints reach the window, while the flood runs.
    int turnsDuringFlood = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const std::uint64_t read = store.Socket().LineCount();
        turnsDuringFlood += read > 1 && read < std::uint64_t(kLines);
    });
    turns.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.count(PaintMessage()) > 100; }, 30000));
    EXPECT_LT(store.Socket().LineCount(), std::uint64_t(kLines));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.Socket().LineCount() >= std::uint64_t(kLines); }, 60000));
    EXPECT_GE(turnsDuringFlood, 10);
    sQuoteRec quote;
    ASSERT_TRUE(store.GetQuote("IBM", quote));
    EXPECT_EQ(quote.bid.value, double(kLines - 1));
    EXPECT_EQ(store.Socket().BadLineCount(), 0u);
    EXPECT_LE(peer.clientReceiveQueue(), 0);
}
