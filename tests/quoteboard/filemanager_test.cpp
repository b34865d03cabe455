// The watch list file: the 19 lines, the reading loop, the older form and
// the program settings.
#include "common/listfileinfo.h"
#include "common/quoteboardreg.h"
#include "common/registrykey.h"
#include "platform/registrystore.h"
#include "feedwire/suiteconstants.h"
#include "quoteboard/core/firedalert.h"
#include "quoteboard/core/listdocument.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/listfixture.h"
#include "support/qtprint.h"
#include "support/testenv.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString& kSettingsKey = halv::kQuoteboardKey;

QByteArray ReadData(const QString& name)
{
    QFile file(QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

using halvtest::List;

QString Line(List& list, const char* key)
{
    for (const QString& line : list.files.BuildListText().split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String(key) + QLatin1Char('=')))
            return line.mid(qsizetype(qstrlen(key)) + 1);
    return QStringLiteral("<none>");
}

} // namespace

TEST(ListFile, CurrentFormRoundTripsByteForByte)
{
    const QByteArray fixture = ReadData(QStringLiteral("current_full.wat"));
    List list;
    list.Read(fixture);
    EXPECT_EQ(list.Text(), fixture);
    EXPECT_EQ(list.files.BuildListText().count(QStringLiteral("\r\n")), 19);
    // The tables really were read.
    EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(5), QStringLiteral("IBM"));
    EXPECT_EQ(list.doc.tables.notes.GetNote(2), QStringLiteral("call broker\r\nbefore noon"));
    EXPECT_EQ(list.doc.formulas.GetFormulaText(5, 7), QStringLiteral("=3[Last]"));
    EXPECT_EQ(list.doc.alerts.GetAlertCount(QStringLiteral("IBM"), CAlertsMap::kLive), 2);

    // Lines ended by LF alone read the same.
    QByteArray lf = fixture;
    lf.replace("\r\n", "\n");
    List fromLf;
    fromLf.Read(lf);
    EXPECT_EQ(fromLf.Text(), fixture);
}

TEST(ListFile, StructuralChangesSurviveASave)
{
    // Row numbers in formula texts follow their rows, so the reopened list
    // reads the same cells.
    List list;
    list.Read(ReadData(QStringLiteral("current_full.wat")));
    list.doc.InsertRows(1, 2); // IBM in rows 3 and 7
    list.doc.DeleteRow(6);
    list.doc.MoveRow(7, 2);    // IBM in rows 4 and 7
    const QByteArray saved = list.Text();
    EXPECT_TRUE(saved.contains("Formulas=4,7:=IBM[Last]*2;5,7:=(4[Last]+MSFT[Bid])/2;7,7:=6[Last];\r\n"))
        << saved.constData();
    List reopened;
    reopened.Read(saved);
    EXPECT_EQ(reopened.Text(), saved);
    EXPECT_EQ(reopened.doc.tables.symbols.GetSymbolAt(4), QStringLiteral("IBM"));
    EXPECT_EQ(reopened.doc.formulas.Formulas().at(MakeFormulaKey(5, 7))->operands.at(0)->GetText(),
              QStringLiteral("IBM[Last]"));
}

TEST(ListFile, LinesAndTheirEffects)
{
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"Window=10;20;500;380;FALSE;TRUE\r\n", "Window", "10;20;500;380;FALSE;TRUE"},
        {"Window=10;20;500;380\r\n", "Window", "10;20;500;380;FALSE;FALSE"},
        {"Window=1;2;3;4;true;TRUE;x\r\n", "Window", "1;2;3;4;FALSE;FALSE"},
        {"ShowGridLines=true\r\n", "ShowGridLines", "FALSE"},
        {"ShowGridLines=TRUE\r\n", "ShowGridLines", "TRUE"},
        {"Sort=5;TRUE;FALSE;90\r\n", "Sort", "5;TRUE;FALSE;90"},
        {"Sort=x\r\n", "Sort", "0;FALSE;FALSE;0"},
        {"Sort=1;TRUE;TRUE;99999999\r\n", "Sort", "1;TRUE;TRUE;2147483"},
        {"Columns=\r\n", "Columns", "RowNumbers:300;Symbol:1000;"},
        {"Columns=Last:800;\r\n", "Columns", "RowNumbers:300;Symbol:1000;Last:800;"},
        {"Columns=RowNumbers:400;Symbol:900;Last:800;\r\n", "Columns", "RowNumbers:400;Symbol:900;Last:800;"},
        {"Foo=1\r\nTrailingRows\r\nTrailingRows=7\r\n", "TrailingRows", "7"},
        {"TrailingRows=2\r\nTrailingRows=5\r\n", "TrailingRows", "5"},
        // The Grid page's range: the grid never grows without bound.
        {"TrailingRows=2147483647\r\n", "TrailingRows", "500"},
        {"TrailingRows=-3\r\n", "TrailingRows", "0"},
        {"Formulas=1,1:=a=b\r\n", "Formulas", "1,1:=a=b;"},
        // A last line without its line end is read all the same.
        {"Notes=4:x\r\nFormatting=0,0:1,,,,,,,,,,,,,,,;", "Formatting",
         "0,0:1,0,16777215,32768,16777215,255,16711680,16777215,Arial,FALSE,FALSE,10,Left,6,TRUE,;"},
        {"Symbols=IBM:1,;\r\nwindow=1;2;3;4\r\n", "Window", "0;0;500;380;FALSE;FALSE"},
        {"ShowToolBar=FALSE\r\n", "ShowToolBar", "FALSE"},
        {"", "ShowToolBar", "TRUE"},
        {"", "TrailingRows", "1"},
    };
    for (const auto& c : cases) {
        List list;
        list.doc.trailingRows = 9;
        list.doc.showToolBar = false;
        list.Read(QByteArray(c.text));
        EXPECT_EQ(Line(list, c.key), QString::fromLatin1(c.value)) << c.text;
    }
    // "Window=" gives the next new list its place.
    List list;
    list.Read("Window=10;20;640;480;TRUE\r\nMovementOnReturnKey=0\r\n");
    CListDocument next;
    list.files.ApplyToDocument(next);
    EXPECT_EQ(std::make_tuple(next.left, next.top, next.width, next.height, next.maximized, next.movementOnReturnKey),
              std::make_tuple(10, 20, 640, 480, 1, 0));
}

TEST(ListFile, OlderFormOnlyBeforeAnyLineOfAList)
{
    // A section line first: the older form, imported whole.
    const QString path = halvtest::tempRoot() + QStringLiteral("/third.wat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; written elsewhere\r\n[Tech]\r\nRectLeft=77\r\nSymbols=IBM,\r\nSymbolNumbers=2,\r\n");
    file.close();
    List list;
    ASSERT_TRUE(list.files.ReadListFile(path));
    EXPECT_EQ(list.doc.left, 77);
    EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(2), QStringLiteral("IBM"));

    // After lines of a list it is a line not understood, kept with the
    // lines after it: an import would drop the list's own lines that follow.
    List current;
    current.Read("TrailingRows=4\r\n[Tech]\r\nRectLeft=77\r\nSymbols=IBM:2,;\r\n");
    EXPECT_EQ(current.doc.trailingRows, 4);
    EXPECT_EQ(current.doc.left, 0);
    EXPECT_EQ(current.doc.tables.symbols.GetSymbolAt(2), QStringLiteral("IBM"));
    EXPECT_EQ(current.doc.keptLines, (QList<QByteArray>{"[Tech]", "RectLeft=77"}));
    EXPECT_EQ(current.files.LastRead().linesNotUnderstood, 2);
}

TEST(ListFile, OlderListImports)
{
    ListFileInfo info;
    info.listName = QStringLiteral("Tech");
    info.columnNames = QStringList{QStringLiteral("Last"), QStringLiteral("Volume"), QStringLiteral("Trade Volume"),
                                   QStringLiteral("Split #1"), QStringLiteral("52 Week Low")};
    info.symbols = QStringList{QStringLiteral("IBM"), QStringLiteral("MSFT"), QStringLiteral("DELL")};
    info.symbolNumbers = {1, 3};
    info.annotations = QStringList{QStringLiteral("Tech"), QStringLiteral("#Banks")};
    info.annoNumbers = {2, 5};
    info.alerts = QStringList{QStringLiteral("IBM^Enabled^when the Last Price is greater than or equal to 120.5"),
                              QStringLiteral("IBM^Disabled^when the News is received"),
                              QStringLiteral("MSFT^Enabled^no condition"),
                              QStringLiteral("MSFT^Enabled^when the Price is 30")};
    info.alertCount = 4;
    info.maximized = true;
    info.windowRect = QRect(10, 20, 300, 200);
    const QString path = halvtest::tempRoot() + QStringLiteral("/older.wat");
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(path, info));

    List list;
    CSettings::SETTINGS global = *list.doc.tables.settings.GetEntry(0, 0);
    global.fontFace = QStringLiteral("Courier");
    global.background = 0x112233;
    global.precision = 3;
    list.doc.tables.settings.SetEntry(0, 0, global);
    ASSERT_TRUE(list.files.ReadListFile(path));

    EXPECT_EQ(Line(list, "Columns"),
              QStringLiteral("RowNumbers:300;Symbol:1000;Last:1000;Volume:1000;Tick Vol:1000;Split1 Date:1000;"
                             "Split1 Ratio:1000;52wk Low:1000;"));
    EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(3), QStringLiteral("MSFT"));
    EXPECT_FALSE(list.doc.tables.symbols.HasSymbol(QStringLiteral("DELL")));
    // DELL, without a row, and the alert without a condition are told; the
    // alert is kept.
    EXPECT_EQ(list.files.LastRead().itemsSkipped, 1);
    EXPECT_EQ(list.files.LastRead().linesNotUnderstood, 1);
    EXPECT_EQ(std::count_if(list.doc.keptLines.begin(), list.doc.keptLines.end(),
                            [](const QByteArray& kept) { return kept.contains("no condition"); }),
              1);
    EXPECT_TRUE(list.files.LossText(path).contains(QStringLiteral("1 item(s)")));
    EXPECT_EQ(Line(list, "Annotations"), QStringLiteral("2:#Tech;5:#Banks;"));
    EXPECT_EQ(Line(list, "Alerts"),
              QStringLiteral("IBM:Last,>=,120.500000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;"
                             "IBM:Latest Headline,=,1.000000,FALSE,TRUE,0,FALSE,,FALSE,FALSE,;"
                             "MSFT:Last,=,30.000000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;"));
    EXPECT_EQ(Line(list, "Window"), QStringLiteral("10;20;300;200;TRUE;FALSE"));
    // The colours and font stay; the next write is the current form.
    const CSettings::SETTINGS* after = list.doc.tables.settings.GetEntry(0, 0);
    EXPECT_EQ(after->fontFace, QStringLiteral("Courier"));
    EXPECT_EQ(after->background, 0x112233u);
    EXPECT_TRUE(list.files.BuildListText().startsWith(QStringLiteral("Window=")));
}

// An older list with a section besides its own: only the list's section is
// the list (as the other programs read it); the rest is kept as comments and
// told, wherever it stands.
TEST(ListFile, AnOlderListsOtherSectionsStandInForNothing)
{
    const QByteArray older = ReadData(QStringLiteral("older_list.wat"));
    ASSERT_FALSE(older.isEmpty());
    const QByteArray other = "[Backup]\r\nSymbols=EVIL,\r\nSymbolNumbers=2,\r\nRectLeft=999\r\n";
    QByteArray before = older;
    before.replace("[Tech]\r\n", other + "[Tech]\r\n");
    QByteArray inNameSection = older;
    inNameSection.replace("QuoteboardName=Tech\r\n", "QuoteboardName=Tech\r\nSymbols=EVIL,\r\nSymbolNumbers=2,\r\n");
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"After", older + other},
        {"Before", before},
        {"ASecondOfItsName", older + "[tech]\r\nSymbols=EVIL,\r\nSymbolNumbers=2,\r\nRectLeft=999\r\n"},
        {"InTheNamingSection", inNameSection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = halvtest::tempRoot() + QStringLiteral("/sections-%1.wat").arg(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();

        List list;
        ASSERT_TRUE(list.files.ReadListFile(path));
        EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
        EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(3), QStringLiteral("MSFT"));
        EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(4), QStringLiteral("DELL"));
        EXPECT_FALSE(list.doc.tables.symbols.HasSymbol(QStringLiteral("EVIL")));
        EXPECT_EQ(list.doc.left, 10);
        EXPECT_FALSE(list.files.LastRead().HasLeftOut());
        EXPECT_TRUE(list.files.LossText(path).contains(QStringLiteral("not understood")))
            << list.files.LossText(path).toStdString();
        const QByteArray written = list.Text();
        EXPECT_TRUE(written.contains("\r\n;Symbols=EVIL,\r\n;SymbolNumbers=2,\r\n")) << written.constData();

        // The list's other reader takes the same symbols.
        ListFileInfo info;
        ASSERT_TRUE(CQuoteboardReg::ReadListFile(path, info));
        EXPECT_EQ(info.symbols, (QStringList{"IBM", "MSFT", "DELL"}));
    }
}

TEST(ListFile, SaveWritesWholeOrNothing)
{
    List list;
    list.doc.tables.symbols.AddSymbol(QStringLiteral("IBM"), 1, true);
    const QString path = halvtest::tempRoot() + QStringLiteral("/saved.wat");
    ASSERT_TRUE(list.files.SaveListFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), list.Text());
    EXPECT_FALSE(list.files.SaveListFile(halvtest::tempRoot() + QStringLiteral("/missing/folder/x.wat")));
    // A file marked read-only is not replaced, the superuser's neither.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = list.Text();
    list.doc.tables.symbols.AddSymbol(QStringLiteral("MSFT"), 2, true);
    EXPECT_FALSE(list.files.SaveListFile(path));
    EXPECT_TRUE(list.files.LastError().contains(QStringLiteral("read-only"))) << list.files.LastError().toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

namespace {

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = halvtest::tempRoot() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ListFile, FilesWithoutAListLineAreRefusedAndOtherLineEndsRead)
{
    QByteArray random(4096, '\0');
    uint32_t x = 2463534242u;
    for (char& c : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    const QByteArray list = "Symbols=IBM:1,;MSFT:3,;\r\nFormulas=2,2:=1+1;\r\nAlerts=IBM:Last,>=,1,TRUE;\r\n";
    QByteArray crOnly = list;
    crOnly.replace("\r\n", "\r");
    const struct {
        const char* name;
        QByteArray bytes;
        bool isList;
    } cases[] = {
        {"random", random, false},
        {"empty", QByteArray(), false},
        {"no keys", "Hello there\r\nfoo=bar\r\n=\r\n", false},
        {"crlf", list, true},
        {"cr only", crOnly, true},
        {"older form", "[Tech]\r\nSymbols=IBM,\r\n", true},
    };
    for (const auto& c : cases) {
        const QString path = WriteFile(QStringLiteral("file.wat"), c.bytes);
        QString why;
        EXPECT_EQ(CQuoteboardFileManager::IsListFile(path, why), c.isList) << c.name;
        EXPECT_EQ(why.isEmpty(), c.isList) << c.name << ": " << why.toStdString();
        EXPECT_EQ(FileBytes(path), c.bytes) << c.name;
    }
    // CR alone ends lines as CR LF does: nothing of the list is lost.
    List fromCr;
    fromCr.Read(crOnly);
    List fromCrLf;
    fromCrLf.Read(list);
    EXPECT_EQ(fromCr.Text(), fromCrLf.Text());
    EXPECT_EQ(fromCr.doc.tables.symbols.GetSymbolAt(3), QStringLiteral("MSFT"));
    EXPECT_EQ(fromCr.doc.formulas.GetFormulaText(2, 2), QStringLiteral("=1+1"));
    EXPECT_FALSE(fromCr.files.LastRead().HasLosses());
    QString why;
    EXPECT_FALSE(CQuoteboardFileManager::IsListFile(halvtest::tempRoot() + QStringLiteral("/none.wat"), why));
    EXPECT_FALSE(why.isEmpty());
    // Every line over the limit: nothing can be read, and the user hears why.
    const QByteArray overlong = "Notes=" + QByteArray(qb::kMaxListLine, 'n') + "\r\n";
    const QString tooLong = WriteFile(QStringLiteral("long.wat"), overlong + overlong);
    EXPECT_FALSE(CQuoteboardFileManager::IsListFile(tooLong, why));
    EXPECT_TRUE(why.contains(QStringLiteral("2 line(s) longer"))) << why.toStdString();
}

TEST(ListFile, WhatAReadLeavesOutIsCountedForTheUser)
{
    // 100,000 rows: those beyond the last list row are left out and counted.
    QByteArray symbols = "Symbols=";
    for (int row = 1; row <= 100000; ++row)
        symbols += "S" + QByteArray::number(row) + ':' + QByteArray::number(row) + ",;";
    List big;
    big.Read(symbols + "\r\n");
    EXPECT_EQ(big.doc.tables.symbols.GetSymbolAt(qb::kMaxRow), QStringLiteral("S65535"));
    EXPECT_EQ(big.doc.tables.symbols.GetSymbolCount(), qb::kMaxRow);
    EXPECT_EQ(big.files.LastRead().itemsSkipped, 100000 - qb::kMaxRow);
    EXPECT_TRUE(big.files.LossText(QStringLiteral("big.wat")).contains(QStringLiteral("34465 item(s)")))
        << big.files.LossText(QStringLiteral("big.wat")).toStdString();

    // Lines not understood, and lines over the limit, which are never kept whole.
    const QByteArray overlong(qb::kMaxListLine + 1, 'A');
    List odd;
    odd.Read("Foo=1\r\nno equals\r\nNotes=" + overlong + "\r\nSymbols=IBM:1,;\r\nAnnotations=" + overlong
             + "\r\n");
    EXPECT_EQ(odd.files.LastRead().linesNotUnderstood, 2);
    EXPECT_EQ(odd.files.LastRead().linesTooLong, 2);
    EXPECT_EQ(odd.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    EXPECT_FALSE(odd.files.LossText(QStringLiteral("odd.wat")).isEmpty());

    // A clean list tells nothing.
    List clean;
    clean.Read(ReadData(QStringLiteral("current_full.wat")));
    EXPECT_FALSE(clean.files.LastRead().HasLosses());
    EXPECT_TRUE(clean.files.LossText(QStringLiteral("clean.wat")).isEmpty());
}

TEST(ListFile, AFileWithLinesTooLongToReadIsNotSavedOver)
{
    const QByteArray bytes = "Symbols=IBM:1,;\r\nNotes=" + QByteArray(qb::kMaxListLine, 'n') + "\r\nFoo=kept\r\n";
    const QString path = WriteFile(QStringLiteral("overlong.wat"), bytes);
    const QString link = halvtest::tempRoot() + QStringLiteral("/overlong-link.wat");
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(path, link));
    List list;
    ASSERT_TRUE(list.files.ReadListFile(path));
    EXPECT_EQ(list.files.LastRead().linesTooLong, 1);
    const QString told = list.files.LossText(path);
    EXPECT_TRUE(told.contains(QStringLiteral("1 line(s) longer")) && told.contains(QStringLiteral("another name")))
        << told.toStdString();
    // A save over the file, by its name or another way to it, would lose the
    // line: refused, saying why, and the file stays as it was.
    for (const QString& target : {path, link}) {
        EXPECT_FALSE(list.files.WriteListFile(target)) << target.toStdString();
        EXPECT_TRUE(list.files.LastError().contains(QStringLiteral("another name"))) << list.files.LastError().toStdString();
        EXPECT_EQ(FileBytes(path), bytes);
    }
    // Saved under another name, the list is whole but for that line.
    const QString other = halvtest::tempRoot() + QStringLiteral("/overlong-copy.wat");
    ASSERT_TRUE(list.files.WriteListFile(other)) << list.files.LastError().toStdString();
    List copy;
    ASSERT_TRUE(copy.files.ReadListFile(other));
    EXPECT_EQ(copy.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    EXPECT_TRUE(FileBytes(other).contains("\r\nFoo=kept\r\n"));
    EXPECT_EQ(copy.files.LastRead().linesTooLong, 0);
    // A list read from a file it could read whole saves anywhere.
    ASSERT_TRUE(copy.files.WriteListFile(other)) << copy.files.LastError().toStdString();
}

// The bound is on a line's own bytes: the mark an import keeps an older line
// behind is not counted. An older line as long as the bound is kept whole,
// the list saves over its file, and reads and saves again byte for byte.
TEST(ListFile, AnOlderLineAsLongAsTheBoundIsKeptWhole)
{
    const QByteArray longLine = "X=" + QByteArray(qb::kMaxListLine - 2, 'x');
    const QString path = WriteFile(QStringLiteral("older-long.wat"),
                                   "[QuoteboardName]\r\nQuoteboardName=Tech\r\n[Tech]\r\nColumnNames=Last,\r\n"
                                   "Symbols=IBM,\r\nSymbolNumbers=1,\r\n" + longLine + "\r\n");
    List list;
    ASSERT_TRUE(list.files.ReadListFile(path));
    EXPECT_EQ(list.files.LastRead().linesTooLong, 0);
    EXPECT_EQ(list.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    ASSERT_TRUE(list.files.WriteListFile(path)) << list.files.LastError().toStdString();
    const QByteArray saved = FileBytes(path);
    EXPECT_TRUE(saved.endsWith("\r\n;" + longLine + "\r\n"));
    List again;
    ASSERT_TRUE(again.files.ReadListFile(path));
    EXPECT_EQ(again.files.LastRead().linesTooLong, 0);
    EXPECT_EQ(again.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    ASSERT_TRUE(again.files.WriteListFile(path)) << again.files.LastError().toStdString();
    EXPECT_TRUE(FileBytes(path) == saved);

    // At the bound, in either form: the mark alone is not counted.
    const QByteArray full(qb::kMaxListLine, 'y');
    const struct {
        const char* name;
        QByteArray file;
        int tooLong;
    } cases[] = {
        {"as long as the bound", "Symbols=IBM:1,;\r\n" + full + "\r\n", 0},
        {"one byte more", "Symbols=IBM:1,;\r\n" + full + "y\r\n", 1},
        {"as long behind the mark", "Symbols=IBM:1,;\r\n;" + full + "\r\n", 0},
        {"one byte more behind the mark", "Symbols=IBM:1,;\r\n;" + full + "y\r\n", 1},
        {"older, one byte more", "[Tech]\r\nSymbols=IBM,\r\nSymbolNumbers=1,\r\n" + full + "y\r\n", 1},
        {"older, as long behind the mark", "[Tech]\r\nSymbols=IBM,\r\nSymbolNumbers=1,\r\n;" + full + "\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List bound;
        bound.Read(c.file);
        EXPECT_EQ(bound.files.LastRead().linesTooLong, c.tooLong);
        EXPECT_EQ(bound.doc.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
        const bool keptWhole = std::any_of(bound.doc.keptLines.cbegin(), bound.doc.keptLines.cend(),
                                           [](const QByteArray& line) { return line.size() >= qb::kMaxListLine; });
        EXPECT_EQ(keptWhole, c.tooLong == 0);
    }
}

TEST(ListFile, HostileValuesReadInBoundedTime)
{
    // A 10 MB annotation: one pass over it.
    const QByteArray text(10 * 1024 * 1024, 'x');
    List annotated;
    annotated.Read("Annotations=1:#" + text + ";\r\nSymbols=IBM:2,;\r\n");
    EXPECT_EQ(annotated.doc.tables.annotations.GetText(1).size(), text.size() + 1);
    EXPECT_EQ(annotated.doc.tables.symbols.GetSymbolAt(2), QStringLiteral("IBM"));

    // One symbol in every row.
    QByteArray rows = "Symbols=IBM:";
    for (int row = 1; row <= qb::kMaxRow; ++row)
        rows += QByteArray::number(row) + ',';
    List everywhere;
    everywhere.Read(rows + ";\r\n");
    EXPECT_EQ(everywhere.doc.tables.symbols.GetRowCount(QStringLiteral("IBM")), qb::kMaxRow);
    EXPECT_EQ(everywhere.doc.tables.symbols.GetSymbolAt(qb::kMaxRow), QStringLiteral("IBM"));

    // "Columns" naming one column 10,000 times shows it once.
    QByteArray columns = "Columns=Symbol:1000;";
    for (int i = 0; i < 10000; ++i)
        columns += "Last:800;";
    List repeated;
    repeated.Read(columns + "\r\n");
    EXPECT_EQ(Line(repeated, "Columns"), QStringLiteral("RowNumbers:300;Symbol:1000;Last:800;"));

    // 65,535 formulas, each naming the next, the last the first: a ring.
    QByteArray ring = "Symbols=IBM:1,;\r\nColumns=Symbol:1000;Last:800;Mine:800;\r\nFormulas=";
    for (int row = 1; row <= qb::kMaxRow; ++row)
        ring += QByteArray::number(row) + ",3:=" + QByteArray::number(row % qb::kMaxRow + 1) + "[Mine]+1;";
    List ringed;
    ringed.Read(ring + "\r\n");
    EXPECT_EQ(ringed.doc.formulas.Formulas().size(), size_t(qb::kMaxRow));
    EXPECT_FALSE(ringed.doc.formulas.GetFormulaCellText(1, 3, 2).isEmpty());
}

TEST(ListFile, AlertAddressesAreKeptAsStored)
{
    const QByteArray alerts = "Alerts=IBM:Last,>=,1.000000,TRUE,TRUE,0,FALSE,,TRUE,FALSE,x@y,z;"
                              "MSFT:Last,<=,2.000000,TRUE,TRUE,0,FALSE,,TRUE,FALSE,a@b.c;\r\n";
    List list;
    list.Read("Columns=Symbol:1000;Last:800;\r\n" + alerts);
    const CAlertsMap::A_INFO* kept = list.doc.alerts.Alert(QStringLiteral("IBM"), 0, CAlertsMap::kLive);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->emailAddress, QStringLiteral("x@y,z"));
    EXPECT_FALSE(IsUsableEmailAddress(kept->emailAddress));
    EXPECT_TRUE(list.Text().contains(alerts)) << list.Text().constData();
    // A fired alert never mails to it; a sound address goes through.
    EXPECT_EQ(FiredAlert::Parse(list.doc.alerts.FiredAlertText(QStringLiteral("IBM"), 0, 2, 2, 2, 2)).emailAddress,
              QString());
    EXPECT_EQ(FiredAlert::Parse(list.doc.alerts.FiredAlertText(QStringLiteral("MSFT"), 0, 1, 1, 1, 1)).emailAddress,
              QStringLiteral("a@b.c"));
}

TEST(ListFile, AChangeOnDiskByAnotherProgramIsSeen)
{
    const QString path = WriteFile(QStringLiteral("shared.wat"), "Symbols=IBM:1,;\r\n");
    List mine;
    ASSERT_TRUE(mine.files.ReadListFile(path));
    EXPECT_FALSE(mine.files.ChangedOnDisk(path));
    // The same size and time, other bytes: only the hash tells.
    QFile file(path);
    const QDateTime time = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("Symbols=XOM:1,;\r\n");
    file.setFileTime(time, QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(mine.files.ChangedOnDisk(path));
    // Our own save is the new state; another file is not ours to judge.
    ASSERT_TRUE(mine.files.WriteListFile(path));
    EXPECT_FALSE(mine.files.ChangedOnDisk(path));
    EXPECT_FALSE(mine.files.ChangedOnDisk(WriteFile(QStringLiteral("other.wat"), "x")));
    // A failed save says why.
    EXPECT_FALSE(mine.files.WriteListFile(halvtest::tempRoot() + QStringLiteral("/missing/shared.wat")));
    EXPECT_FALSE(mine.files.LastError().isEmpty());
}

TEST(ProgramSettings, DefaultsStoreAndReload)
{
    RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("RunCounts"));
    {
        // No key: the defaults, the folders made by their look-ups.
        RegDeleteTree(HKEY_CURRENT_USER, kSettingsKey);
        CQuoteboardFileManager files;
        const auto& s = files.GetSettings();
        EXPECT_EQ(s.backupInterval, 10u);
        EXPECT_EQ(s.width, 500u);
        EXPECT_EQ(s.height, 380u);
        EXPECT_EQ(s.moveOnReturn, 1u);
        EXPECT_EQ(s.defaultColumnNames.left(12), QStringLiteral("Symbol;Name;"));
        EXPECT_TRUE(s.myListsFolder.endsWith(QLatin1Char('/')));
        EXPECT_TRUE(s.backupsFolder.endsWith(QStringLiteral("/Backups")));
    }
    // The look-ups made the key; the exit wrote the rest into it.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("Width"), 0), 500u);

    {
        CListDocument doc;
        CQuoteboardFileManager files;
        files.ApplyToDocument(doc);
        doc.width = 640;
        doc.height = 480;
        files.GetSettings().runCounts = 7;
        // A save stores the settings before it reads them again.
        ASSERT_TRUE(QDir().mkpath(halvtest::tempRoot() + QStringLiteral("/lists")));
        ASSERT_TRUE(files.SaveListFile(halvtest::tempRoot() + QStringLiteral("/lists/a.wat")));
        EXPECT_EQ(files.GetSettings().runCounts, 7u);
        EXPECT_EQ(files.GetSettings().myListsFolder, halvtest::tempRoot() + QStringLiteral("/lists/"));
    }
    CListDocument next;
    CQuoteboardFileManager files;
    files.ApplyToDocument(next);
    EXPECT_EQ(std::make_pair(next.width, next.height), std::make_pair(640, 480));

    // Stored values of another type or too long fall back to the defaults.
    RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("Height"), QStringLiteral("12345"));
    RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("DefaultColumnNames"),
                               QString(300, QLatin1Char('x')));
    files.LoadSettings();
    EXPECT_EQ(files.GetSettings().height, 380u);
    EXPECT_EQ(files.GetSettings().defaultColumnNames.left(7), QStringLiteral("Symbol;"));
}

// While the list runs, other programs set values under its key: the bar a
// new lists folder, another list its place, someone removes one. The list's
// end, after a save or without one, writes back only what the list itself
// changed, and what the key lacks.
TEST(ProgramSettings, TheEndAndASaveWriteOnlyWhatTheListChanged)
{
    RegDeleteTree(HKEY_CURRENT_USER, kSettingsKey);
    { CQuoteboardFileManager first; }
    ASSERT_TRUE(QDir().mkpath(halvtest::tempRoot() + QStringLiteral("/lists")));
    const auto text = [](const QString& name) { return RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey, name); };
    const auto number = [](const char* name) {
        return RegistryStore::readDword(RegRoot::CurrentUser, kSettingsKey, QString::fromLatin1(name), 99);
    };
    for (const int saved : {0, 1}) {
        SCOPED_TRACE(saved ? "a save, then the end" : "the end alone");
        const QString lists = halvtest::tempRoot() + QStringLiteral("/set elsewhere %1/").arg(saved);
        const QString backups = halvtest::tempRoot() + QStringLiteral("/backups elsewhere %1").arg(saved);
        const QString columns = QStringLiteral("Symbol;Last;%1;").arg(saved ? QStringLiteral("Bid") : QStringLiteral("Ask"));
        {
            CListDocument doc;
            CQuoteboardFileManager files;
            files.ApplyToDocument(doc);
            doc.height = 400 + saved;
            files.GetSettings().runCounts = 5 + uint32_t(saved);
            if (saved)
                ASSERT_TRUE(files.SaveListFile(halvtest::tempRoot() + QStringLiteral("/lists/settings.wat")));
            doc.left = 12 + saved;
            // Meanwhile, elsewhere.
            RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, kMyWatchListsValue, lists);
            RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("Watch List Backups"), backups);
            RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("DefaultColumnNames"), columns);
            RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("Width"), 777 + saved);
            RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, QStringLiteral("ShowTips"));
        }
        EXPECT_EQ(text(kMyWatchListsValue), lists);
        EXPECT_EQ(text(QStringLiteral("Watch List Backups")), backups);
        EXPECT_EQ(text(QStringLiteral("DefaultColumnNames")), columns);
        EXPECT_EQ(number("Width"), 777u + uint32_t(saved));
        // The list's own changes, before the save and after it.
        EXPECT_EQ(number("Height"), 400u + uint32_t(saved));
        EXPECT_EQ(number("RunCounts"), 5u + uint32_t(saved));
        EXPECT_EQ(number("LeftPosition"), 12u + uint32_t(saved));
        // What the key lacks is written.
        EXPECT_EQ(number("ShowTips"), 1u);
    }
}
