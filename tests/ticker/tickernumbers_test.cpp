// The ticker's number texts: how a trade's price, size and change read, and
// which way they moved.
#include "controls/ticker/engine/tickernumbers.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::ticker;

namespace {

// Checks the helpers that read, compare and format the ticker's number texts. Two tables drive the
// parsing and the comparison, and two loops cover the formatting of sizes and its reverse. Text
// that is no number parses to no value rather than to zero, and a comparison with such a text
// answers Same.
struct ParseCase {
    const char* name;
    const char* text;
    bool readable;
    // Compared only when readable is true; the 0 in the unreadable rows is a filler.
    double value;
};

class ParseNumberText : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberText, ReadsDecimalsAndFractions)
{
    const ParseCase& c = GetParam();
    const auto value = TickerNumbers::ParseNumberText(QString::fromLatin1(c.text));
    // An assertion that ends the case here, because the value is dereferenced below and an empty
    // optional must not be.
    ASSERT_EQ(value.has_value(), c.readable);
    if (c.readable) {
        EXPECT_DOUBLE_EQ(*value, c.value);
    }
}

// The sign covers the whole mixed number: "-1 1/2" is -(1 + 0.5) = -1.5, not -0.5. In "121 7" no
// slash follows, so the second group is ignored and 121 stands. An empty text is 0, yet a zero
// denominator, a letter or a grouping comma leaves no value.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberText,
    testing::Values(ParseCase{"Decimal", "121.875", true, 121.875}, ParseCase{"Negative", "-0.25", true, -0.25},
                    ParseCase{"Plus", "+3", true, 3}, ParseCase{"Blanks", "  42", true, 42},
                    ParseCase{"Mixed", "121 7/8", true, 121.875}, ParseCase{"NegativeMixed", "-1 1/2", true, -1.5},
                    ParseCase{"Fraction", "7/8", true, 0.875}, ParseCase{"WholeThenDigits", "121 7", true, 121},
                    ParseCase{"Empty", "", true, 0}, ParseCase{"ZeroDenominator", "1 1/0", false, 0},
                    ParseCase{"ZeroDenominatorAlone", "3/0", false, 0}, ParseCase{"Letters", "UNCH.", false, 0},
                    ParseCase{"GroupedSize", "1,000", false, 0}, ParseCase{"TrailingLetter", "12x", false, 0},
                    // Only the first 11 characters count.
                    ParseCase{"CutAtEleven", "12345678901234", true, 12345678901}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct CompareCase {
    const char* name;
    const char* now;
    const char* before;
    TickerNumbers::Direction direction;
};

class CompareNumberTexts : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareNumberTexts, SaysWhichWayATextMoved)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(TickerNumbers::CompareNumberTexts(QString::fromLatin1(c.now), QString::fromLatin1(c.before)),
              c.direction);
}

// The comparison is by number: 121.875 against 121.75 is Up, and 9.5 against 10 is Down although
// "9" sorts after "1" as text. A difference of 0.0000001 falls within the margin.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareNumberTexts,
    testing::Values(CompareCase{"FractionUp", "121 7/8", "121 3/4", TickerNumbers::Up},
                    CompareCase{"DecimalEqualsFraction", "121.875", "121 7/8", TickerNumbers::Same},
                    CompareCase{"Down", "9.5", "10", TickerNumbers::Down},
                    CompareCase{"WithinTheMargin", "1.0000001", "1", TickerNumbers::Same},
                    CompareCase{"Unreadable", "UNCH.", "1", TickerNumbers::Same},
                    CompareCase{"ZeroDenominator", "1 1/0", "0", TickerNumbers::Same}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(TickerNumbers, GroupsThousandsFromTheRight)
{
    // A trailing letter is left out of the count, but a leading minus is counted like a digit,
    // hence "-,123". Text such as "not found" comes back untouched.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567"}, {"1234Y", "1,234Y"}, {"123", "123"}, {"1000", "1,000"},
        {"-123", "-,123"},        {"", ""},            {"not found", "not found"}};
    for (const auto& [text, grouped] : cases)
        EXPECT_EQ(TickerNumbers::GroupThousands(QString::fromLatin1(text)), QString::fromLatin1(grouped)) << text;
}

TEST(TickerNumbers, KeepDigitsKeepsTheNumberOfAText)
{
    // A minus is moved to the front wherever it stood, so "12-3" gives "-123". Empty text gives
    // "0", while text without digits gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"1,234", "1234"}, {"", "0"}, {"-1,200.5", "-1200.5"}, {"12-3", "-123"}, {"abc", ""}};
    for (const auto& [text, kept] : cases)
        EXPECT_EQ(TickerNumbers::KeepDigits(QString::fromLatin1(text)), QString::fromLatin1(kept)) << text;
}

} // namespace
