/*
 * Exercises the storage of watch lists in .wat files: writing a record, reading it back, scanning
 * the lists folder and saving under a chosen name. A file comes in two forms, an INI form that
 * holds the whole record and a key-value form from which only the symbols are taken. Typically a
 * test takes the folder from CQuoteboardReg, puts a file there by WriteListFile or as raw bytes,
 * reads it into a ListFileInfo and compares field by field. Where a dialog is expected, a
 * DialogScript has to exist before the call, as it answers and records the dialogs.
 */
#include "common/listfileinfo.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/profilefile.h"
#include "platform/registrystore.h"
#include "support/casename.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

using namespace halv;

namespace {

const QString kOpenError =
    QStringLiteral("Error opening one of the Quoteboards. Please close the application and try again.");

// Asks a new CQuoteboardReg on each call, so the result follows a registry value that a test
// changes halfway. The path ends in a slash, and callers append the bare file name to it.
QString listsFolder()
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    return folder;
}

// The ASSERT leaves only this helper, not the test that called it, so a failed open is reported
// while the test runs on. The file is closed, and so flushed, when the helper returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Gives the raw bytes with CR LF kept, as the file is not opened in text mode. A file that cannot
// be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record with every field away from its default.
ListFileInfo sampleList()
{
    ListFileInfo info;
    info.listName = "Tech Stocks";
    info.fontName = "Courier New";
    info.fontSize = 11;
    info.underline = true;
    info.strikeOut = true;
    info.bold = true;
    info.italic = true;
    info.upTickColor = 0x00FF00;
    info.downTickColor = 0x0000FF;
    info.annoTextColor = 0x123456;
    info.annoBackColor = 0x654321;
    info.backColor = 0x101010;
    info.textColor = 0xEEEEEE;
    info.lockedColumns = 2;
    info.windowRect = QRect(-20, 30, 640, 480);
    info.maximized = true;
    info.columnNames = {"Symbol", "Last", "Expiration Date"};
    info.columnWidths = {"5.875", "7.125", "8.0"};
    info.symbols = {"IBM", "MSFT", "QQQ"};
    info.annotations = {"Tech", "#Banks"};
    // Symbols and annotations share one run of numbers: 1, 2 and 5 go to the symbols, 3 and 4 to
    // the annotations.
    info.symbolNumbers = {1, 2, 5};
    info.annoNumbers = {3, 4};
    info.showHighlight = true;
    info.showDecimal = false;
    info.alerts = {"IBM^Enabled^when the Last Price is greater than or equal to 120.5",
                   "MSFT^Disabled^when the News is received"};
    // The count is a field of its own, not derived from the array. It has to equal the two alerts
    // above, or the record would not come back equal from a file.
    info.alertCount = 2;
    info.alwaysOnTop = true;
    return info;
}

// Compares with EXPECT and not ASSERT, so one run reports all the fields that differ. A field
// added to ListFileInfo needs a line here and a non-default value in sampleList, or its loss in a
// round trip goes unnoticed.
void expectSameList(const ListFileInfo& a, const ListFileInfo& b)
{
    EXPECT_EQ(a.listName, b.listName);
    EXPECT_EQ(a.fontName, b.fontName);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.underline, b.underline);
    EXPECT_EQ(a.strikeOut, b.strikeOut);
    EXPECT_EQ(a.bold, b.bold);
    EXPECT_EQ(a.italic, b.italic);
    EXPECT_EQ(a.upTickColor, b.upTickColor);
    EXPECT_EQ(a.downTickColor, b.downTickColor);
    EXPECT_EQ(a.annoTextColor, b.annoTextColor);
    EXPECT_EQ(a.annoBackColor, b.annoBackColor);
    EXPECT_EQ(a.backColor, b.backColor);
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.lockedColumns, b.lockedColumns);
    EXPECT_EQ(a.windowRect, b.windowRect);
    EXPECT_EQ(a.maximized, b.maximized);
    EXPECT_EQ(a.columnNames, b.columnNames);
    EXPECT_EQ(a.columnWidths, b.columnWidths);
    EXPECT_EQ(a.symbols, b.symbols);
    EXPECT_EQ(a.annotations, b.annotations);
    EXPECT_EQ(a.symbolNumbers, b.symbolNumbers);
    EXPECT_EQ(a.annoNumbers, b.annoNumbers);
    EXPECT_EQ(a.showHighlight, b.showHighlight);
    EXPECT_EQ(a.showDecimal, b.showDecimal);
    EXPECT_EQ(a.alerts, b.alerts);
    EXPECT_EQ(a.alertCount, b.alertCount);
    EXPECT_EQ(a.alwaysOnTop, b.alwaysOnTop);
}

} // namespace

TEST(ListFileInfo, DefaultsKeepAlwaysOnTop)
{
    ListFileInfo info = sampleList();
    info.SetDefaults();
    EXPECT_TRUE(info.alwaysOnTop);
    // The one field that SetDefaults leaves alone is set by hand, after which the record must
    // equal a new one.
    info.alwaysOnTop = false;
    ListFileInfo fresh;
    expectSameList(info, fresh);

    EXPECT_EQ(fresh.fontName, "Arial");
    EXPECT_EQ(fresh.windowRect, QRect(0, 0, 500, 384));
    EXPECT_EQ(fresh.columnNames,
              QStringList({"News", "Tick Trend", "Symbol", "Change", "Last", "Volume", "Bid", "Ask",
                           "High", "Low", "Bid Volume", "Ask Volume", "Trade Volume", "Time"}));
    // Positions 11 and 12 are Ask Volume and Trade Volume. Widths are kept as text, so "8.00" here
    // and the "8.0" among the defaults of reading compare as different.
    EXPECT_EQ(fresh.columnWidths.at(11), "8.00");
    EXPECT_EQ(fresh.columnWidths.at(12), "6.00");
    EXPECT_TRUE(fresh.symbols.isEmpty());
    EXPECT_TRUE(fresh.showDecimal);
}

TEST(ListFileInfo, WritesTheIniFormExactly)
{
    ListFileInfo info;
    info.listName = "Tech";
    info.symbols = {"IBM", "MSFT"};
    info.symbolNumbers = {1, 3};
    info.alerts = {"IBM^Enabled^when the News is received"};
    info.alertCount = 2; // more than the array holds: only key 0 is written
    info.windowRect = QRect(10, 20, 300, 200);
    const QString path = listsFolder() + "Tech.wat";
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(path, info));

    // The comparison is byte for byte, so key order and line ends count too. The section is named
    // after the list, colours are plain decimal numbers (49152 is 0xC000, 12632256 is 0xC0C0C0),
    // each list entry is followed by a comma, also the last, and Maximized is written as 0 where
    // the other flags use FALSE or TRUE.
    const QByteArray expected = "[QuoteboardName]\r\n"
                                "QuoteboardName=Tech\r\n"
                                "[Tech]\r\n"
                                "Font=Arial\r\n"
                                "IsBold=FALSE\r\n"
                                "IsItalic=FALSE\r\n"
                                "IsUnderline=FALSE\r\n"
                                "IsStrikeOut=FALSE\r\n"
                                "FontSize=8\r\n"
                                "Background=0\r\n"
                                "Foreground=16777215\r\n"
                                "UpTick=49152\r\n"
                                "DownTick=192\r\n"
                                "AnnoBackground=12632256\r\n"
                                "AnnoForeground=0\r\n"
                                "LockColumns=0\r\n"
                                "RectLeft=10\r\n"
                                "RectTop=20\r\n"
                                "RectWidth=300\r\n"
                                "RectHeight=200\r\n"
                                "Maximized=0\r\n"
                                "ColumnNames=News,Tick Trend,Symbol,Change,Last,Volume,Bid,Ask,High,Low,"
                                "Bid Volume,Ask Volume,Trade Volume,Time,\r\n"
                                "ColumnWidths=1.625,5.875,5.875,7.5,7.125,7.125,7.125,7.25,7.25,7.25,"
                                "7.625,8.00,6.00,4.75,\r\n"
                                "Symbols=IBM,MSFT,\r\n"
                                "Annotations=\r\n"
                                "SymbolNumbers=1,3,\r\n"
                                "AnnoNumbers=\r\n"
                                "ShowHighlight=FALSE\r\n"
                                "ShowDecimal=TRUE\r\n"
                                "Alerts=2\r\n"
                                "AlertNumber0=IBM^Enabled^when the News is received\r\n"
                                "AlwaysOnTop=FALSE\r\n";
    EXPECT_EQ(readFile(path), expected);
}

TEST(ListFileInfo, RoundTripsTheIniForm)
{
    const QString path = listsFolder() + "Tech Stocks.wat";
    ListFileInfo written = sampleList();
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(path, written));

    ListFileInfo read;
    read.alwaysOnTop = false;
    EXPECT_TRUE(CQuoteboardReg::ReadListFile(path, read));
    expectSameList(read, written);

    // The defaults round-trip too, once named.
    ListFileInfo plain;
    plain.listName = "Plain";
    plain.symbols = {"A", "B"};
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(listsFolder() + "p.wat", plain));
    // The target starts full of other values, so a key that is skipped on reading shows up as a
    // leftover. Here alwaysOnTop has to go from true to false.
    ListFileInfo back = sampleList();
    CQuoteboardReg::ReadListFile(listsFolder() + "p.wat", back);
    expectSameList(back, plain);
}

TEST(ListFileInfo, ReadingDiffersWhereTheFormSaysSo)
{
    const QString folder = listsFolder();

    // A list of just INDU is written as the key's default, and read like a
    // file without the key: its "Symbols=" line holds no entry.
    ListFileInfo indu;
    indu.listName = "Index";
    indu.symbols = {"INDU"};
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(folder + "index.wat", indu));
    // The same record serves the three reads below, so each read must replace what the one before
    // it left.
    ListFileInfo read;
    CQuoteboardReg::ReadListFile(folder + "index.wat", read);
    EXPECT_EQ(read.listName, "Index");
    EXPECT_TRUE(read.symbols.isEmpty());

    // The old column name is renamed on reading, not on writing.
    ListFileInfo old;
    old.listName = "Options";
    old.columnNames = {"Symbol", "Execution Date", "Last"};
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(folder + "options.wat", old));
    EXPECT_TRUE(readFile(folder + "options.wat").contains("ColumnNames=Symbol,Execution Date,Last,\r\n"));
    CQuoteboardReg::ReadListFile(folder + "options.wat", read);
    EXPECT_EQ(read.columnNames, QStringList({"Symbol", "Expiration Date", "Last"}));

    // A list named "Default" takes its file's name.
    ListFileInfo unnamed;
    unnamed.listName = "Default";
    unnamed.symbols = {"IBM"};
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(folder + "Mine.wat", unnamed));
    CQuoteboardReg::ReadListFile(folder + "Mine.wat", read);
    EXPECT_EQ(read.listName, "Mine");
}

// Writing over a file changes the keys it sets and keeps the others. After three alerts and then
// one, AlertNumber1 and AlertNumber2 still hold a1 and a2, and only the count of 1 keeps them from
// being read back.
TEST(ListFileInfo, AlertKeysBeyondTheCountStay)
{
    const QString path = listsFolder() + "alerts.wat";
    ListFileInfo info;
    info.listName = "Alerts";
    info.symbols = {"IBM"};
    info.alerts = {"a0", "a1", "a2"};
    info.alertCount = 3;
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(path, info));

    info.alerts = {"b0"};
    info.alertCount = 1;
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(path, info));

    ProfileFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.value("Alerts", "Alerts", ""), "1");
    EXPECT_EQ(file.value("Alerts", "AlertNumber0", ""), "b0");
    EXPECT_EQ(file.value("Alerts", "AlertNumber1", ""), "a1");
    EXPECT_EQ(file.value("Alerts", "AlertNumber2", ""), "a2");

    ListFileInfo read;
    CQuoteboardReg::ReadListFile(path, read);
    EXPECT_EQ(read.alertCount, 1);
    EXPECT_EQ(read.alerts, QStringList({"b0"}));
}

TEST(ListFileInfo, AlertCountIsReadAsStoredWithoutRunningAway)
{
    const QString path = listsFolder() + "count.wat";
    // The count is the largest signed 32-bit number, while the section has three keys: Symbols,
    // Alerts and AlertNumber0. A reader that looped up to the count would fill memory with empty
    // alerts.
    writeFile(path, "[QuoteboardName]\r\nQuoteboardName=C\r\n[C]\r\nSymbols=IBM,\r\n"
                    "Alerts=2147483647\r\nAlertNumber0=x\r\n");
    ListFileInfo read;
    CQuoteboardReg::ReadListFile(path, read);
    // The stored count comes back unchanged although the array is far shorter, so code that walks
    // the alerts must go by the array's size and not by alertCount.
    EXPECT_EQ(read.alertCount, 2147483647);
    ASSERT_FALSE(read.alerts.isEmpty());
    EXPECT_EQ(read.alerts.first(), "x");
    EXPECT_LE(read.alerts.size(), 4); // never more than the section's keys

    // A missing key inside the count reads as an empty alert.
    writeFile(path, "[QuoteboardName]\r\nQuoteboardName=C\r\n[C]\r\nAlerts=3\r\n"
                    "AlertNumber0=x\r\nAlertNumber2=z\r\n");
    CQuoteboardReg::ReadListFile(path, read);
    // Positions are kept: AlertNumber1 is missing, so an empty text fills index 1 and z stays at
    // index 2.
    EXPECT_EQ(read.alerts, QStringList({"x", "", "z"}));
}

namespace {

// One text and what its Symbols line yields. No value means that no complete line was found; an
// empty text means that the line is there but holds no usable entry.
struct SymbolsLineCase {
    const char* name;
    QByteArray text;
    std::optional<QString> symbols;
};

struct ListFileSymbolsLine : ::testing::TestWithParam<SymbolsLineCase> {};

} // namespace

TEST_P(ListFileSymbolsLine, OfTheKeyValueForm)
{
    // An entry ends at a semicolon, and its symbol is the part before the colon, given back with a
    // comma after it. From "IBM:1;MSFT:3,4;" comes "IBM,MSFT,", the numbers being dropped.
    EXPECT_EQ(CQuoteboardReg::SymbolsFromListText(GetParam().text), GetParam().symbols);
}

// The cases mark the edges of that rule. An entry without a colon keeps its place with an empty
// symbol, so "IBM;MSFT:2;" gives ",MSFT,". Text after the last semicolon is dropped, which is why
// the INI value "INDU," yields nothing, and a line without a line end does not count as found.
INSTANTIATE_TEST_SUITE_P(ListFileInfo, ListFileSymbolsLine,
                         ::testing::Values(
                             SymbolsLineCase{"CRLF", "Columns=Symbol:90;\r\nSymbols=IBM:1;MSFT:3,4;\r\nAnnotations=\r\n", "IBM,MSFT,"},
                             SymbolsLineCase{"LFOnly", "Columns=Symbol:90;\nSymbols=IBM:1;MSFT:3,4;\nAnnotations=\n", "IBM,MSFT,"},
                             SymbolsLineCase{"LastLineLF", "Symbols=IBM:1;MSFT:3;\n", "IBM,MSFT,"},
                             SymbolsLineCase{"TextAfterTheLastEntry", "Symbols=IBM:1;MSF\r\n", "IBM,"},
                             SymbolsLineCase{"EntryWithoutColon", "Symbols=IBM;MSFT:2;\r\n", ",MSFT,"},
                             SymbolsLineCase{"EmptyLineCRLF", "Symbols=\r\nX=1\r\n", ""},
                             SymbolsLineCase{"EmptyLineLF", "Symbols=\nX=1\n", ""},
                             SymbolsLineCase{"INIValue", "Symbols=INDU,\r\n", ""},
                             SymbolsLineCase{"NoLineEnd", "Symbols=IBM:1;", std::nullopt},
                             SymbolsLineCase{"NoLine", "Window=1;2;3;4;FALSE;FALSE\r\n", std::nullopt}),
                         halvtest::CaseName());

TEST(ListFileInfo, ReadsSymbolsOfAKeyValueFileWithEitherLineEnd)
{
    const QByteArray crlf = "Window=10;20;500;380;FALSE;TRUE\r\nTrailingRows=1\r\n"
                            "Columns=Symbol:90;Last:80;\r\nSymbols=IBM:1;MSFT:3;\r\n"
                            "Annotations=\r\nFormatting=\r\n";
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    for (const auto& [fileName, text] : {std::pair{"Current.wat", crlf}, std::pair{"Linux.WAT", lf}}) {
        const QString path = listsFolder() + fileName;
        writeFile(path, text);
        ListFileInfo read;
        read.alwaysOnTop = false;
        EXPECT_TRUE(CQuoteboardReg::ReadListFile(path, read));
        EXPECT_EQ(read.symbols, QStringList({"IBM", "MSFT"})) << fileName;
        // This form carries no list name, so the file name without its extension is used.
        EXPECT_EQ(read.listName, QFileInfo(path).completeBaseName());
        // Nothing else is taken from this form: the rest are the defaults of
        // reading, whose columns and row numbers differ from SetDefaults.
        ListFileInfo defaults;
        defaults.alwaysOnTop = false;
        defaults.listName = read.listName;
        defaults.symbols = read.symbols;
        defaults.columnNames = {"News", "Symbol", "Tick Trend", "Change", "Last", "Volume", "Bid", "Ask",
                                "High", "Low", "Bid Volume", "Ask Volume", "Trade Volume", "Time"};
        defaults.columnWidths = {"1.625", "5.875", "5.875", "7.5", "7.125", "7.125", "7.125",
                                 "7.25", "7.25", "7.25", "7.625", "8.0", "6.0", "4.75"};
        defaults.symbolNumbers = {1};
        // The whole record is compared, which shows that Window and Columns in the text have no
        // effect: the rectangle stays at its default and does not become 10, 20, 500, 380.
        expectSameList(read, defaults);
        EXPECT_EQ(readFile(path), text); // reading changes nothing
    }

    // Without a "Symbols=" line the list holds INDU.
    const QString bare = listsFolder() + "bare.wat";
    writeFile(bare, "Window=10;20;500;380\r\n");
    ListFileInfo read;
    CQuoteboardReg::ReadListFile(bare, read);
    EXPECT_EQ(read.symbols, QStringList({"INDU"}));
}

TEST(ListFileInfo, AFileThatCannotBeReadIsReported)
{
    DialogScript script;
    // A filled record shows that a failed read does not leave the caller's old values: the name
    // comes from the path, the symbols become INDU and the font goes back to Arial.
    ListFileInfo read = sampleList();
    EXPECT_FALSE(CQuoteboardReg::ReadListFile(listsFolder() + "missing.wat", read));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, kOpenError);
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(read.listName, "missing");
    EXPECT_EQ(read.symbols, QStringList({"INDU"}));
    EXPECT_EQ(read.fontName, "Arial");

    // A folder in place of the file is no file either.
    QDir().mkpath(listsFolder() + "folder.wat");
    EXPECT_FALSE(CQuoteboardReg::ReadListFile(listsFolder() + "folder.wat", read));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 2);
}

TEST(ListFileInfo, FolderScanFindsWatFilesInAnyCase)
{
    CQuoteboardReg reg;
    QStringList entries;
    EXPECT_FALSE(reg.ScanListFolder(entries)); // empty folder
    EXPECT_TRUE(entries.isEmpty());

    const QString folder = listsFolder();
    ListFileInfo tech;
    tech.listName = "Tech";
    tech.symbols = {"IBM", "MSFT"};
    ASSERT_TRUE(CQuoteboardReg::WriteListFile(folder + "a.wat", tech));
    writeFile(folder + "B.WAT", "Symbols=QQQ:1;\n");
    writeFile(folder + "c.Wat", "Symbols=\r\n");
    // Neither this file nor the next ends in ".wat": the next is named just "wat", with no dot.
    // The folder d.wat has the right ending but is no file.
    writeFile(folder + "notes.txt", "Symbols=X:1;\n");
    writeFile(folder + "wat", "Symbols=Y:1;\n");
    QDir().mkpath(folder + "d.wat");

    QStringList fileNames;
    EXPECT_TRUE(reg.ReadListFolder(entries, fileNames));
    ASSERT_EQ(entries.size(), fileNames.size());
    QMap<QString, QString> byFile;
    for (int i = 0; i < entries.size(); ++i)
        byFile.insert(fileNames[i], entries[i]);
    // An entry is the list name and then the symbols, each with a comma after it. Tech comes from
    // inside its file, B and c from the file names; c has no symbols and gives just "c,".
    // Comparing maps keeps the scan order out of the result.
    const QMap<QString, QString> expected{{"a.wat", "Tech,IBM,MSFT,"}, {"B.WAT", "B,QQQ,"}, {"c.Wat", "c,"}};
    EXPECT_EQ(byFile, expected);

    // The lists folder is the one the registry names.
    const QString other = halvtest::tempRoot() + "/Other Lists";
    QDir().mkpath(other);
    writeFile(other + "/Only.wat", "Symbols=SPY:1;\r\n");
    // The same reg object is used before and after this change, so the folder has to be looked up
    // again for the next scan and not kept from the first.
    CHalvRegBase::WriteRegString("Software\\Halv\\HalvNyro\\Applications\\Quoteboard\\My Watch Lists", other);
    QStringList scanned;
    EXPECT_TRUE(reg.ScanListFolder(scanned));
    EXPECT_EQ(scanned, QStringList({"Only,SPY,"}));

    ListFileInfo byName;
    // The name is given without folder or extension and must lead to Only.wat in the folder just
    // set.
    EXPECT_TRUE(reg.ReadListFileByName("Only", byName));
    EXPECT_EQ(byName.symbols, QStringList({"SPY"}));
}

TEST(ListFileInfo, SaveAsWritesIntoTheListsFolder)
{
    DialogScript script;
    CQuoteboardReg reg;
    ListFileInfo info = sampleList();
    ASSERT_TRUE(reg.SaveListFileAs("Tech Stocks", info));
    EXPECT_EQ(script.shown().size(), 0u);

    ListFileInfo read;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(listsFolder() + "Tech Stocks.wat", read));
    expectSameList(read, info);

    // A name that would leave the folder is refused.
    EXPECT_FALSE(reg.SaveListFileAs("../escape", info));
    EXPECT_FALSE(QFileInfo::exists(listsFolder() + "../escape.wat"));
}

TEST(ListFileInfo, SaveAsAsksForAFileWhenTheFolderIsMissing)
{
    const QString valuePath = "Software\\Halv\\HalvNyro\\Applications\\Quoteboard\\My Watch Lists";
    // The folder is named in the registry but not created, which is what sends SaveListFileAs to
    // the file dialog.
    const QString gone = halvtest::tempRoot() + "/gone";
    CHalvRegBase::WriteRegString(valuePath, gone);
    const QString chosenFolder = halvtest::tempRoot() + "/chosen";
    QDir().mkpath(chosenFolder);

    ListFileInfo info = sampleList();
    {
        // Each script lives in a block of its own, so the counts of the first case do not run into
        // the second. The answer is set before the call that opens the dialog.
        DialogScript script;
        script.answerFile(chosenFolder + "/Picked.wat");
        EXPECT_TRUE(CQuoteboardReg().SaveListFileAs("Tech", info));
        ASSERT_EQ(script.count(DialogKind::SaveFile), 1);
        const DialogRecord rec = script.shown(DialogKind::SaveFile).front();
        EXPECT_EQ(rec.fileName, "Tech");
        EXPECT_EQ(rec.defaultExt, "wat");
        EXPECT_EQ(rec.filter, "Watch List Files (*.wat)|*.wat||");
        EXPECT_TRUE(rec.flags & OFN_OVERWRITEPROMPT);
        EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    }
    ListFileInfo read;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(chosenFolder + "/Picked.wat", read));
    // The file is called Picked and the name passed in was Tech, but the record keeps its own list
    // name, Tech Stocks, inside the file.
    expectSameList(read, info);
    EXPECT_EQ(listsFolder(), chosenFolder + "/");

    // The successful save has made the chosen folder the lists folder, so the registry value must
    // be set back or the next save would find a folder and ask nothing.
    CHalvRegBase::WriteRegString(valuePath, gone);
    {
        DialogScript script;
        script.cancelFile();
        EXPECT_FALSE(CQuoteboardReg().SaveListFileAs("Tech", info));
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, "Wrong or Non-Existing Path Path. Your watch list is NOT saved.");
        EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST(ListFileInfo, FailedWritesAreReportedAndLeaveTheFileAlone)
{
    const QString folder = listsFolder();
    const ListFileInfo info = sampleList();
    // The old content has another list name and section than the record, so even a partial write
    // would change the bytes.
    const QByteArray old = "[QuoteboardName]\r\nQuoteboardName=Old\r\n[Old]\r\nSymbols=IBM,\r\n";

    // A read-only file (no write bit, which binds the superuser too).
    const QString readOnly = folder + "readonly.wat";
    writeFile(readOnly, old);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_FALSE(CQuoteboardReg::WriteListFile(readOnly, info));
    EXPECT_EQ(readFile(readOnly), old);

    // No folder to write into: the "folder" is a file.
    const QString blocker = folder + "blocker";
    writeFile(blocker, "x");
    EXPECT_FALSE(CQuoteboardReg::WriteListFile(blocker + "/list.wat", info));
    EXPECT_EQ(readFile(blocker), "x");

    // A target that cannot be read as a file.
    QDir().mkpath(folder + "dir.wat");
    EXPECT_FALSE(CQuoteboardReg::WriteListFile(folder + "dir.wat", info));
    EXPECT_TRUE(QFileInfo(folder + "dir.wat").isDir());

    // A list name that cannot name a section.
    const QString bad = folder + "bad.wat";
    writeFile(bad, old);
    // Either name would spoil the section header: the empty one gives "[]", and in "[a]b]" the
    // name would end at the first bracket. The rest of the record is good, so the refusal can only
    // come from the name.
    for (const QString& name : {QString(), QStringLiteral("a]b")}) {
        ListFileInfo badName = info;
        badName.listName = name;
        EXPECT_FALSE(CQuoteboardReg::WriteListFile(bad, badName)) << name.toStdString();
        EXPECT_EQ(readFile(bad), old);
    }

    // Save-as passes the failure on.
    EXPECT_FALSE(CQuoteboardReg().SaveListFileAs("readonly", info));
    // Save-as turns the name into readonly.wat in the lists folder, so this is the file made
    // above, and it must still be unchanged.
    EXPECT_EQ(readFile(readOnly), old);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An older list whose lines come in different encodings: each line is read
// in its own, so a Latin-1 annotation leaves the UTF-8 name and font as
// written, and the other way round.
TEST(ListFileInfo, AnOlderListReadsEachLineInItsOwnEncoding)
{
    // In the annotation line the byte E8 is followed by a plain m, which UTF-8 does not allow, so
    // that line is Latin-1: E8, FB and E9 are è, û and é. The name is valid UTF-8 with C3 A9 for
    // é; taken as Latin-1 it would read CafÃ©s. The literal is split after E9 because the e that
    // follows is a hex digit and would become part of the escape.
    const struct {
        const char* what;
        QByteArray text;
    } files[] = {
        {"a Latin-1 line among UTF-8 ones",
         "[QuoteboardName]\r\nQuoteboardName=Caf\xC3\xA9s\r\n[Caf\xC3\xA9s]\r\nFont=Fran\xC3\xA7ois Sans\r\n"
         "Symbols=IBM,MSFT,\r\nAnnotations=cr\xE8me br\xFBl\xE9" "e,\r\nAlerts=1\r\nAlertNumber0=\xE2\x82\xAC 5\r\n"},
        {"a last line cut inside a character",
         "[QuoteboardName]\r\nQuoteboardName=Caf\xC3\xA9s\r\n[Caf\xC3\xA9s]\r\nFont=Fran\xC3\xA7ois Sans\r\n"
         "Symbols=IBM,MSFT,\r\nAnnotations=cr\xE8me br\xFBl\xE9" "e,\r\nAlerts=1\r\nAlertNumber0=\xE2\x82\xAC 5\r\n"
         "; note \xE2\x82"},
    };
    // The second text ends in E2 82, the first two of the three bytes of €. That broken last line
    // must not change how the lines before it are read.
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const QString path = listsFolder() + "mixed.wat";
        writeFile(path, f.text);
        ListFileInfo read;
        ASSERT_TRUE(CQuoteboardReg::ReadListFile(path, read));
        // The name is also looked up as the section's name, so the two lines have to be decoded
        // alike or the fields below would not be found.
        EXPECT_EQ(read.listName, QStringLiteral("Cafés"));
        EXPECT_EQ(read.fontName, QStringLiteral("François Sans"));
        EXPECT_EQ(read.symbols, QStringList({"IBM", "MSFT"}));
        EXPECT_EQ(read.annotations, QStringList({QStringLiteral("crème brûlée")}));
        EXPECT_EQ(read.alerts, QStringList({QStringLiteral("€ 5")}));
    }
}
