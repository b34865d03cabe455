// The string splitter and join the chart settings, portfolio and ticker share.
#include "common/splitstring.h"
#include "support/casename.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

struct SplitCase {
    const char* name;
    const char* text;
    char separator;
    QStringList fields;
};

struct SplitStringTexts : ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTexts, Fields)
{
    const SplitCase& c = GetParam();
    // The stale entry shows that SplitString replaces the list's contents instead of appending.
    // Even empty text has to clear it, since EmptyTextNoFields expects no fields at all.
    QStringList fields{"left over"};
    halv::SplitString(QLatin1Char(c.separator), QString::fromLatin1(c.text), fields);
    EXPECT_EQ(fields, c.fields);
}

// A separator ends a field rather than standing between two, so "a,b," gives two fields and ",,"
// gives two empty ones. Text after the last separator still counts as a field, so "a,b,,c" gives
// four.
INSTANTIATE_TEST_SUITE_P(SplitString, SplitStringTexts,
                         ::testing::Values(SplitCase{"EmptyFieldsCount", "a,b,,c", ',', {"a", "b", "", "c"}},
                                           SplitCase{"ATrailingSeparatorEndsTheLast", "a,b,", ',', {"a", "b"}},
                                           SplitCase{"ALeadingSeparatorGivesAnEmptyFirst", ",a", ',', {"", "a"}},
                                           SplitCase{"SeparatorsOnly", ",,", ',', {"", ""}},
                                           SplitCase{"EmptyTextNoFields", "", ',', {}},
                                           SplitCase{"NoSeparatorOneField", "whole text", ',', {"whole text"}},
                                           SplitCase{"OtherSeparator", "1;2", ';', {"1", "2"}}),
                         halvtest::CaseName());

struct JoinCase {
    const char* name;
    QStringList fields;
    // A null QChar means that nothing is put after a field, so "a" and "b" give "ab".
    QChar separator;
    bool dropLast;
    const char* text;
};

struct JoinStringsFields : ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinStringsFields, Text)
{
    const JoinCase& c = GetParam();
    QString text = "left over";
    halv::JoinStrings(c.separator, c.fields, text, c.dropLast);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
}

// Without dropLast each field is followed by a separator, a form SplitString reads back without an
// extra empty field. With dropLast an empty list must still give empty text, as there is no
// separator to take off.
INSTANTIATE_TEST_SUITE_P(
    JoinStrings, JoinStringsFields,
    ::testing::Values(JoinCase{"EveryFieldEnds", {"a", "b", "c"}, QLatin1Char(','), false, "a,b,c,"},
                      JoinCase{"TheLastSeparatorDropped", {"a", "b", "c"}, QLatin1Char(','), true, "a,b,c"},
                      JoinCase{"NoFields", {}, QLatin1Char(','), false, ""},
                      JoinCase{"NoFieldsDropLast", {}, QLatin1Char(','), true, ""},
                      JoinCase{"NoSeparator", {"a", "b"}, QChar(0), false, "ab"}),
    halvtest::CaseName());

} // namespace
