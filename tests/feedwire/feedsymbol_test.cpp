// The one rule for what a feed command may carry as a symbol, and the news
// program, which keeps it and adds its own length limit.
#include "feedwire/feedsymbol.h"
#include "outside/news/newsfeed.h"

#include <gtest/gtest.h>

#include <string>

using halv::IsSafeFeedSymbol;

TEST(FeedSymbol, ControlCharactersAndCommasNeverReachAFeedCommand)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"IBM", true},       {"IBM--CHX", true}, {"BRK.A", true},  {"C#", true},
        {"A B", true},       {"\xc3\xa9", true},
        {"", false},         {"A,B", false},     {"A\nB", false},  {"A\rB", false},
        {"IBM\r\nS,DISCONNECT", false},          {std::string_view("A\0B", 3), false},
        {"A\tB", false},     {"\x7f", false},    {"\x1b[2J", false},
    };
    for (const auto& [symbol, safe] : cases) {
        EXPECT_EQ(IsSafeFeedSymbol(symbol), safe) << symbol;
        // The news program follows the same rule.
        EXPECT_EQ(NewsFeed::isSafeSymbol(QString::fromUtf8(symbol.data(), qsizetype(symbol.size()))), safe)
            << symbol;
    }
    // Over-long text stays out of the news program's commands.
    EXPECT_TRUE(NewsFeed::isSafeSymbol(QString(40, QLatin1Char('A'))));
    EXPECT_FALSE(NewsFeed::isSafeSymbol(QString(41, QLatin1Char('A'))));
}
