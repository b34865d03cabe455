/*
 * Checks the feed's text-to-number conversions and its trimming against fixed inputs. Plain
 * decimals are compared with what std::from_chars makes of the same text; the other tests use
 * literal results for characters used, hexadecimal input, out-of-range values and blanks.
 */
#include "datalayer/feedconvert.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <string>

using namespace halv;

// The inline path for plain decimals must round exactly as a full parse does.
TEST(FeedConvert, DecimalsMatchAFullParse)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it lies halfway between two
    // neighbours and rounds to the even one, 9007199254740992.
    const char* cases[] = {"0.1",  "140.12", "-0.25",  "1.005", "999999.999999", "0.000001", "123456789.123456789",
                           "9007199254740992", "9007199254740993", "12345678901234567890", "0.30000000000000004",
                           "1.7976931348623157", "00000000000000000000001.5", "5.", ".5", "-.5e1", "1e-5"};
    for (const char* text : cases) {
        double expected = 0.0;
        std::from_chars(text, text + std::char_traits<char>::length(text), expected);
        EXPECT_EQ(FeedStrtod(text), expected) << text;
    }
}

TEST(FeedConvert, CharactersUsed)
{
    const std::pair<std::string, size_t> doubles[] = {{" 1.5x", 4}, {"x", 0}, {"", 0}, {"-", 0}, {"+-1", 0},
                                                      {"1e5 ", 3},  {"1e", 1}, {"0x1p4", 5}, {"inf", 3}};
    for (const auto& [text, used] : doubles) {
        // No case expects 99, so a call that leaves n unwritten fails.
        size_t n = 99;
        FeedStrtod(text, &n);
        EXPECT_EQ(n, used) << text;
    }
    const std::pair<std::string, size_t> longs[] = {{" -12/", 4}, {"/", 0}, {"+", 0}, {"99999999999x", 11}};
    for (const auto& [text, used] : longs) {
        size_t n = 99;
        FeedStrtol(text, 10, &n);
        EXPECT_EQ(n, used) << text;
    }
    EXPECT_EQ(FeedStrtod("0x1p4"), 16.0);
    EXPECT_EQ(FeedStrtod("-1e-400"), 0.0);
    EXPECT_EQ(FeedStrtol("0x", 16), 0);
    EXPECT_EQ(FeedStrtol("-0x80000000", 16), INT32_MIN);
    // One past INT32_MAX: the result is held at the limit and does not wrap.
    EXPECT_EQ(FeedStrtol("2147483648"), INT32_MAX);
    EXPECT_EQ(FeedStrtol("-2147483648"), INT32_MIN);
}

TEST(FeedConvert, Trim)
{
    EXPECT_EQ(TrimFeedSpace(" \t\r\n\v\fA B\t "), "A B");
    EXPECT_EQ(TrimFeedSpace("   "), "");
    // The literal is split because \x01A would be read as a single hex escape.
    EXPECT_EQ(TrimFeedSpace("\x01" "A"), "\x01" "A");
}
