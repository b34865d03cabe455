// Price texts: what is accepted and its value, every refusal, and both
// display forms.
#include "controls/pricetext/pricetext.h"

#include <gtest/gtest.h>

using halv::CPriceText;

namespace {

// Runs tables of price texts through CPriceText and checks the kind Classify returns, the value
// Parse stores, the message left behind and the two display strings. Accepted texts must leave no
// message; refused ones must classify as kInvalid, give their reason and end at kNoValue. A third
// table starts from a number, set with SetValue, and compares its decimal and fraction forms. The
// last test joins both directions: a text IsDecimalForm accepts must come back unchanged from
// FormatDecimal. Each row gets its own CPriceText, so no state passes between rows.
struct Accepted {
    const char* text;
    // Compared as a plain number with Classify's result: 1 in the rows with a fraction or
    // sixteenths, 2 in those with a decimal point, 4 in those with a whole number only.
    int kind;
    double value;
};

class PriceTextAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(PriceTextAccepts, ValuesWhatItAccepts)
{
    const Accepted& c = GetParam();
    CPriceText price;
    EXPECT_EQ(price.Classify(QString::fromLatin1(c.text)), c.kind) << c.text;
    price.Parse(QString::fromLatin1(c.text));
    EXPECT_DOUBLE_EQ(price.Value(), c.value) << c.text;
    // Read after both calls, so neither Classify nor Parse may leave a message behind for an
    // accepted text.
    EXPECT_TRUE(price.Message().isEmpty()) << c.text;
}

// A number after '+' or '-' counts sixteenths, so "12+6" and "12-6" are both 12 + 6/16 = 12.375;
// the inner dash separates and does not subtract. A leading minus covers the whole price: "-12
// 3/8" is -(12 + 0.375) = -12.375, not -11.625.
INSTANTIATE_TEST_SUITE_P(
    Texts, PriceTextAccepts,
    testing::Values(Accepted{"12 3/8", 1, 12.375}, Accepted{"3/8", 1, 0.375}, Accepted{"-12 3/8", 1, -12.375},
                    Accepted{"-3/8", 1, -0.375}, Accepted{"12+6", 1, 12.375}, Accepted{"12-6", 1, 12.375},
                    // Sixteenths after a blank, and a mixed number with a dash:
                    // valued as they were accepted.
                    Accepted{"12 5", 1, 12.3125}, Accepted{"12-3/8", 1, 12.375}, Accepted{"255/256", 1, 255.0 / 256},
                    Accepted{"12.375", 2, 12.375}, Accepted{"1.123456", 2, 1.123456}, Accepted{"-.5", 2, -0.5},
                    Accepted{"12", 4, 12}, Accepted{"-12", 4, -12}, Accepted{"+12", 4, 12},
                    Accepted{"  12.5  ", 2, 12.5}, Accepted{"12.", 2, 12}, Accepted{"+1.5", 2, 1.5},
                    Accepted{"007", 4, 7},
                    // Blanks around a price, read on the stack and, past its
                    // room, through a copy.
                    Accepted{"                                                                     1.5", 2, 1.5},
                    Accepted{"                                                                      "
                             "                                                                      1.5",
                             2, 1.5}));

struct Refused {
    const char* text;
    const char* message; // "" when the check gives none
};

class PriceTextRefuses : public testing::TestWithParam<Refused> {};

TEST_P(PriceTextRefuses, SaysWhy)
{
    const Refused& c = GetParam();
    CPriceText price;
    EXPECT_EQ(price.Classify(QString::fromLatin1(c.text)), CPriceText::kInvalid) << c.text;
    // Must come before Parse below, so that the message compared is the one Classify left.
    EXPECT_EQ(price.Message(), QString::fromLatin1(c.message)) << c.text;
    price.Parse(QString::fromLatin1(c.text));
    // Compared exactly, unlike the accepted values, because kNoValue is a marker and not a
    // computed price.
    EXPECT_EQ(price.Value(), CPriceText::kNoValue) << c.text;
    EXPECT_FALSE(price.HasValue());
}

// Some rows also fix which check answers first: "12 257/512" breaks the numerator limit and has a
// denominator off the list, and the numerator's message is expected. "1234567." has seven digits
// before the point and none after, yet gets the decimal digits message. "12 2/8" is refused
// because the numerator is even, though it equals 1/4.
INSTANTIATE_TEST_SUITE_P(
    Texts, PriceTextRefuses,
    testing::Values(Refused{"12a", "Invalid characters in price"}, Refused{"   ", "Blank price"},
                    Refused{"1.2/4", "Decimal Point and Slash both present"},
                    Refused{"1/2/4", "More than one '/' present"}, Refused{"1+2-3", "Both '+' and '-' present"},
                    Refused{"1-2-3", "More than one '-' present"}, Refused{"1+2+3", "More than one '+' present"},
                    Refused{"1.2.3", "More than one decimal point present"},
                    Refused{"12 257/512", "Numerator greater than 256"},
                    Refused{"12 9/8", "Numerator greater than or equal to denominator"},
                    Refused{"12 2/8", "Numerator can only be an odd number"},
                    Refused{"12 3/10", "Denominator not one of: 2,4,8,16,32,64,128,256"},
                    Refused{"1.1234567", "More than 6 decimal digits"},
                    Refused{"1234567.", "More than 6 decimal digits"},
                    Refused{"12\xb5", "Invalid characters in price"},
                    Refused{"12+16", "Teenie Specifier greater than 15 or less than 1"},
                    Refused{"12+0", "Teenie Specifier greater than 15 or less than 1"},
                    Refused{"1 2 3", "Integer has embedded blanks"},
                    // Layouts whose value would be a guess, and overlong texts.
                    Refused{"12/3-8", "Invalid price"}, Refused{"3 / 8", "Invalid price"},
                    Refused{"2-.5", "Invalid price"}, Refused{"12-", "Invalid price"},
                    Refused{"1234567890 1/2", "Invalid price"},
                    Refused{"0000000000000000000000000000000000000000000000000000000000000012", "Invalid price"},
                    Refused{"1 2 3/4 5", ""}));

struct Formatted {
    double value;
    const char* decimal;
    const char* fraction;
};

class PriceTextFormats : public testing::TestWithParam<Formatted> {};

TEST_P(PriceTextFormats, BothForms)
{
    const Formatted& c = GetParam();
    CPriceText price;
    price.SetValue(c.value);
    EXPECT_EQ(price.FormatDecimal(), QString::fromLatin1(c.decimal)) << c.value;
    EXPECT_EQ(price.FormatFraction(), QString::fromLatin1(c.fraction)) << c.value;
}

// The fraction form tolerates a price rounded to four places: 1/32 is 0.03125, so 12.0313 still
// shows as "12 1/32", and 0.0039 shows as "1/256" (0.00390625). 12.03 lies 0.00125 from the
// nearest 256th, too far, so its decimal text stands in. Decimals take two places when those hold
// the value (0.5 gives "0.50"), otherwise four (12.125 gives "12.1250").
INSTANTIATE_TEST_SUITE_P(
    Values, PriceTextFormats,
    testing::Values(Formatted{12.0313, "12.0313", "12 1/32"}, Formatted{12.03, "12.03", "12.03"},
                    Formatted{0.5, "0.50", "1/2"}, Formatted{-0.25, "-0.25", "-1/4"},
                    Formatted{12, "12.00", "12"}, Formatted{12.125, "12.1250", "12 1/8"},
                    Formatted{12.1234, "12.1234", "12.1234"}, Formatted{0.0039, "0.0039", "1/256"},
                    // Rounding up to the next whole number carries into it.
                    Formatted{12.99999, "13.00", "13"}, Formatted{CPriceText::kNoValue, "", ""}));

// Texts shown as they came in the decimals' mode: FormatDecimal of their
// value gives them back; the rest are converted.
TEST(PriceText, DecimalFormIsWhatFormatDecimalGivesBack)
{
    struct Case {
        const char* text;
        bool form;
    };
    // Accepted rows have two or four decimals, a whole part without spare zeros, and no plus sign
    // or blanks. "1.2300" fails because two places already hold its value, and "1.5" because it
    // would come back as "1.50". Nine digits before the point pass, ten do not.
    const Case cases[] = {
        {"12.25", true},   {"-0.05", true},   {"0.00", true},         {"-0.00", false}, {"-0.0001", true},  {"1.2345", true},
        {"123456789.25", true}, {"1.2300", false}, {"1.5", false},  {"1.255", false}, {"01.25", false},
        {"12", false},     {"+1.25", false},  {".25", false},         {"1.25 ", false}, {" 1.25", false},
        {"1234567890.25", false}, {"", false}, {"-", false},         {"1,25", false},  {"1.2a", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CPriceText::IsDecimalForm(text), c.form) << c.text;
        // The round trip is asked only of accepted forms; a refused one such as "1.5" is a valid
        // price whose text would change.
        if (c.form)
            EXPECT_EQ(CPriceText(text).FormatDecimal(), text) << c.text;
    }
}

} // namespace
