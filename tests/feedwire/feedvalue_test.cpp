// The one set of value checks every window's reader uses: a number field is
// wholly a number (blanks aside), a time field a time of day.
#include "feedwire/feedvalue.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

using namespace halv;

namespace {

// Puts a table of texts through the four feed value readers and checks which texts each one takes
// and what number comes out. A row names the reader, the text and the expected answer. The
// parameterized test sends it first through Reads, which calls the plain text form and brings a
// price, count or integer to one double, then through ReadsQt, which calls the QStringView form
// and gives only the yes or no. A last test holds texts that Latin-1 rows cannot carry.
enum class Reader { Price, Count, Integer, Time };

// A refused row leaves value out; it then stays 0 and is not compared.
struct ValueCase {
    Reader reader;
    const char* text;
    bool accepted;
    double value = 0; // when accepted (prices and counts)
};

// The count and integer branches write value even when the text is refused, and the time branch
// leaves it alone, so the caller may use value only after true, and not for a time.
bool Reads(Reader reader, std::string_view text, double& value)
{
    switch (reader) {
    case Reader::Price: return ReadsAsFeedPrice(text, &value);
    case Reader::Count: {
        int64_t count = 0;
        const bool ok = ReadsAsFeedCount(text, kMaxFeedCount, &count);
        // A double holds whole numbers exactly only up to 2^53. The count 9223372036854775807
        // becomes 2^63 here, and the literal 9223372036854775807.0 in its row rounds the same way,
        // so the two still compare equal.
        value = double(count);
        return ok;
    }
    case Reader::Integer: {
        int32_t integer = 0;
        const bool ok = ReadsAsFeedInteger(text, &integer);
        // Each 32-bit integer fits a double exactly, so the row for -2147483648 compares without
        // rounding.
        value = integer;
        return ok;
    }
    case Reader::Time: return ReadsAsFeedTime(text);
    }
    return false;
}

bool ReadsQt(Reader reader, const QString& text)
{
    switch (reader) {
    case Reader::Price: return ReadsAsFeedPrice(QStringView(text));
    case Reader::Count: return ReadsAsFeedCount(QStringView(text));
    case Reader::Integer: return ReadsAsFeedInteger(QStringView(text));
    case Reader::Time: return ReadsAsFeedTime(QStringView(text));
    }
    return false;
}

class FeedValueText : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FeedValueText, IsTakenOnlyWhenWhollyItsForm)
{
    const ValueCase& c = GetParam();
    // No accepted row expects -1, so a price reader that says yes without writing its number fails
    // the comparison below.
    double value = -1;
    EXPECT_EQ(Reads(c.reader, c.text, value), c.accepted);
    if (c.accepted && c.reader != Reader::Time) {
        // This compares doubles exactly, with no tolerance: "0.12345678901234567" must give the
        // very double the compiler makes of the same digits, not a neighbour one rounding step
        // away.
        EXPECT_EQ(value, c.value);
    }
    // The Qt text reads the same.
    EXPECT_EQ(ReadsQt(c.reader, QString::fromLatin1(c.text)), c.accepted);
}

// The rows are named by index, because the texts hold characters a test name may not have; a row
// put in the middle renumbers those after it. Several rows sit on an edge: 999999999.5 is a price
// and 1000000000 is not, and 9223372036854775807 is a count while one more is not.
// 18446744073709551616 is 2^64, which 64-bit arithmetic would wrap to 0. The rows with long runs
// of leading zeros show that a count cannot be judged by its number of characters.
INSTANTIATE_TEST_SUITE_P(
    Table, FeedValueText,
    ::testing::Values(
        // Prices: a number and nothing else, blanks aside, within the bound.
        ValueCase{Reader::Price, "121.50", true, 121.5}, ValueCase{Reader::Price, " -0.25\t", true, -0.25},
        ValueCase{Reader::Price, "+5", true, 5}, ValueCase{Reader::Price, ".5", true, 0.5},
        ValueCase{Reader::Price, "00/00/0000", false}, ValueCase{Reader::Price, "12/30/1899", false},
        ValueCase{Reader::Price, "\"1", false}, ValueCase{Reader::Price, "5\"", false},
        ValueCase{Reader::Price, "1 5", false}, ValueCase{Reader::Price, "3.5x", false},
        ValueCase{Reader::Price, "12 1/2", false}, ValueCase{Reader::Price, "", false},
        ValueCase{Reader::Price, "  ", false}, ValueCase{Reader::Price, "nan", false},
        ValueCase{Reader::Price, "1e308", false}, ValueCase{Reader::Price, "1000000000", false},
        ValueCase{Reader::Price, "999999999.5", true, 999999999.5},
        // Past the plain one-pass form: the same value as the full reading.
        ValueCase{Reader::Price, "5.", true, 5}, ValueCase{Reader::Price, "0.1", true, 0.1},
        ValueCase{Reader::Price, ".", false}, ValueCase{Reader::Price, "-", false},
        ValueCase{Reader::Price, "1.2.3", false}, ValueCase{Reader::Price, "--1", false},
        ValueCase{Reader::Price, "0.12345678901234567", true, 0.12345678901234567},
        ValueCase{Reader::Price, "0.0000000000000000001", true, 1e-19},
        ValueCase{Reader::Price, "999999999.999999", true, 999999999.999999},
        ValueCase{Reader::Price, "-1000000000.0", false},
        // Counts: not below zero, their integer part as the C conversion
        // reads it, up to 2^63-1.
        ValueCase{Reader::Count, "37969443614", true, 37969443614.0}, ValueCase{Reader::Count, " 300 ", true, 300},
        ValueCase{Reader::Count, "5\"", false}, ValueCase{Reader::Count, "\"1", false},
        ValueCase{Reader::Count, "12abc", false}, ValueCase{Reader::Count, "3 00", false},
        ValueCase{Reader::Count, "12/30/1899", false}, ValueCase{Reader::Count, "9.5", true, 9},
        ValueCase{Reader::Count, "-5", false}, ValueCase{Reader::Count, "-0.5", false},
        ValueCase{Reader::Count, "-0", true, 0}, ValueCase{Reader::Count, "1e308", false},
        ValueCase{Reader::Count, "1.5e3", false}, ValueCase{Reader::Count, ".", false},
        ValueCase{Reader::Count, "", false}, ValueCase{Reader::Count, "2147483647", true, 2147483647.0},
        ValueCase{Reader::Count, "2147483648", true, 2147483648.0},
        ValueCase{Reader::Count, "4294967296", true, 4294967296.0},
        ValueCase{Reader::Count, "2000000000000000000", true, 2e18},
        ValueCase{Reader::Count, "9223372036854775807", true, 9223372036854775807.0},
        ValueCase{Reader::Count, "9223372036854775808", false},
        ValueCase{Reader::Count, "100000000000000000000", false},
        ValueCase{Reader::Count, "90000000000000000000", false},
        ValueCase{Reader::Count, "18446744073709551616", false},
        ValueCase{Reader::Count, "0000000000000000000012", true, 12},
        ValueCase{Reader::Count, "0000000000000000000009223372036854775808", false},
        // Integers of either sign within 32 bits; a decimal gives its integer
        // part, as atoi reads it.
        ValueCase{Reader::Integer, "15", true, 15}, ValueCase{Reader::Integer, "-3", true, -3},
        ValueCase{Reader::Integer, "10.25", true, 10}, ValueCase{Reader::Integer, "-7.75", true, -7},
        ValueCase{Reader::Integer, "-0", true, 0}, ValueCase{Reader::Integer, "12.", true, 12},
        ValueCase{Reader::Integer, "-2147483648", true, -2147483648.0},
        ValueCase{Reader::Integer, "\"1", false}, ValueCase{Reader::Integer, "15 min", false},
        ValueCase{Reader::Integer, "01/05/2024", false}, ValueCase{Reader::Integer, "1e3", false},
        ValueCase{Reader::Integer, "2147483648", false}, ValueCase{Reader::Integer, "5\"", false},
        // Times of day, with the feed's markers.
        ValueCase{Reader::Time, "10:15:00", true}, ValueCase{Reader::Time, "9:30", true},
        ValueCase{Reader::Time, "9:30b", true}, ValueCase{Reader::Time, "T10:15", true},
        ValueCase{Reader::Time, "16:00:05.123456", true}, ValueCase{Reader::Time, " 16:00:05 ", true},
        ValueCase{Reader::Time, "5\"", false}, ValueCase{Reader::Time, "\"1", false},
        ValueCase{Reader::Time, "01/05/2024", false}, ValueCase{Reader::Time, "25:00", false},
        ValueCase{Reader::Time, "10:61", false}, ValueCase{Reader::Time, "10:15:00x", false},
        ValueCase{Reader::Time, "10:15:00.1234567890", false}, ValueCase{Reader::Time, "66", false},
        ValueCase{Reader::Time, "", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FeedValueText, ACharacterPastLatin1IsNoPartOfANumber)
{
    // The euro sign follows good digits, so the whole text must be refused instead of being read
    // as 12 up to the sign.
    EXPECT_FALSE(ReadsAsFeedPrice(QStringView(u"12\u20ac")));
    // These are the Arabic-Indic digits one and two. Unicode classes them as digits, so a check by
    // character class would take them; only ASCII digits count here.
    EXPECT_FALSE(ReadsAsFeedCount(QStringView(u"\u0661\u0662")));
}

} // namespace
