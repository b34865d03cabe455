// The one rule for what a feed command may carry as a symbol, and the news
// program, which keeps it and adds its own length limit.
#include "feedwire/feedsymbol.h"
#include "outside/news/newsfeed.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using halv::IsSafeFeedSymbol;

struct SymbolCase {
    const char* row;
    std::string_view symbol;
    bool safe;
};

class FeedSymbolRule : public ::testing::TestWithParam<SymbolCase> {};

// Control characters and commas never reach a feed command.
TEST_P(FeedSymbolRule, DecidesAlikeEverywhere)
{
    const SymbolCase& c = GetParam();
    EXPECT_EQ(IsSafeFeedSymbol(c.symbol), c.safe);
    // The news program follows the same rule.
    EXPECT_EQ(NewsFeed::isSafeSymbol(QString::fromUtf8(c.symbol.data(), qsizetype(c.symbol.size()))), c.safe);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FeedSymbolRule,
    ::testing::Values(SymbolCase{"Plain", "IBM", true}, SymbolCase{"Dashes", "IBM--CHX", true},
                      SymbolCase{"Dot", "BRK.A", true}, SymbolCase{"Hash", "C#", true},
                      SymbolCase{"Blank", "A B", true}, SymbolCase{"Utf8", "\xc3\xa9", true},
                      SymbolCase{"Empty", "", false}, SymbolCase{"Comma", "A,B", false},
                      SymbolCase{"LineFeed", "A\nB", false}, SymbolCase{"CarriageReturn", "A\rB", false},
                      SymbolCase{"SmuggledCommand", "IBM\r\nS,DISCONNECT", false},
                      SymbolCase{"Nul", std::string_view("A\0B", 3), false}, SymbolCase{"Tab", "A\tB", false},
                      SymbolCase{"Delete", "\x7f", false}, SymbolCase{"Escape", "\x1b[2J", false}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) { return std::string(info.param.row); });

TEST(FeedSymbol, TheNewsProgramAddsItsLengthLimit)
{
    // Over-long text stays out of the news program's commands.
    EXPECT_TRUE(NewsFeed::isSafeSymbol(QString(40, QLatin1Char('A'))));
    EXPECT_FALSE(NewsFeed::isSafeSymbol(QString(41, QLatin1Char('A'))));
}
