/*
 * Checks the trade condition table against a scripted lookup feed: the table sends its request
 * when first asked, reads the lines up to the end message, and answers later calls from memory.
 */
#include "controls/timesales/engine/tradeconditions.h"

#include "support/testenv.h"
#include "support/threadedlookupfeed.h"


#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

// Only the third port leads to the test's feed; the others are free ports.
void PointLookupPortAt(quint16 port)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), port, halvtest::freePort());
}

} // namespace

TEST(TradeConditions, ReadsCodesNamesAndDescriptions)
{
    // Covers a code out of range, a line of commas alone, a code that is no number and reads as 0,
    // and a code without a name.
    ThreadedLookupFeed feed([](const std::string&) {
        return std::string("12,ODD,Odd lot trade\r\n300,BIG,Out of range\r\n,,\r\nx,ZERO,Read as zero\r\n"
                           "26,,,ISO,Intermarket sweep\r\n61\r\n!ENDMSG!\r\n");
    });
    PointLookupPortAt(feed.port());
    CTradeConditions table;
    EXPECT_EQ(table.GetName(12), "ODD");
    EXPECT_EQ(table.GetDescription(12), "Odd lot trade");
    EXPECT_EQ(table.GetName(0), "ZERO");
    EXPECT_EQ(table.GetName(26), "ISO"); // runs of commas are one separator
    EXPECT_EQ(table.GetName(61), "");
    EXPECT_EQ(table.GetName(0x3D), "");
    EXPECT_EQ(table.GetName(300), "");
    EXPECT_EQ(feed.requests(), std::vector<std::string>{"STC"});
    // An unknown code must not start a second request.
    table.GetName(99);
    EXPECT_EQ(feed.requests().size(), 1u); // loaded once, never again
}

TEST(TradeConditions, ASyntaxErrorLoadsAnEmptyTable)
{
    ThreadedLookupFeed feed([](const std::string&) { return std::string("E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"); });
    PointLookupPortAt(feed.port());
    CTradeConditions table;
    EXPECT_EQ(table.GetName(1), "");
    // An error reply counts as loaded, with no names.
    EXPECT_TRUE(table.IsLoaded());
}
