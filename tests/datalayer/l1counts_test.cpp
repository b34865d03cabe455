// Counts and integer fields from a feed that sends only what a level-1 link
// carries, over real TCP: a stand-in peer answers the key and sends quote
// lines of sizes, volumes and tick ids at and past the 32-bit limits. The
// data layer's record, which the watch list and the depth window's level-1
// table show, holds each as sent up to 2^63-1; 2^63 and past it are refused
// alone, and an integer field takes a decimal's integer part.
#include "datalayer/l1datastore.h"
#include "l1testlines.h"
#include "support/floodpeer.h"
#include "support/testenv.h"

#include <QTest>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace halv;

namespace {

struct CountCase {
    const char* text;
    bool shown; // else refused: the member keeps its value of a new record, 0
    uint64_t value;
};

const CountCase kCases[] = {
    {"2147483647", true, 2147483647u},         {"2147483648", true, 2147483648u},
    {"4294967296", true, 4294967296u},         {"2000000000000000000", true, 2000000000000000000u},
    {"9223372036854775807", true, 9223372036854775807u}, {"-0", true, 0},
    {"300.75", true, 300},                     {"9223372036854775808", false, 0},
    {"100000000000000000000", false, 0},       {"-5", false, 0},
};

// Line i is for symbol Si: every count set to case i's text, and a bid and a
// Net Asset Value beside them.
std::string Line(long i)
{
    const char* v = kCases[i].text;
    return l1test::UpdateLine('Q', "S" + std::to_string(i),
                              {{"Total Volume", v}, {"Bid Size", v}, {"Ask Size", v}, {"TickID", v},
                               {"Last Size", v}, {"Number of Trades Today", v}, {"Bid", "10.5"},
                               {"Net Asset Value", std::to_string(i) + ".25"}})
           + "\n";
}

} // namespace

TEST(L1CountsOverTheWire, ShownUpTo2To63Less1AndRefusedAlonePastIt)
{
    constexpr long kLines = long(std::size(kCases));
    halvtest::FloodPeer peer(
        halvtest::FloodPeer::Options{.greeting = "S,KEYOK\n", .count = kLines, .perSecond = 0, .line = Line});
    const quint16 none = halvtest::freePort();
    halvtest::writeFeedPorts(peer.port(), none, none, none);
    CL1DataStore store;
    store.SetPaintPoster([](Hwnd, MsgId, WParam, LParam) {});
    ASSERT_EQ(store.Connect(), store.StatusToken());
    // Lines are read in order: the last symbol's record means all are in.
    sQuoteRec q;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.GetQuote("S" + std::to_string(kLines - 1), q); }, halvtest::kWaitLimitMs));
    for (long i = 0; i < kLines; ++i) {
        const CountCase& c = kCases[i];
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(store.GetQuote("S" + std::to_string(i), q));
        for (const sQuoteCount* count :
             {&q.totalVolume, &q.bidSize, &q.askSize, &q.tickId, &q.lastSize, &q.numberOfTradesToday})
            EXPECT_EQ(count->value, c.value);
        // The rest of the line stands.
        EXPECT_EQ(q.bid.value, 10.5);
        EXPECT_EQ(q.netAssetValue.value, int(i));
    }
}
