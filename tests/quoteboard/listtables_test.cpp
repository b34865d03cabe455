// One fixture list through every structural change: symbols, annotations,
// notes, cell settings and invalid symbols stay in step. Also the invalid
// symbols' place in "Symbols=" and "Annotations=".
#include "quoteboard/core/listtables.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

using namespace halv;

namespace {

// IBM in rows 2 and 5; row 3 with a note and a cell setting; row 4 an
// annotation with a note and a cell setting; XYZ marked invalid in row 6.
void Fill(CListTables& t)
{
    t.symbols.ParseSymbols(u"MSFT:1,;IBM:2,5,;XYZ:6,;");
    t.annotations.ReadAnnotations(u"4:#Tech;");
    t.notes.ReadNotes(u"3:gone;4:call::back;");
    t.settings.ReadFormatting(u"3,1:,,,,,,,,,,TRUE,,,,,;4,2:,,,,,,,,,TRUE,,,,,,;");
    t.invalidSymbols.MarkSymbolInvalid(QStringLiteral("XYZ"), {6});
}

// Each row that holds anything: its symbol or annotation, note and the
// columns of its cell settings.
QString Describe(const CListTables& t)
{
    QStringList rows;
    for (int r = 1; r <= 10; ++r) {
        QString row;
        if (t.symbols.IsSymbolRow(r))
            row += QLatin1Char(' ') + t.symbols.GetSymbolAt(r);
        if (t.annotations.HasText(r))
            row += QStringLiteral(" A=") + t.annotations.GetText(r);
        if (t.notes.HasText(r))
            row += QStringLiteral(" N=") + t.notes.GetNote(r).section(QLatin1Char('\r'), 0, 0);
        for (int c = 0; c <= t.settings.MaxColumn(); ++c)
            if (t.settings.GetEntry(r, c))
                row += QStringLiteral(" F%1").arg(c);
        if (!row.isEmpty())
            rows << QString::number(r) + row;
    }
    return rows.join(QStringLiteral("; "));
}

const QString kXyz = QStringLiteral("A=#\"XYZ\" is an Invalid Symbol.");

} // namespace

TEST(ListTables, StructuralChangesKeepEveryTableInStep)
{
    const struct {
        const char* name;
        void (*change)(CListTables&);
        QString rows;
    } cases[] = {
        {"nothing", [](CListTables&) {},
         "1 MSFT; 2 IBM; 3 N=gone F1; 4 A=#Tech N=call F2; 5 IBM; 6 " + kXyz},
        {"delete row 3", [](CListTables& t) { t.DeleteRow(3); },
         "1 MSFT; 2 IBM; 3 A=#Tech N=call F2; 4 IBM; 5 " + kXyz},
        {"insert 2 rows at 1", [](CListTables& t) { t.InsertRows(1, 2); },
         "3 MSFT; 4 IBM; 5 N=gone F1; 6 A=#Tech N=call F2; 7 IBM; 8 " + kXyz},
        {"move 5 to 2", [](CListTables& t) { t.MoveRow(5, 2); },
         "1 MSFT; 2 IBM; 3 IBM; 4 N=gone F1; 5 A=#Tech N=call F2; 6 " + kXyz},
        {"move 2 to 6", [](CListTables& t) { t.MoveRow(2, 6); },
         "1 MSFT; 2 N=gone F1; 3 A=#Tech N=call F2; 4 IBM; 5 " + kXyz + "; 6 IBM"},
        {"reverse", [](CListTables& t) { t.ReorderRows({6, 5, 4, 3, 2, 1}); },
         "1 " + kXyz + "; 2 IBM; 3 A=#Tech N=call F2; 4 N=gone F1; 5 IBM; 6 MSFT"},
    };
    for (const auto& c : cases) {
        CListTables t;
        Fill(t);
        c.change(t);
        EXPECT_EQ(Describe(t), c.rows) << c.name;
    }
}

TEST(ListTables, ValuesRoundTrip)
{
    CListTables t;
    Fill(t);
    const QString symbols = t.invalidSymbols.WriteSymbolsText();
    const QString annotations = t.invalidSymbols.WriteAnnotationsText();
    EXPECT_TRUE(symbols.endsWith(QStringLiteral("XYZ:6,;"))) << symbols.toStdString();
    EXPECT_EQ(annotations, QStringLiteral("4:#Tech;"));

    // Reopened: XYZ is a symbol of row 6 again, until the feed rejects it.
    CListTables reopened;
    reopened.symbols.ParseSymbols(symbols);
    reopened.invalidSymbols.ReadAnnotationsText(annotations);
    reopened.notes.ReadNotes(t.notes.WriteNotes());
    reopened.settings.ReadFormatting(t.settings.WriteFormatting());
    reopened.invalidSymbols.MarkSymbolInvalid(QStringLiteral("XYZ"), {6});
    EXPECT_EQ(Describe(reopened), Describe(t));
    EXPECT_EQ(reopened.notes.GetNote(4), QStringLiteral("call\r\nback"));
}

TEST(InvalidSymbols, MarkWriteAndPrune)
{
    CListTables t;
    t.symbols.ParseSymbols(u"XYZ:3,7,;IBM:1,;");
    EXPECT_EQ(t.invalidSymbols.MarkSymbolInvalid(QStringLiteral("XYZ"), {3, 7}),
              QStringLiteral("#\"XYZ\" is an Invalid Symbol."));
    EXPECT_EQ(t.invalidSymbols.MarkSymbolInvalid(QStringLiteral("NONE"), {2}), QString());
    EXPECT_TRUE(t.annotations.HasText(3) && t.annotations.HasText(7));
    EXPECT_FALSE(t.symbols.HasSymbol(QStringLiteral("XYZ")));
    t.symbols.AddSymbol(QStringLiteral("XYZ"), 9, true);
    t.invalidSymbols.MarkSymbolInvalid(QStringLiteral("XYZ"), {9});
    EXPECT_EQ(t.invalidSymbols.WriteSymbolsText(), QStringLiteral("IBM:1,;XYZ:3,7,9,;"));
    EXPECT_EQ(t.invalidSymbols.Symbols(), QStringList{QStringLiteral("XYZ")});
    EXPECT_EQ(t.invalidSymbols.WriteAnnotationsText(), QString());

    // Row 3 now shows a symbol and row 7 a comment; row 9 is deleted: the
    // next save forgets XYZ.
    t.annotations.RemoveText(3);
    t.symbols.AddSymbol(QStringLiteral("MSFT"), 3, true);
    t.annotations.SetText(7, QStringLiteral("#mine"));
    t.DeleteRow(9);
    EXPECT_EQ(t.invalidSymbols.WriteSymbolsText(), t.symbols.FormatSymbols());
    EXPECT_TRUE(t.invalidSymbols.Symbols().isEmpty());

    EXPECT_EQ(CInvalidSymbols::RowText(QStringLiteral("ERR_COMMA_SYMBOL")),
              QStringLiteral("Symbols cannot contain commas."));
}

TEST(InvalidSymbols, OlderFilesKeepInvalidRowsAsAnnotations)
{
    const struct {
        const char* annotations;
        const char* symbols;
        const char* kept;
    } cases[] = {
        {"2:#Tech;5:#\"XYZ\" is an Invalid Symbol.;", "XYZ:5,;", "2:#Tech;"},
        {"5:#\"XYZ\" is an Invalid Symbol.;6:#\"AB\" is an Invalid Symbol.", "AB:6,;XYZ:5,;", ""},
        // Not the exact row text of a symbol: an ordinary annotation.
        {"4:#\"A\"B\" is an Invalid Symbol.;", "", "4:#\"A\"B\" is an Invalid Symbol.;"},
        {"4:x #\"XYZ\" is an Invalid Symbol.;", "", "4:x #\"XYZ\" is an Invalid Symbol.;"},
        {"0:#\"XYZ\" is an Invalid Symbol.;#\"Q\" is an Invalid Symbol.;", "", ""},
    };
    for (const auto& c : cases) {
        CListTables t;
        t.invalidSymbols.ReadAnnotationsText(QString::fromLatin1(c.annotations));
        EXPECT_EQ(t.symbols.FormatSymbols(), QString::fromLatin1(c.symbols)) << c.annotations;
        EXPECT_EQ(t.annotations.WriteAnnotations(), QString::fromLatin1(c.kept)) << c.annotations;
    }
}
