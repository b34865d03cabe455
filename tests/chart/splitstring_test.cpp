// The string splitter and join the chart settings, portfolio and ticker share.
#include "common/splitstring.h"

#include <gtest/gtest.h>

using namespace halv;

TEST(SplitString, Cases)
{
    const struct {
        const char* text;
        char separator;
        QStringList fields;
    } cases[] = {
        {"a,b,,c", ',', {"a", "b", "", "c"}},
        {"a,b,", ',', {"a", "b"}},
        {",a", ',', {"", "a"}},
        {",,", ',', {"", ""}},
        {"", ',', {}},
        {"whole text", ',', {"whole text"}},
        {"1;2", ';', {"1", "2"}},
    };
    for (const auto& c : cases) {
        QStringList fields{"left over"};
        SplitString(QLatin1Char(c.separator), QString::fromLatin1(c.text), fields);
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

TEST(JoinStrings, Cases)
{
    const struct {
        QStringList fields;
        QChar separator;
        bool dropLast;
        const char* text;
    } cases[] = {
        {{"a", "b", "c"}, QLatin1Char(','), false, "a,b,c,"},
        {{"a", "b", "c"}, QLatin1Char(','), true, "a,b,c"},
        {{}, QLatin1Char(','), false, ""},
        {{}, QLatin1Char(','), true, ""},
        {{"a", "b"}, QChar(0), false, "ab"},
    };
    for (const auto& c : cases) {
        QString text = "left over";
        JoinStrings(c.separator, c.fields, text, c.dropLast);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
    }
}
