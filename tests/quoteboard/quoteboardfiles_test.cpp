// The watch list program with large and hostile list files, and with a list
// that another program changes: what the user is told, and that a file which
// is no list is never overwritten.
#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"
#include "quoteboard/quoteboardfixture.h"
#include "support/commalocale.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace halv;
using namespace halvtest::quoteboard;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString WriteBytes(const QString& name, const QByteArray& bytes)
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/lists");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QStringList Texts(const DialogScript& script)
{
    QStringList texts;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        texts << r.text;
    return texts;
}

} // namespace

TEST_F(Quoteboard, AHundredThousandRowListOpensWithTheRowsNotKeptTold)
{
    QString symbols;
    for (int row = 1; row <= 100000; ++row)
        symbols += QStringLiteral("Q%1:%1,;").arg(row);
    const QString path = WriteList(QStringLiteral("Huge"), kColumns, symbols, QString());
    DialogScript script;
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    // Rows 0 to the last list row, the trailing row and the hidden entry row.
    EXPECT_EQ(app.Frame()->View().Grid().GetRowCount(), qb::kMaxRow + 3);
    EXPECT_EQ(d.tables.symbols.GetSymbolAt(qb::kMaxRow), QStringLiteral("Q65535"));
    const QStringList told = Texts(script);
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("34465")) && told[0].contains(path)) << told[0].toStdString();
    EXPECT_FALSE(app.Frame()->grab().isNull());
    // Nothing was changed by opening it: closing asks nothing.
    EXPECT_FALSE(d.IsModified());
    app.Frame()->close();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
}

TEST_F(Quoteboard, TrailingRowsAreClampedAndGrowTheGridAtOnce)
{
    const QString path =
        WriteList(QStringLiteral("Trailing"), kColumns, QStringLiteral("IBM:2,;FAR:65525,;"), QString());
    QByteArray bytes = Bytes(path);
    bytes.replace("TrailingRows=1\r\n", "TrailingRows=2147483647\r\n");
    WriteBytes(QStringLiteral("Trailing.wat"), bytes);
    DialogScript script;
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    CQuoteboardView& view = app.Frame()->View();
    EXPECT_EQ(d.trailingRows, qb::kMaxTrailingRows);
    EXPECT_EQ(view.Grid().GetRowCount(), 65525 + qb::kMaxTrailingRows + 2);
    // A paste far down grows the grid once, row caches with it; the rows
    // after the last list row are left out and the user is told.
    view.Grid().SetFocusCell(qb::kMaxRow - 9, 1);
    QString lines;
    for (int i = 0; i < 20; ++i)
        lines += QStringLiteral("P%1\r\n").arg(i);
    view.PasteText(lines);
    EXPECT_EQ(d.tables.symbols.GetSymbolAt(qb::kMaxRow), QStringLiteral("P9"));
    EXPECT_EQ(view.Grid().GetRowCount(), qb::kMaxRow + qb::kMaxTrailingRows + 2);
    EXPECT_EQ(d.cellTexts.size(), size_t(view.Grid().GetRowCount()));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("10 pasted line(s)"))) << script.last()->text.toStdString();
}

TEST_F(Quoteboard, FilesThatAreNoListAreRefusedByNameAndLeftAsTheyAre)
{
    QByteArray random(2048, '\0');
    uint32_t x = 88172645u;
    for (char& c : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x | 0x80); // no line end, no "=": nothing of a list
    }
    const QString noList = WriteBytes(QStringLiteral("Noise.wat"), random);
    DialogScript script;
    CQuoteboardApp& app = Start({noList});
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    const DialogRecord refusal = *script.last();
    EXPECT_TRUE(refusal.text.contains(noList)) << refusal.text.toStdString();
    EXPECT_TRUE(refusal.text.contains(QStringLiteral("no line of a watch list"))) << refusal.text.toStdString();
    // The window keeps its fresh list, under its own name: a save cannot
    // reach the refused file.
    EXPECT_TRUE(app.Document()->GetPathName().isEmpty());
    EXPECT_EQ(Bytes(noList), random);
    QMessageBox shown(QMessageBox::Warning, refusal.caption, refusal.text, QMessageBox::Ok);
    shown.adjustSize();
    EXPECT_TRUE(shown.grab().save(halvtest::outputDir() + QStringLiteral("/quoteboard-list-refused.png")));

    // CR alone ends lines: the list reads whole.
    QByteArray crOnly = Bytes(WriteList(QStringLiteral("Cr"), kColumns, QStringLiteral("IBM:1,;MSFT:2,;"), QString()));
    crOnly.replace("\r\n", "\r");
    const QString cr = WriteBytes(QStringLiteral("Cr.wat"), crOnly);
    ASSERT_TRUE(app.Document()->OnOpenDocument(cr));
    EXPECT_EQ(app.Document()->tables.symbols.GetSymbolAt(2), QStringLiteral("MSFT"));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(Bytes(cr), crOnly);
}

TEST_F(Quoteboard, TwoEditorsOfOneListAskBeforeTheSecondSave)
{
    const QString path = WriteList(QStringLiteral("Shared"), kColumns, QStringLiteral("IBM:1,;"), QString());
    DialogScript script;
    CQuoteboardApp& first = Start({path});
    // The second is told the list is open in another window; No opens it anyway.
    script.answerMessageBox(IDNO);
    CQuoteboardApp& second = Start({path});
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("\"%1\" is already open. Would to like to view it?").arg(path));
    CQuoteboardDoc& a = *first.Document();
    CQuoteboardDoc& b = *second.Document();
    EXPECT_EQ(b.tables.symbols.GetSymbolAt(1), QStringLiteral("IBM"));
    // An unchanged list asks nothing.
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(b.IsModified());
    const int before = script.count(DialogKind::MessageBox);

    a.tables.symbols.AddSymbol(QStringLiteral("GOOG"), 2, true);
    a.SetModifiedFlag();
    ASSERT_TRUE(a.OnSaveDocument(path));
    EXPECT_EQ(script.count(DialogKind::MessageBox), before);
    b.tables.symbols.AddSymbol(QStringLiteral("AAPL"), 2, true);
    b.SetModifiedFlag();
    // No: the other program's list stays, this one stays changed.
    script.answerMessageBox(IDNO);
    EXPECT_FALSE(b.OnSaveDocument(path));
    ASSERT_EQ(script.count(DialogKind::MessageBox), before + 1);
    EXPECT_TRUE(script.last()->text.contains(QStringLiteral("changed by another program")));
    EXPECT_TRUE(Bytes(path).contains("GOOG"));
    EXPECT_TRUE(b.IsModified());
    // Yes: saved over it, and the next save of the same window asks nothing.
    script.answerMessageBox(IDYES);
    ASSERT_TRUE(b.OnSaveDocument(path));
    EXPECT_TRUE(Bytes(path).contains("AAPL"));
    ASSERT_TRUE(b.OnSaveDocument(path));
    EXPECT_EQ(script.count(DialogKind::MessageBox), before + 2);

    // A save the system refuses names its cause; the edits stay.
    a.SetModifiedFlag();
    EXPECT_FALSE(a.OnSaveDocument(halvtest::tempRoot() + QStringLiteral("/gone/Shared.wat")));
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("The watch list could not be saved to")));
    EXPECT_FALSE(script.last()->text.section(QStringLiteral("\n\n"), 1).isEmpty()) << script.last()->text.toStdString();
    EXPECT_TRUE(a.IsModified());
}

TEST(QuoteboardView, RowsMadeOnFirstUseReadAsRowsWrittenAtOnce)
{
    // Rows 1 to 300 hold symbols; row 8's note makes the rebuild write it at
    // once, the others are made when first used: both must read alike.
    QString symbols;
    for (int row = 1; row <= 300; ++row)
        symbols += QStringLiteral("S%1:%1,;").arg(row);
    const QString path =
        WriteList(QStringLiteral("Lazy"), kColumns + QStringLiteral("Notes:800;"), symbols, QStringLiteral("5:#Group;"));
    CQuoteboardDoc d(false);
    CQuoteboardView view(d);
    d.SetWindows(nullptr, &view);
    ASSERT_TRUE(d.Files().ReadListFile(path));
    d.tables.notes.SetNote(8, QStringLiteral("note"));
    view.ResetView();
    CQuoteboardGrid& grid = view.Grid();
    const int symbol = d.tables.columns.GetPosition(d.symbolId);
    const int notes = d.tables.columns.GetPosition(d.notesId);
    const int last = d.tables.columns.GetLastShownPosition();
    ASSERT_GT(symbol, 0);
    ASSERT_GT(notes, symbol);
    EXPECT_TRUE(grid.IsRowPending(250));
    // The caches hold the row as written, before any cell is made.
    EXPECT_EQ(d.cellTexts[250][size_t(symbol)], QStringLiteral("S250"));
    EXPECT_EQ(d.cellTexts[250][0], QStringLiteral("250"));
    EXPECT_EQ(d.cellStates[250][size_t(last)], qbapp::kStateSame);

    // Rows grown after the rebuild start their caches anew; the rows left
    // pending still come out whole.
    view.GrowRows(grid.GetRowCount() + 5);
    for (int row : {250, 260}) {
        EXPECT_EQ(grid.GetItemText(row, 0), QString::number(row));
        EXPECT_EQ(grid.GetItemText(row, symbol), QStringLiteral("S%1").arg(row));
        EXPECT_EQ(grid.GetItemText(row, notes), QString());
        for (int c = 1; c <= last; ++c) {
            const unsigned mask = ~unsigned(GVIS_SELECTED | GVIS_FOCUSED);
            EXPECT_EQ(grid.GetItemState(row, c) & mask, grid.GetItemState(8, c) & mask) << row << "," << c;
            EXPECT_EQ(grid.IsCellEditable(row, c), grid.IsCellEditable(8, c)) << row << "," << c;
            EXPECT_EQ(grid.GetItemBkColour(row, c), grid.GetItemBkColour(8, c)) << row << "," << c;
            EXPECT_EQ(grid.GetItemFgColour(row, c), grid.GetItemFgColour(8, c)) << row << "," << c;
            EXPECT_EQ(grid.GetItemFont(row, c), grid.GetItemFont(8, c)) << row << "," << c;
            EXPECT_EQ(grid.GetItemFormat(row, c), grid.GetItemFormat(8, c)) << row << "," << c;
        }
    }
    EXPECT_TRUE(grid.GetItemState(250, symbol + 1) & GVIS_READONLY);
    EXPECT_FALSE(grid.GetItemState(250, symbol) & GVIS_READONLY);
    EXPECT_EQ(grid.GetItemText(8, notes), QStringLiteral("note"));
    // The annotation row is drawn across, its text in the symbol column.
    EXPECT_TRUE(grid.IsRowSpanned(5));
    EXPECT_EQ(grid.GetItemText(5, 1), QStringLiteral("#Group"));
    d.SetWindows(nullptr, nullptr);
}

namespace {

// A list with what its reader does not use: an alert with a decimal comma,
// lines of other programs and a key of the older form.
QByteArray ListWithForeignParts(const QString& name)
{
    const QString path = WriteList(name, kColumns, QStringLiteral("IBM:1,;"), QString(),
                                   QStringLiteral("30;30;700;420;FALSE;FALSE"),
                                   QStringLiteral("IBM:Last,>=,120,5,TRUE,FALSE,0,FALSE,,FALSE,FALSE,;"));
    return Bytes(path) + "MyKey=1\r\n[Section]\r\n; comment\r\nFont=Courier\r\n";
}

} // namespace

TEST_F(Quoteboard, AListMovedWhileOpenIsSavedWithWhatItKeptAndTheMovedCopyIsLeftAlone)
{
    int round = 0;
    halvtest::InEachLocale([&] {
        const QString locale = QString::number(++round);
        const QByteArray text = ListWithForeignParts(QStringLiteral("Moving"));
        const QString path = WriteBytes(QStringLiteral("Moving %1.wat").arg(locale), text);
        DialogScript script;
        CQuoteboardApp& app = Start({path});
        CQuoteboardDoc& d = *app.Document();
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_TRUE(script.last()->text.contains(QStringLiteral("3 line(s) not understood"))) << script.last()->text.toStdString();
        const QString moved = QFileInfo(path).absolutePath() + QStringLiteral("/Moved %1.wat").arg(locale);
        ASSERT_TRUE(QFile::rename(path, moved));
        d.tables.symbols.AddSymbol(QStringLiteral("MSFT"), 2, true);
        d.SetModifiedFlag();

        // No: nothing is written, the list stays changed.
        script.answerMessageBox(IDNO);
        EXPECT_FALSE(d.OnSaveDocument(path));
        ASSERT_EQ(script.count(DialogKind::MessageBox), 2);
        EXPECT_EQ(script.last()->text, qb::Text(qbapp::kGoneFromDisk).arg(path));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(d.IsModified());

        // Yes: written there again with all it kept; the moved copy is as it was.
        script.answerMessageBox(IDYES);
        ASSERT_TRUE(d.OnSaveDocument(path));
        EXPECT_EQ(Bytes(moved), text);
        const QByteArray saved = Bytes(path);
        EXPECT_TRUE(saved.contains("\r\nSymbols=IBM:1,;MSFT:2,;\r\n")) << saved.constData();
        EXPECT_TRUE(saved.contains("\r\nAlerts=IBM:Last,>=,120,5,TRUE,FALSE,0,FALSE,,FALSE,FALSE,;\r\n")) << saved.constData();
        EXPECT_TRUE(saved.endsWith("\r\nMyKey=1\r\n[Section]\r\n; comment\r\nFont=Courier\r\n")) << saved.constData();
        EXPECT_FALSE(d.IsModified());
        // The next save finds its own file and asks nothing.
        ASSERT_TRUE(d.OnSaveDocument(path));
        EXPECT_EQ(script.count(DialogKind::MessageBox), 3);
        EXPECT_EQ(Bytes(path), saved);
        app.Frame()->close();
    });
}

TEST(QuoteboardSave, AFullDiskRefusesTheSaveWithAMessageAndTheListStaysWhole)
{
    const QString mountPoint = halvtest::tempRoot() + QStringLiteral("/small");
    const QByteArray text = ListWithForeignParts(QStringLiteral("Full"));
    const int status = halvtest::OnSmallDisk(mountPoint, "64k", [&] {
        const QString path = mountPoint + QStringLiteral("/Full.wat");
        if (!halvtest::WriteWholeFile(path, text))
            return 10;
        CQuoteboardDoc d(false);
        if (!d.Files().ReadListFile(path))
            return 11;
        if (!halvtest::FillDisk(mountPoint))
            return 12;
        int step = 0;
        halvtest::InEachLocale([&] {
            DialogScript script;
            for (int row = 2; row <= 200; ++row)
                d.tables.symbols.AddSymbol(QStringLiteral("S%1").arg(row), row, true);
            d.SetModifiedFlag();
            if (d.OnSaveDocument(path))
                step = step ? step : 13;
            else if (script.count(DialogKind::MessageBox) != 1
                     || !script.last()->text.startsWith(QStringLiteral("The watch list could not be saved to \"%1\"").arg(path))
                     || !script.last()->text.contains(QStringLiteral("No space left on device")))
                step = step ? step : 14;
            if (!d.IsModified())
                step = step ? step : 15;
            if (Bytes(path) != text)
                step = step ? step : 16;
            // No half-written temporary stays beside it.
            if (QDir(mountPoint).entryList(QDir::Files).size() != 2)
                step = step ? step : 17;
        });
        return step;
    });
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no small file system could be mounted here";
    EXPECT_EQ(status, 0) << "step that failed: " << status;
}
