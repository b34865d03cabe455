// Cell settings: look-ups, "Formatting=", shifts and row heights.
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/rowtextmap.h"
#include "quoteboard/core/settings.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// These are the 15 fields of the entry at 0,0, which the tests treat as the global one. Later
// expectations lean on their positions: field 9 is the font face, 11 italic and 14 the precision.
// Field 4, 32768, is the 0x008000 expected below as the rising foreground.
const QString kGlobal = QStringLiteral(
    "0,0:16777215,0,16777215,32768,16777215,255,16711680,16777215,Arial,FALSE,FALSE,10,Left,6,TRUE,;");

CSettings::SETTINGS WithItalic(CSettings::SETTINGS s)
{
    s.italic = true;
    return s;
}

// Which cells hold entries, "r,c" in table order.
QString Places(const CSettings& s)
{
    // Both bounds are inclusive, and the scan goes by rows, so the expected strings list cells by
    // row and then by column. "0,0" turns up in each of them, as the global entry counts as a cell
    // here.
    QStringList out;
    for (int r = 0; r <= s.MaxRow(); ++r)
        for (int c = 0; c <= s.MaxColumn(); ++c)
            if (s.GetEntry(r, c))
                out << QStringLiteral("%1,%2").arg(r).arg(c);
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(CellSettings, FormattingValue)
{
    CSettings s;
    EXPECT_EQ(s.WriteFormatting(), kGlobal);
    // A column entry equal to the global one is not written; a cell that
    // differs from its column only in italic writes just that field.
    s.SetEntry(0, 2, CSettings::SETTINGS::Defaults());
    // This entry is compared with the one at 0,2, not with a neighbouring cell.
    s.SetEntry(3, 2, WithItalic(CSettings::SETTINGS::Defaults()));
    EXPECT_EQ(s.WriteFormatting(), kGlobal + QStringLiteral("3,2:,,,,,,,,,,TRUE,,,,,;"));

    CSettings read;
    CSettings::SETTINGS column = CSettings::SETTINGS::Defaults();
    column.fontFace = QStringLiteral("Courier");
    column.precision = 3;
    // The column entry has to be there before the text is read: the empty fields of "3,2" are
    // filled from it, so the cell gets Courier and 3 and not the global Arial and 6.
    read.SetEntry(0, 2, column);
    read.ReadFormatting(u"3,2:,,,,,,,,,,TRUE,,,,,;");
    ASSERT_TRUE(read.GetEntry(3, 2));
    EXPECT_EQ(*read.GetEntry(3, 2), WithItalic(column));
    // The column is written against the global entry, so just fields 9 and 14 appear. The cell is
    // written against its column, so Courier and 3 are not repeated there.
    EXPECT_EQ(read.WriteFormatting(),
              kGlobal + QStringLiteral("0,2:,,,,,,,,Courier,,,,,3,,;3,2:,,,,,,,,,,TRUE,,,,,;"));

    CSettings again;
    again.ReadFormatting(read.WriteFormatting());
    EXPECT_EQ(again.WriteFormatting(), read.WriteFormatting());
}

TEST(CellSettings, BadFormattingItems)
{
    // A precision out of range does not cost the cell its entry: 9 ends as 6 and -1 as 0. A
    // negative or too large row or column drops the whole item.
    const struct {
        const char* text;
        const char* places;
        int precision; // of (1, 1)
    } cases[] = {
        {"1,1:,,,,,,,,,,,,,9,,;", "0,0 1,1", 6},
        {"1,1:,,,,,,,,,,,,,-1,,;", "0,0 1,1", 0},
        {"-1,2:,,,;1,-2:,,;", "0,0", 6},
        {"70000,1:,;1,70000:,;", "0,0", 6},
        {"1,1;1:2;x;;", "0,0", 6},                  // no ":" or no ","
        {"1,1:,,,,,,,,,,,,,4", "0,0 1,1", 4},         // the last field and entry unclosed
        {"1,1:,,,,,,,,,,,,,2,,,,,,,,,,,,;", "0,0 1,1", 2}, // fields past the 15th
    };
    for (const auto& c : cases) {
        CSettings s;
        // With grid precision on, a cell without an entry shows the global 6, so the cases that
        // make no entry can expect 6 too.
        s.SetUseGridPrecision(true);
        s.ReadFormatting(QString::fromLatin1(c.text));
        EXPECT_EQ(Places(s), QString::fromLatin1(c.places)) << c.text;
        EXPECT_EQ(s.GetPrecision(1, 1), c.precision) << c.text;
    }
}

TEST(CellSettings, LookUpsNearestEntryWins)
{
    CColumnMap columns;
    // The names number the columns from 1, so "Symbol" is column 1 and "Last" is column 2.
    columns.ApplyNameList(u"Symbol;Last;");
    CSettings s(&columns);
    CSettings::SETTINGS column = CSettings::SETTINGS::Defaults();
    column.alignment = 2;
    column.background = 0x123456;
    column.precision = 1;
    s.SetEntry(0, 2, column);
    CSettings::SETTINGS cell = column;
    cell.downForeground = 0xABCDEF;
    cell.pointSize = 20;
    s.SetEntry(4, 2, cell);

    // The pair is background first, foreground second. Falling takes the cell's own
    // downForeground, while row 5 below has no entry and gets column 2's background.
    EXPECT_EQ(s.GetColors(4, 2, CSettings::kFalling).second, 0xABCDEFu);
    EXPECT_EQ(s.GetColors(5, 2, CSettings::kNormal).first, 0x123456u);
    EXPECT_EQ(s.GetColors(5, 1, CSettings::kRising).second, 0x008000u);
    EXPECT_EQ(s.GetColors(5, 1, CSettings::kComment).first, 0xFF0000u);
    // Row 5 gets (true, 2) through column 2's entry. Column 1 has no entry, so the first value is
    // false.
    EXPECT_EQ(s.GetAlignment(5, 2), std::make_pair(true, 2));
    EXPECT_EQ(s.GetAlignment(5, 1), std::make_pair(false, 0));
    EXPECT_EQ(s.GetFont(4, 2).pointSize, 20);
    EXPECT_EQ(s.GetFont(5, 1).face, QStringLiteral("Arial"));
    // Without grid precision a cell without entries shows its column's own.
    EXPECT_EQ(s.GetPrecision(5, 2), 1);
    EXPECT_EQ(s.GetPrecision(5, 1), 6); // "Symbol"
    // With the column's entry gone, (5, 2) drops to the 4 of "Last". The entry at (4, 2) stays,
    // and row 4's height below depends on its 20 pt.
    s.RemoveEntry(0, 2, false);
    EXPECT_EQ(s.GetPrecision(5, 2), 4); // "Last"
    s.SetUseGridPrecision(true);
    EXPECT_EQ(s.GetPrecision(5, 2), 6);
    EXPECT_TRUE(s.GetUseExchangeFormatting(9, 9));

    // Row heights at 96 pixels per inch: 10 pt is 13 pixels, 20 pt 27.
    s.SetLogPixelsY(96);
    s.SetGridRowCount(6);
    s.RecomputeRowHeights();
    // A row is its tallest font plus 5 pixels: 10 * 96 / 72 rounds to 13 and gives 18, 20 * 96 /
    // 72 rounds to 27 and gives 32.
    EXPECT_EQ(s.GetRowHeight(0), 18);
    EXPECT_EQ(s.GetRowHeight(4), 32);
    EXPECT_EQ(s.GetRowHeight(5), 18);
    // Row 40 lies beyond the 6 grid rows and still gets the height of a plain row.
    EXPECT_EQ(s.GetRowHeight(40), 18);
    s.SetLogPixelsY(144);
    s.RecomputeRowHeights();
    // 20 * 144 / 72 is 40 pixels, and the same 5 on top make 45.
    EXPECT_EQ(s.GetRowHeight(4), 45);
    s.SetDefaultColors(CSettings::kRising, 1, 2);
    EXPECT_EQ(s.GetColors(9, 9, CSettings::kRising), std::make_pair(1u, 2u));
}

TEST(CellSettings, ShiftsKeepColumnZeroAndCommentRows)
{
    CRowTextMap comments;
    comments.SetText(2, QStringLiteral("#Tech"));
    CSettings s(nullptr, &comments);
    // Italic gives the entries a field that differs from the global entry, which they need because
    // the copies below are made by way of the written text.
    const auto d = WithItalic(CSettings::SETTINGS::Defaults());
    for (int r : {2, 4, 5, 6})
        for (int c : {0, 1, 3})
            s.SetEntry(r, c, d);

    CSettings del(nullptr, &comments);
    del.ReadFormatting(s.WriteFormatting());
    // Columns 1 and 3 of rows 5 and 6 move up to 4 and 5. Column 0 keeps its entries at 2, 4, 5
    // and 6, so (6, 0) is left standing alone.
    del.ShiftRows(4, false, 1);
    EXPECT_EQ(Places(del), QStringLiteral("0,0 2,0 2,1 2,3 4,0 4,1 4,3 5,0 5,1 5,3 6,0"));

    CSettings ins(nullptr, &comments);
    ins.ReadFormatting(s.WriteFormatting());
    // Rows 5 and 6 go to 7 and 8 in columns 1 and 3 only; (5, 0) and (6, 0) stay.
    ins.ShiftRows(5, true, 2);
    EXPECT_EQ(Places(ins), QStringLiteral("0,0 2,0 2,1 2,3 4,0 4,1 4,3 5,0 6,0 7,1 7,3 8,1 8,3"));

    // Deleting column 1 keeps a comment row's column 1 entry where it is.
    CSettings cols(nullptr, &comments);
    cols.ReadFormatting(s.WriteFormatting());
    cols.ShiftColumns(1, false);
    EXPECT_EQ(Places(cols), QStringLiteral("0,0 2,0 2,1 2,2 4,0 4,2 5,0 5,2 6,0 6,2"));
    cols.ShiftColumns(1, true);
    EXPECT_EQ(Places(cols), QStringLiteral("0,0 2,0 2,1 2,3 4,0 4,3 5,0 5,3 6,0 6,3"));
    // Column 3's entries land in column 1. Row 2 had entries at both 1 and 3, and one at (2, 1) is
    // what remains.
    cols.MoveColumn(3, 1);
    EXPECT_EQ(Places(cols), QStringLiteral("0,0 2,0 2,1 4,0 4,1 5,0 5,1 6,0 6,1"));
}
