// The table of the suite's controls: one row per control, each found by its
// own command id, no ProgID or command spelled twice.
#include "feedwire/suitecontrols.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace halv;

namespace {

// Holds the expected values as literals of their own, so a changed id, ProgID or position name in
// the suite's table fails here until the row is changed too.
struct Row {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    SuiteControl control;
    const char* progId;
    unsigned commandId;
    const char* positionName;
};

class SuiteControlRow : public ::testing::TestWithParam<Row> {};

TEST_P(SuiteControlRow, IsFoundByItsCommandAndNamesItsControl)
{
    const Row& row = GetParam();
    const SuiteControls::Entry& e = SuiteControls::entry(row.control);
    EXPECT_EQ(e.control, row.control);
    // Compares characters; EXPECT_EQ on two char pointers would compare addresses. A null and ""
    // also count as different, which matters for Portfolio's empty position name.
    EXPECT_STREQ(e.progId, row.progId);
    EXPECT_EQ(e.commandId, row.commandId);
    EXPECT_STREQ(e.positionName, row.positionName);
    // Compares addresses: the lookup by command must return the same table element that entry()
    // refers to, not an equal copy.
    EXPECT_EQ(SuiteControls::findCommand(row.commandId), &e);
    EXPECT_EQ(SuiteControls::progId(row.control), QString::fromLatin1(row.progId));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SuiteControlRow,
    ::testing::Values(Row{"TimeAndSales", SuiteControl::TimeAndSales, "Brisko.BrxTimeAndSales.1", 20003, "Time & Sales"},
                      Row{"Portfolio", SuiteControl::Portfolio, "Brisko.Ledgera.1", 20005, ""},
                      Row{"MarketDepth", SuiteControl::MarketDepth, "Halv.LevelTwo.1", 20011, "NASDAQ Level II"},
                      Row{"OptionChains", SuiteControl::OptionChains, "Brisko.BrxOptionChains.1", 20016, "Option Chains"},
                      Row{"Ticker", SuiteControl::Ticker, "Brisko.BrxTicker.1", 20066, "Ticker"},
                      Row{"SnapQuote", SuiteControl::SnapQuote, "Brisko.SnapQuote.1", 20081, "SnapQuote"},
                      Row{"Chart", SuiteControl::Chart, "Brisko.Chart.1", 20083, "Chart"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(SuiteControls, NoProgIdOrCommandTwiceAndUnknownCommandsFindNothing)
{
    // Holds std::string, since a set of char pointers would miss equal text stored at two
    // addresses.
    std::set<std::string> progIds;
    std::set<unsigned> commands;
    for (const SuiteControls::Entry& e : SuiteControls::kEntries) {
        // insert() gives false in second when the value is already there.
        EXPECT_TRUE(progIds.insert(e.progId).second) << e.progId;
        EXPECT_TRUE(commands.insert(e.commandId).second) << e.commandId;
    }
    for (unsigned command : {0u, 20000u, 20086u, 232u})
        EXPECT_EQ(SuiteControls::findCommand(command), nullptr) << command;
}

} // namespace
