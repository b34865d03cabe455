/*
 * Feeds texts to the number readers and compares the value, the count of characters used and the
 * digits flag with a reference: std::from_chars, the C library or a literal in a table. The
 * readers of narrow text can report how many characters they used, while Atoi on Qt text can
 * report whether there were digits. The last test gathers output from the readers and CFormat
 * twice, first under the C locale and then under a comma locale, and requires both to be equal.
 */
#include "platform/leadingnumber.h"
#include "support/commalocale.h"

#include <QString>
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace halv;

// The inline path for plain decimals must round exactly as a full parse does.
TEST(LeadingNumber, DecimalsMatchAFullParse)
{
    // The hard cases sit at the edge of a double's precision: 9007199254740993 is 2^53 + 1, which
    // no double holds, so it must round to the even neighbour 9007199254740992.
    const char* cases[] = {"0.1",  "140.12", "-0.25",  "1.005", "999999.999999", "0.000001", "123456789.123456789",
                           "9007199254740992", "9007199254740993", "12345678901234567890", "0.30000000000000004",
                           "1.7976931348623157", "00000000000000000000001.5", "5.", ".5", "-.5e1", "1e-5"};
    for (const char* text : cases) {
        double expected = 0.0;
        // from_chars ignores the locale but accepts neither leading blanks nor a plus sign, so the
        // cases start with a digit, a minus or a point.
        std::from_chars(text, text + std::char_traits<char>::length(text), expected);
        EXPECT_EQ(Strtod(text), expected) << text;
    }
}

TEST(LeadingNumber, CharactersUsed)
{
    // Skipped blanks count as used, so " 1.5x" gives 4. An exponent without digits is handed back,
    // so "1e" gives 1, and a text with no number gives 0.
    const std::pair<std::string, size_t> doubles[] = {{" 1.5x", 4}, {"x", 0}, {"", 0}, {"-", 0}, {"+-1", 0},
                                                      {"1e5 ", 3},  {"1e", 1}, {"0x1p4", 5}, {"inf", 3}};
    for (const auto& [text, used] : doubles) {
        // Starting from 99 shows that the count is written even when nothing was read.
        size_t n = 99;
        Strtod(text, &n);
        EXPECT_EQ(n, used) << text;
    }
    // Digits past the overflow are still consumed: "99999999999x" uses 11.
    const std::pair<std::string, size_t> longs[] = {{" -12/", 4}, {"/", 0}, {"+", 0}, {"99999999999x", 11}};
    for (const auto& [text, used] : longs) {
        size_t n = 99;
        Strtol(text, 10, &n);
        EXPECT_EQ(n, used) << text;
    }
    EXPECT_EQ(Strtod("0x1p4"), 16.0);
    // Too small for a double. Since -0.0 equals 0.0, the sign of the result is not checked.
    EXPECT_EQ(Strtod("-1e-400"), 0.0);
    EXPECT_EQ(Strtol("0x", 16), 0);
    // The magnitude 2^31 fits an int32 only when negative.
    EXPECT_EQ(Strtol("-0x80000000", 16), INT32_MIN);
    EXPECT_EQ(Strtol("2147483648"), INT32_MAX);
    EXPECT_EQ(Strtol("-2147483648"), INT32_MIN);
}

// 64-bit integers read and saturate as the C library's strtoll does, all the
// way up to the limits: a magnitude past 2^64 / 10 no longer saturates early
// or wraps.
TEST(LeadingNumber, SixtyFourBitIntegersMatchStrtoll)
{
    // 1844674407370955161 is 2^64 / 10 rounded down and the next case is one more, so the pair
    // straddles the point where another digit could overflow 64 unsigned bits.
    const char* cases[] = {"0", "-0", "2147483647", "2147483648", "4294967296", "1844674407370955161",
                           "1844674407370955162", "2000000000000000000", "9223372036854775807",
                           "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
                           "90000000000000000000", "100000000000000000000", "18446744073709551616",
                           "99999999999999999999999", "-99999999999999999999", " +42x", "12.75"};
    for (const char* text : cases) {
        size_t used = 99;
        char* end = nullptr;
        const long long expected = std::strtoll(text, &end, 10);
        EXPECT_EQ(Strtoll(text, &used), expected) << text;
        // The count includes blanks and sign: " +42x" gives 4.
        EXPECT_EQ(used, size_t(end - text)) << text;
    }
}

TEST(LeadingNumber, Trim)
{
    EXPECT_EQ(TrimCSpace(" \t\r\n\v\fA B\t "), "A B");
    EXPECT_EQ(TrimCSpace("   "), "");
    // The literal is split because the hex escape would otherwise take the A as one more digit.
    // The control character is not a blank and stays.
    EXPECT_EQ(TrimCSpace("\x01" "A"), "\x01" "A");
}

namespace {

struct QtTextCase {
    const char* name;
    const char16_t* text;
    int number;
    bool digits;
    double real;
};

class LeadingNumberQtText : public ::testing::TestWithParam<QtTextCase> {};

TEST_P(LeadingNumberQtText, ReadsTheLeadingNumberClamped)
{
    const QtTextCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    // Starts as the opposite of the expected flag, so a flag left unwritten fails.
    bool digits = !c.digits;
    EXPECT_EQ(Atoi(text, &digits), c.number);
    EXPECT_EQ(digits, c.digits);
    // The double is not clamped: 99999999999 gives INT_MAX above but keeps its full value here.
    EXPECT_DOUBLE_EQ(Atof(text), c.real);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeadingNumberQtText,
    ::testing::Values(QtTextCase{"Plain", u"42", 42, true, 42.0}, QtTextCase{"LeadingBlanks", u" \t-7", -7, true, -7.0},
                      QtTextCase{"TrailingText", u"12abc", 12, true, 12.0},
                      QtTextCase{"Decimal", u"3.75", 3, true, 3.75}, QtTextCase{"Empty", u"", 0, false, 0.0},
                      QtTextCase{"NotANumber", u"abc", 0, false, 0.0},
                      QtTextCase{"OverflowClamps", u"99999999999", INT_MAX, true, 99999999999.0},
                      QtTextCase{"UnderflowClamps", u"-99999999999", INT_MIN, true, -99999999999.0},
                      QtTextCase{"BeyondLatin1EndsTheNumber", u"5\u20ac6", 5, true, 5.0}),
    [](const ::testing::TestParamInfo<QtTextCase>& info) { return std::string(info.param.name); });

TEST(LeadingNumber, UnsignedClampsAtItsLimit)
{
    EXPECT_EQ(Atoul(QStringLiteral("16777215")), 16777215u);
    EXPECT_EQ(Atoul(QStringLiteral("99999999999")), UINT32_MAX);
    EXPECT_EQ(Atoul(QStringLiteral("x1")), 0u);
}

} // namespace

// The desktop's locale reaches the C library (Qt sets it): under a comma
// decimal point every reader and writer gives what it gives under C.
TEST(LeadingNumber, ReadAndWriteTheSameUnderACommaLocale)
{
    const auto run = [] {
        std::vector<std::string> out;
        for (const char* text : {"12.375", " -0.0035x", "1e308", "1,5", "140.12", "0x1p4", "5."})
            out.push_back(CFormat("%.17g|%.6f", Strtod(text), Strtod(text)));
        out.push_back(CFormat("%.17g", Atof(QStringView(u"12.375"))));
        out.push_back(std::to_string(Atoi(QStringView(u"99999999999"))));
        out.push_back(std::to_string(Strtoll("-9223372036854775809")) + "|" + std::to_string(Strtoll("123456789012")));
        out.push_back(CFormat("%.4f %g %.10g", 12.375, 0.5, 1234.5678));
        return out;
    };
    // Taken before CommaLocale exists, as the baseline. The literal check on the last entry keeps
    // the test from merely comparing two equally wrong runs.
    const std::vector<std::string> inC = run();
    EXPECT_EQ(inC.back(), "12.3750 0.5 1234.5678");
    halvtest::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    EXPECT_EQ(std::atof("12.375"), 12.0); // what the C library does here
    EXPECT_EQ(run(), inC);
}
