// Annotations and notes: their values and how they follow the rows.
#include "quoteboard/core/notemap.h"
#include "quoteboard/core/rowtextmap.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace halv;

TEST(RowTexts, AnnotationsValue)
{
    // Fourth case entries without a closing semicolon still count, and rows come out in ascending
    // order whatever the input order. The third case writes nothing: row 0, an entry with no
    // colon, an empty text, a negative row and row 70000 are each dropped.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"2:#Tech;5:#Banks;", "2:#Tech;5:#Banks;"},
        {"3:a:b;", "3:a:b;"},
        {"0:x;x;7:;-2:y;70000:z;", ""},
        {"4:open", "4:open;"},
        {"9:nine;2:two;", "2:two;9:nine;"},
    };
    for (const auto& c : cases) {
        CRowTextMap map;
        map.ReadAnnotations(QString::fromLatin1(c.text));
        EXPECT_EQ(map.WriteAnnotations(), QString::fromLatin1(c.written)) << c.text;
    }
    CRowTextMap map;
    // Only the first colon separates row from text, so later ones belong to the text.
    map.ReadAnnotations(u"3:a:b;");
    EXPECT_EQ(map.GetText(3), QStringLiteral("a:b"));
    EXPECT_TRUE(map.HasText(3));
    EXPECT_EQ(map.LastRow(), 3);
}

TEST(RowTexts, NotesValue)
{
    CNoteMap notes;
    notes.SetNote(4, QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(notes.WriteNotes(), QStringLiteral("4:first::second;"));
    CNoteMap read;
    // After the row's colon, a double colon reads as a line break, while a comma or a single colon
    // is dropped: "6:::" leaves just a break, "7:x:" leaves "x".
    read.ReadNotes(u"4:first::second;5:a,b;0:zero;6:::;7:x:");
    EXPECT_EQ(read.GetNote(4), QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(read.GetNote(5), QStringLiteral("ab"));
    EXPECT_EQ(read.GetNote(6), QStringLiteral("\r\n"));
    EXPECT_EQ(read.GetNote(7), QStringLiteral("x"));
    EXPECT_FALSE(read.HasText(0));
    // What the dialog's OK stores, and clearing.
    notes.SetNote(2, QStringLiteral("a,b;c:d"));
    EXPECT_EQ(notes.GetNote(2), QStringLiteral("abcd"));
    // Nothing is left once the separator is stripped, and an empty note removes the one stored
    // above.
    notes.SetNote(2, QStringLiteral(";"));
    EXPECT_FALSE(notes.HasText(2));
}

TEST(RowTexts, FollowTheRows)
{
    const struct {
        const char* name;
        void (*change)(CRowTextMap&);
        // Texts pushed beyond row 65535 are lost: inserting 65533 rows would put row 3 at 65536.
        // In the reorder, new row 1 takes old row 6, and row 4, not listed, loses its text.
        const char* written;
    } cases[] = {
        {"delete row 3", [](CRowTextMap& m) { m.ShiftRows(3, false, 1); }, "3:four;5:six;"},
        {"delete rows 3 and 4", [](CRowTextMap& m) { m.ShiftRows(3, false, 2); }, "4:six;"},
        {"insert at 2", [](CRowTextMap& m) { m.ShiftRows(2, true, 1); }, "4:three;5:four;7:six;"},
        {"insert 3 at 4", [](CRowTextMap& m) { m.ShiftRows(4, true, 3); }, "3:three;7:four;9:six;"},
        {"move 6 to 2", [](CRowTextMap& m) { m.MoveRow(6, 2); }, "2:six;4:three;5:four;"},
        {"move 5 to 2", [](CRowTextMap& m) { m.MoveRow(5, 2); }, "4:three;5:four;6:six;"},
        {"reorder", [](CRowTextMap& m) { m.ReorderRows({6, 1, 3}); }, "1:six;3:three;"},
        {"insert past the last row", [](CRowTextMap& m) { m.ShiftRows(1, true, 65533); }, ""},
    };
    for (const auto& c : cases) {
        CRowTextMap map;
        map.ReadAnnotations(u"3:three;4:four;6:six;");
        c.change(map);
        EXPECT_EQ(map.WriteAnnotations(), QString::fromLatin1(c.written)) << c.name;
    }
}
