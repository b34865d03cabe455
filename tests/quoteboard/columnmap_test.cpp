// The column set: ids, positions, widths and "Columns=".
#include "quoteboard/core/columnmap.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// The shown columns in grid order, "name:width".
QString Shown(const CColumnMap& map)
{
    QStringList out;
    // Hidden columns have width 0 and are skipped, so a position in the map can be higher than a
    // column's place in this text. The row number column's name is a single blank, which is why
    // expected texts start with " :30".
    for (int p = 0; p < map.GetCount(); ++p)
        if (map.GetWidthAt(p) > 0)
            out << QStringLiteral("%1:%2").arg(map.GetNameAt(p)).arg(map.GetWidthAt(p));
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(ColumnMap, Initialise)
{
    CColumnMap map;
    EXPECT_EQ(map.GetCount(), 144);
    EXPECT_EQ(map.GetLastBuiltInId(), 143);
    EXPECT_EQ(map.Write(), QStringLiteral("RowNumbers:300;"));
    EXPECT_EQ(map.FindId(QStringLiteral("Symbol")), 1);
    // An empty name does find a built-in column, while the blank name of the row number column is
    // not found.
    EXPECT_EQ(map.FindId(QString()), 90);
    EXPECT_EQ(map.FindId(QStringLiteral(" ")), -1);
    EXPECT_EQ(map.FindId(QStringLiteral("Latest Headline")), 143);
    EXPECT_EQ(map.GetPrecision(map.FindId(QStringLiteral("Last"))), 4);
    EXPECT_EQ(map.GetPrecision(map.FindId(QStringLiteral("% Chg"))), 2);
    EXPECT_EQ(map.GetPrecision(map.FindId(QStringLiteral("Volume"))), 6);
    // Positions run from 0 to 143, so 144 is the first one out of range.
    EXPECT_EQ(map.GetIdAt(144), -1);
    EXPECT_EQ(map.GetNameAt(-1), QString());
}

TEST(ColumnMap, ReadAndWrite)
{
    // Widths in the text are ten times those in the map: 1000 reads as 100. "Last:5" comes to 0,
    // so the column stays hidden and is not written back. Without a "RowNumbers" item the row
    // numbers keep their width of 30.
    const struct {
        const char* text;
        const char* shown;
        const char* written;
    } cases[] = {
        {"RowNumbers:0;Symbol:1000;Last:800;", "Symbol:100 Last:80", "Symbol:1000;Last:800;"},
        {"RowNumbers:300;Symbol:1000;Last:5;", " :30 Symbol:100", "RowNumbers:300;Symbol:1000;"},
        {"Symbol:1000;My Col:1200;", " :30 Symbol:100 My Col:120", "RowNumbers:300;Symbol:1000;My Col:1200;"},
        // Unclosed last item, items without ":" or with a bad number, a negative width.
        {"Symbol:1000;Bad;High:x;Low:-50;Last:900", " :30 Symbol:100 Last:90", "RowNumbers:300;Symbol:1000;Last:900;"},
        {"RowNumbers:-10;;:40;Open:1000;", "Open:100", "Open:1000;"},
    };
    for (const auto& c : cases) {
        CColumnMap map;
        map.Read(QString::fromLatin1(c.text));
        EXPECT_EQ(Shown(map), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(map.Write(), QString::fromLatin1(c.written)) << c.text;
    }
}

TEST(ColumnMap, UserColumnsMovesAndShow)
{
    CColumnMap map;
    map.Read(u"Mine:1200;");
    EXPECT_EQ(map.FindId(QStringLiteral("Mine")), 144);
    EXPECT_EQ(map.GetPosition(144), 1);
    map.HideAt(1);
    // Hiding a user column removes it, so the count falls from 145 to 144 and the next new name
    // gets id 144 again.
    EXPECT_EQ(map.GetCount(), 144);
    map.Show(QStringLiteral("Other"), 1);
    EXPECT_EQ(map.FindId(QStringLiteral("Other")), 144);

    CColumnMap moves;
    moves.ApplyNameList(u"A;B;C;D;E;");
    EXPECT_EQ(Shown(moves), QStringLiteral(" :30 A:100 B:100 C:100 D:100 E:100"));
    // E leaves position 5 for 2, and B, C and D each shift up by one; Move(2, 5) undoes it
    // exactly.
    moves.Move(5, 2);
    EXPECT_EQ(Shown(moves), QStringLiteral(" :30 A:100 E:100 B:100 C:100 D:100"));
    moves.Move(2, 5);
    EXPECT_EQ(Shown(moves), QStringLiteral(" :30 A:100 B:100 C:100 D:100 E:100"));
    // Position and id lookups must stay inverse to each other after moves, for hidden columns too.
    for (int id = 0; id < moves.GetCount(); ++id)
        EXPECT_EQ(moves.GetIdAt(moves.GetPosition(id)), id);

    // A shown-again catalogue column gets its creation width back.
    CColumnMap widths;
    widths.Read(u"Last:800;");
    widths.HideAt(1);
    widths.Show(QStringLiteral("Last"), 1);
    EXPECT_EQ(widths.GetWidthAt(1), 100);
    widths.SetWidthAt(1, 55);
    // A width of -1 also restores the creation width, here from 55 to 100.
    widths.SetWidthAt(1, -1);
    EXPECT_EQ(widths.GetWidthAt(1), 100);
}

TEST(ColumnMap, NameList)
{
    CColumnMap map;
    map.ApplyNameList(u"Symbol;Last;;Volume;Custom;");
    EXPECT_EQ(Shown(map), QStringLiteral(" :30 Symbol:100 Last:100 Volume:100 Custom:100"));
    EXPECT_EQ(map.GetNameAt(3), QString()); // the hidden empty-named user column
    // 144 built-in columns plus "Custom" and the empty name between the two semicolons; the
    // closing semicolon adds none.
    EXPECT_EQ(map.GetCount(), 146);
}
