/*
 * Checks that decimal text becomes a 24-bit colour, and that other text gives no value at all.
 */
#include "platform/colortext.h"

#include <QString>
#include <gtest/gtest.h>

using namespace halv;

TEST(ColorFromText, Cases)
{
    struct Case {
        const char* text;
        std::optional<quint32> expected;
    };
    // 33554687 is 0x020000FF, of which the low 24 bits leave 0xFF. 4294967296 is one more than 32
    // bits hold and is refused, not wrapped to 0.
    const Case cases[] = {
        {"16777215", 0xFFFFFFu},
        {"0", 0u},
        {" 255 ", 255u},
        {"33554687", 0xFFu},      // a top byte of flags is dropped
        {"4294967295", 0xFFFFFFu},
        {"", std::nullopt},       // an empty value is no colour, not black
        {"   ", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"red", std::nullopt},
        {"12x", std::nullopt},
        {"0x00FF00", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorFromText(QString::fromLatin1(c.text)), c.expected);
    }
}
