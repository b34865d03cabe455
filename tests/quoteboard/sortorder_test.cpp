// The sort's row order and the symbol check of typed and pasted text.
#include "quoteboard/core/sortorder.h"
#include "quoteboard/core/symbolcheck.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace halv;

namespace {

// Builds a sort input without annotations in which text i stands in row i + 1, because rows count
// from 1.
CSortOrder::Input Rows(const std::vector<QString>& texts, bool numeric, bool ascending)
{
    CSortOrder::Input in;
    in.numeric = numeric;
    in.ascending = ascending;
    for (size_t i = 0; i < texts.size(); ++i)
        in.texts[int(i) + 1] = texts[i];
    // Both ends are set to the number of texts, so the sort covers the whole list and no blank
    // rows follow it.
    in.lastRow = in.lastUsedRow = int(texts.size());
    return in;
}

// Turns row numbers back into texts, so equal texts such as two "0" are not told apart. The at()
// throws for a row that has no text.
std::vector<QString> TextsIn(const CSortOrder::Input& in, const std::vector<int>& order)
{
    std::vector<QString> out;
    for (int row : order)
        out.push_back(in.texts.at(row));
    return out;
}

} // namespace

TEST(SymbolCheck, TypedTextsPassFailOrChange)
{
    struct Case {
        const char* typed;
        bool passes;
        const char* result;
    };
    // Text wholly in lower case is raised to capitals, while mixed case such as "Msft" is kept.
    // Outer spaces go, one inner space is accepted, and two inner spaces or a comma fail.
    const Case cases[] = {
        {"msft", true, "MSFT"},   {"Msft", true, "Msft"},     {"  ibm ", true, "IBM"},
        {"brk a", true, "BRK A"}, {"three word text", false, ""}, {"a,b", false, ""},
        {"123", true, "123"},
    };
    for (const Case& c : cases) {
        // Check changes its argument in place, so each case starts from a fresh string, and the
        // result is compared only if the check passed.
        QString text = QString::fromLatin1(c.typed);
        EXPECT_EQ(CSymbolCheck::Check(text), c.passes) << c.typed;
        if (c.passes) {
            EXPECT_EQ(text, QString::fromLatin1(c.result)) << c.typed;
        }
    }
    EXPECT_EQ(CSymbolCheck::TypedText(QStringLiteral("IB;M;")), QStringLiteral("IBM"));
    // Tab, colon, semicolon and carriage return each become one space, whereas TypedText above
    // drops the semicolon outright.
    EXPECT_EQ(CSymbolCheck::PasteLine(QStringLiteral("a\tb:c;d\re")), QStringLiteral("a b c d e"));
    EXPECT_EQ(CSymbolCheck::PasteLine(QString(40, QLatin1Char('x'))).size(), 30);
}

TEST(SortOrder, NumbersAndTextsInBothDirections)
{
    struct Case {
        std::vector<QString> texts;
        bool numeric;
        bool ascending;
        std::vector<QString> sorted;
    };
    // The last one, e, is left empty on purpose: it sorts before the other texts ascending and
    // after them descending.
    const QString a = QStringLiteral("abc"), A = QStringLiteral("ABC"), d = QStringLiteral("ABD"), e;
    const Case cases[] = {
        {{"10.5", "9", "0", "0"}, true, true, {"0", "0", "9", "10.5"}},
        {{"0", "10.5", "0", "9"}, true, false, {"10.5", "9", "0", "0"}},
        // A fraction price sorts by its leading number, a date by its month.
        {{"12 3/8", "12.5", "3"}, true, true, {"3", "12 3/8", "12.5"}},
        {{"11/02/26", "02/28/26"}, true, true, {"02/28/26", "11/02/26"}},
        {{d, a, A}, false, true, {A, a, d}},
        {{a, e, d}, false, true, {e, a, d}},
        {{a, e, d}, false, false, {d, a, e}},
    };
    for (const Case& c : cases) {
        const CSortOrder::Input in = Rows(c.texts, c.numeric, c.ascending);
        EXPECT_EQ(TextsIn(in, CSortOrder::Order(in)), c.sorted) << c.texts.front().toStdString();
    }
}

TEST(SortOrder, AnnotationAndBlankRowsKeepTogetherAtTheirEnds)
{
    // Rows 1 to 8: symbols in 1, 2, 4, 6, 8; annotations 3 and 7; 5 blank.
    CSortOrder::Input in;
    // Row 5 is in neither texts nor annotationRows, and that is what makes it blank.
    in.texts = {{1, "c"}, {2, "a"}, {4, "d"}, {6, "b"}, {8, "e"}};
    in.annotationRows = {3, 7};
    in.lastRow = in.lastUsedRow = 8;
    // By text the order is a, b, c, d, e, then the annotations. The blank row 5 is missing from
    // the result, which has 7 rows for a list of 8.
    EXPECT_EQ(CSortOrder::Order(in), (std::vector<int>{2, 6, 1, 4, 8, 3, 7}));
    in.ascending = false;
    // Descending turns the symbols round and puts the annotations in front, but 3 still comes
    // before 7.
    EXPECT_EQ(CSortOrder::Order(in), (std::vector<int>{3, 7, 8, 4, 1, 6, 2}));
    // A part of the list: the blank row stays in it, rows outside stay put.
    in.firstRow = 2;
    in.lastRow = 6;
    // Row 1 and rows 7 and 8 keep their places. Between them come annotation 3, then d, b, a from
    // rows 4, 6, 2, and last the blank row 5.
    EXPECT_EQ(CSortOrder::Order(in), (std::vector<int>{1, 3, 4, 6, 2, 5, 7, 8}));
    in.ascending = true;
    // Ascending mirrors the ends: blank row 5 first, then a, b, d, then annotation 3.
    EXPECT_EQ(CSortOrder::Order(in), (std::vector<int>{1, 5, 2, 6, 4, 3, 7, 8}));
}

TEST(SortOrder, BinaryInsertionGivesTheLinearOrder)
{
    // A fixed seed repeats the same texts, so a failure can be reproduced.
    std::mt19937 random(105);
    std::uniform_int_distribution<int> pick(0, 60);
    const QStringList words = {"ibm", "IBM", "Ibm", "", "msft", "a", "A", "zz", "Zz", "0", "-3", "2.5"};
    for (bool numeric : {true, false}) {
        for (bool ascending : {true, false}) {
            std::vector<QString> texts;
            // Every third text comes from words and the others are numbers from -20 to 40. With
            // 2000 rows that makes many equal texts, where two ways of inserting would most easily
            // part.
            for (int i = 0; i < 2000; ++i)
                texts.push_back(i % 3 ? QString::number(pick(random) - 20) : words[pick(random) % words.size()]);
            const CSortOrder::Input in = Rows(texts, numeric, ascending);
            // Row numbers are compared here, not texts, so equal texts must also end in the same
            // order both ways.
            EXPECT_EQ(CSortOrder::Order(in), CSortOrder::Order(in, true)) << numeric << ascending;
        }
    }
}
