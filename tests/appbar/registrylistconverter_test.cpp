// The one-time conversion of registry watch lists into ".wat" files.
#include "appbar/registrylistconverter.h"
#include "common/quoteboardreg.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// A list is one subkey below the key that holds all lists. Registry paths split at the backslash
// alone, so "Tech/Energy" stays one key with a slash in its name and makes no second level.
QString listKey(const QString& name)
{
    return CRegistryListConverter::QuoteboardsKey() + QLatin1Char('\\') + name;
}

// Writes one value as text, the form most settings of an old list take. Lists inside a value are
// comma separated and the tests pass them with a closing comma, as in "IBM,XOM,MSFT,", which must
// not yield an empty last item.
void putText(const QString& list, const QString& name, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, listKey(list), name, text);
}

// Stores a rectangle as 16 bytes: left, top, right and bottom as little-endian 32-bit numbers,
// whatever the byte order of the machine. Right and bottom are edges, not a width and height.
void putRect(const QString& list, const QString& name, qint32 l, qint32 t, qint32 r, qint32 b)
{
    QByteArray data(16, '\0');
    qToLittleEndian<qint32>(l, data.data());
    qToLittleEndian<qint32>(t, data.data() + 4);
    qToLittleEndian<qint32>(r, data.data() + 8);
    qToLittleEndian<qint32>(b, data.data() + 12);
    RegistryStore::writeValue(RegRoot::CurrentUser, listKey(list), {name, REG_BINARY_T, data});
}

// Asks for the folder anew at each call, so a test sees the setting as it is at that moment.
// Callers append a file name directly, so they count on the path ending in a separator.
QString listsFolder()
{
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    return folder;
}

// Opens without text mode, so line ends come back exactly as stored and two results can be
// compared byte for byte.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The list of the old "Tech/Energy" key with most of its values.
void storeTechList()
{
    const QString list = QStringLiteral("Tech/Energy");
    putText(list, QStringLiteral("ColumnNames"), QStringLiteral("Symbol,Last,"));
    putText(list, QStringLiteral("ColumnWidths"), QStringLiteral("5.875,7.125,"));
    putText(list, QStringLiteral("SymbolNames"), QStringLiteral("IBM,XOM,MSFT,"));
    putText(list, QStringLiteral("AnnotationLines"), QStringLiteral("Oil,"));
    // Row numbers pair with their texts by position. Here IBM is in row 1, XOM in row 3 and MSFT
    // in row 4, and the gap at row 2 belongs to the annotation "Oil".
    putText(list, QStringLiteral("RowNumbersOfSymbols"), QStringLiteral("1,3,4,"));
    putText(list, QStringLiteral("RowNumbersOfAnnotationLines"), QStringLiteral("2,"));
    putText(list, QStringLiteral("FontName"), QStringLiteral("Courier New"));
    putText(list, QStringLiteral("FontPointSize"), QStringLiteral("10"));
    putText(list, QStringLiteral("Bold"), QStringLiteral("1"));
    // Colours are decimal text: 65280 is 0x00FF00. No down tick colour is stored here, so the
    // first test can see its default next to stored ones.
    putText(list, QStringLiteral("UpTickColor"), QStringLiteral("65280"));
    putText(list, QStringLiteral("BackColor"), QStringLiteral("12632256"));
    putText(list, QStringLiteral("LockedColumns"), QStringLiteral("1"));
    putText(list, QStringLiteral("HorizaontalGridLinesDisplayed"), QStringLiteral("1"));
    putRect(list, QStringLiteral("RectPosition"), 10, 20, 610, 420);
    // Unlike the text values around it, this one is four raw bytes. The length is given because
    // the literal holds zero bytes: without it the array would end after the first byte.
    RegistryStore::writeValue(RegRoot::CurrentUser, listKey(list),
                              {QStringLiteral("Maximized"), REG_BINARY_T, QByteArray("\x01\0\0\0", 4)});
    // The count says 3, but entries are written for numbers 0 and 2 alone. The gap at 1 checks
    // that a missing alert is skipped and does not end the reading.
    RegistryStore::writeDword(RegRoot::CurrentUser, listKey(list), QStringLiteral("Alerts"), 3);
    putText(list, QStringLiteral("AlertNumber0"), QStringLiteral("IBM,Last,>,100"));
    putText(list, QStringLiteral("AlertNumber2"), QStringLiteral("XOM,Last,<,50"));
}

} // namespace

TEST(RegistryListConverter, ConvertsOnceAndTheSecondStartDoesNothing)
{
    storeTechList();
    // This key has a single value, so whatever else its file holds must come from the converter's
    // defaults.
    putText(QStringLiteral("Growth"), QStringLiteral("SymbolNames"), QStringLiteral("NVDA,"));

    CRegistryListConverter converter;
    const auto first = converter.ConvertRegistryLists(nullptr);
    EXPECT_EQ(first.found, 2);
    EXPECT_EQ(first.converted, 2);
    EXPECT_EQ(first.kept, 0);
    EXPECT_TRUE(first.progressShown);
    // "Growth" was stored second but is reported first, so the result does not follow the order of
    // writing. The slash of "Tech/Energy" cannot stand in a file name and has become a dash.
    EXPECT_EQ(first.files, (QStringList{"Growth.wat", "Tech-Energy.wat"}));
    // With both lists converted, the key above them goes too. That leaves the second run below
    // nothing to find.
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, CRegistryListConverter::QuoteboardsKey()));

    ListFileInfo tech;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(listsFolder() + QStringLiteral("Tech-Energy.wat"), tech));
    EXPECT_EQ(tech.listName, QStringLiteral("Tech-Energy"));
    EXPECT_EQ(tech.symbols, (QStringList{"IBM", "XOM", "MSFT"}));
    EXPECT_EQ(tech.columnNames, (QStringList{"Symbol", "Last"}));
    EXPECT_EQ(tech.columnWidths, (QStringList{"5.875", "7.125"}));
    EXPECT_EQ(tech.annotations, QStringList{"Oil"});
    EXPECT_EQ(tech.symbolNumbers, (QList<quint32>{1, 3, 4}));
    EXPECT_EQ(tech.annoNumbers, QList<quint32>{2});
    EXPECT_EQ(tech.fontName, QStringLiteral("Courier New"));
    EXPECT_EQ(tech.fontSize, 10);
    EXPECT_TRUE(tech.bold);
    EXPECT_FALSE(tech.italic);
    EXPECT_EQ(tech.upTickColor, 65280u);
    EXPECT_EQ(tech.downTickColor, 0x0000C0u);
    EXPECT_EQ(tech.backColor, 12632256u);
    EXPECT_EQ(tech.lockedColumns, 1);
    // The stored edges become a size: 610 - 10 gives the width 600, and 420 - 20 gives the height
    // 400.
    EXPECT_EQ(tech.windowRect, QRect(10, 20, 600, 400));
    EXPECT_TRUE(tech.maximized);
    EXPECT_FALSE(tech.showHighlight);
    EXPECT_TRUE(tech.showDecimal);
    EXPECT_EQ(tech.alerts, (QStringList{"IBM,Last,>,100", "XOM,Last,<,50"}));
    // The count is that of the alerts found, 2, and not the 3 the registry claimed.
    EXPECT_EQ(tech.alertCount, 2);

    // The defaults of an old list stand where its key had no value.
    ListFileInfo growth;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(listsFolder() + QStringLiteral("Growth.wat"), growth));
    EXPECT_EQ(growth.symbols, QStringList{"NVDA"});
    EXPECT_EQ(growth.columnNames.size(), 14);
    EXPECT_EQ(growth.columnNames.value(1), QStringLiteral("Tick Trend"));
    EXPECT_EQ(growth.columnWidths.value(11), QStringLiteral("8.00"));
    EXPECT_EQ(growth.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(growth.windowRect, QRect(0, 0, 500, 384));

    // Taken before the second run, so that a rewrite of the file with other content would show.
    const QByteArray before = fileBytes(listsFolder() + QStringLiteral("Tech-Energy.wat"));
    const auto second = converter.ConvertRegistryLists(nullptr);
    EXPECT_EQ(second.found, 0);
    EXPECT_FALSE(second.progressShown);
    EXPECT_EQ(fileBytes(listsFolder() + QStringLiteral("Tech-Energy.wat")), before);
    // A repeated conversion would not have to touch the first files: it could add copies under
    // "Old Entry" names. Counting the files rules that out.
    EXPECT_EQ(QDir(listsFolder()).entryList({QStringLiteral("*.wat")}, QDir::Files).size(), 2);
}

// Both names the converter would try first are taken: "Growth.wat" by a saved list and "Growth --
// Old Entry" by a file with an upper-case extension. The next free name carries the number 2.
TEST(RegistryListConverter, ExistingFilesGetOldEntryNames)
{
    ListFileInfo existing;
    existing.listName = QStringLiteral("Growth");
    ASSERT_TRUE(CQuoteboardReg().SaveListFileAs(QStringLiteral("Growth"), existing));
    QFile upper(listsFolder() + QStringLiteral("Growth -- Old Entry.WAT")); // names ignore case
    // An empty file is enough, since it is the name that has to be taken, not the content.
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.close();
    putText(QStringLiteral("Growth"), QStringLiteral("SymbolNames"), QStringLiteral("NVDA,"));

    const auto result = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(result.files, QStringList{"Growth -- Old Entry 2.wat"});
    ListFileInfo converted;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(listsFolder() + QStringLiteral("Growth -- Old Entry 2.wat"), converted));
    // The name inside the file follows the file's new name, not the registry key "Growth", so the
    // two lists can be told apart.
    EXPECT_EQ(converted.listName, QStringLiteral("Growth -- Old Entry 2"));
    EXPECT_EQ(converted.symbols, QStringList{"NVDA"});
}

// Three runs share one registry list: a missing folder, a folder where the file cannot be written,
// then a good one. Each failure must leave the list whole, or the last run would have nothing to
// convert.
TEST(RegistryListConverter, FailedSaveKeepsTheRegistryList)
{
    storeTechList();
    // The lists folder the registry names is gone, and the user cancels the
    // file dialog: the save reports failure.
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard"),
                               QStringLiteral("My Watch Lists"), halvtest::tempRoot() + QStringLiteral("/gone/"));
    // The script has to exist, with its Cancel queued, before the conversion opens the file
    // dialog.
    DialogScript script;
    script.cancelFile();
    const auto result = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(result.converted, 0);
    EXPECT_EQ(result.kept, 1);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Wrong or Non-Existing Path Path. Your watch list is NOT saved."));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, listKey(QStringLiteral("Tech/Energy")),
                                        QStringLiteral("SymbolNames")),
              QStringLiteral("IBM,XOM,MSFT,"));

    // A write that fails (the file's place is taken by a folder) keeps it too.
    const QString folder = halvtest::tempRoot() + QStringLiteral("/lists/");
    // A directory with the list's file name keeps the lists folder itself valid, so this run gets
    // past the folder check and fails at the write.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Tech-Energy.wat")));
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard"),
                               QStringLiteral("My Watch Lists"), folder);
    const auto again = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(again.kept, 1);
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, listKey(QStringLiteral("Tech/Energy"))));

    // Once the folder is good, the next start converts it.
    ASSERT_TRUE(QDir(folder).rmdir(QStringLiteral("Tech-Energy.wat")));
    const auto last = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(last.converted, 1);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Tech-Energy.wat")));
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, CRegistryListConverter::QuoteboardsKey()));
}

// The lists folder is gone, so the save dialog asks where; the user picks an
// existing list and confirms its replacement: the file is the converted list
// alone, none of the old list's lines stay.
TEST(RegistryListConverter, AConfirmedOverwriteReplacesTheChosenList)
{
    storeTechList();
    RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard"),
                               QStringLiteral("My Watch Lists"), halvtest::tempRoot() + QStringLiteral("/gone/"));
    // The chosen file's name differs from the list's on purpose: the name stored inside can then
    // be traced to the registry key.
    const QString chosen = halvtest::tempRoot() + QStringLiteral("/picked/Growth.wat");
    ASSERT_TRUE(QDir().mkpath(halvtest::tempRoot() + QStringLiteral("/picked")));
    QByteArray current;
    for (const char* line : {"Window=0;0;500;384;FALSE;FALSE", "TrailingRows=1", "LockedColumns=0",
                             "MovementOnReturnKey=1", "ShowRowNumbers=TRUE", "ShowStatusBar=TRUE", "ShowToolBar=TRUE",
                             "ShowEllipsis=FALSE", "ShowGridLines=TRUE", "UseGridPrecision=FALSE",
                             "UseDefaultAlignment=TRUE", "Sort=-1;TRUE;FALSE;0", "Columns=Symbol:1000;Last:800;",
                             "Symbols=NVDA:1,;AMD:2,;", "Annotations=", "Formulas=", "Alerts=", "Notes=", "Formatting="})
        current += QByteArray(line) + "\r\n";
    {
        // The block closes the file, which flushes it to disk before the converter opens the same
        // path.
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(current);
    }

    DialogScript script;
    script.answerFile(chosen);
    const auto result = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(result.converted, 1);
    ASSERT_EQ(script.count(DialogKind::SaveFile), 1);
    // The question about replacing belongs to the save dialog, so the flag must be passed for the
    // user to be asked at all.
    EXPECT_TRUE(script.shown(DialogKind::SaveFile).front().flags & OFN_OVERWRITEPROMPT);

    const QByteArray written = fileBytes(chosen);
    EXPECT_TRUE(written.startsWith("[QuoteboardName]")) << written.constData();
    // The line break before "Columns=" ties the match to the start of a line. A longer name with
    // the same ending, such as "LockedColumns=", does not count.
    for (const char* old : {"Window=", "NVDA", "AMD", "\nColumns="})
        EXPECT_FALSE(written.contains(old)) << old;
    ListFileInfo read;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(chosen, read));
    EXPECT_EQ(read.listName, QStringLiteral("Tech-Energy"));
    EXPECT_EQ(read.symbols, (QStringList{"IBM", "XOM", "MSFT"}));
    EXPECT_EQ(read.alerts, (QStringList{"IBM,Last,>,100", "XOM,Last,<,50"}));
    // The list left the registry only once it stood in its file.
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, listKey(QStringLiteral("Tech/Energy"))));
}

TEST(RegistryListConverter, AKeyWithoutValuesStaysAndSoDoesTheListKey)
{
    // Writing a value one level deeper creates "Empty" on the way, as a key that has a subkey but
    // no values of its own.
    RegistryStore::writeString(RegRoot::CurrentUser, listKey(QStringLiteral("Empty")) + QStringLiteral("\\Inner"),
                               QStringLiteral("x"), QStringLiteral("y"));
    putText(QStringLiteral("Growth"), QStringLiteral("SymbolNames"), QStringLiteral("NVDA,"));
    const auto result = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(result.found, 1);
    EXPECT_EQ(result.converted, 1);
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, listKey(QStringLiteral("Empty"))));
    // The key above the lists goes when nothing is left below it. Here "Empty" is still there, so
    // it has to stay.
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, CRegistryListConverter::QuoteboardsKey()));
    EXPECT_FALSE(QFile::exists(listsFolder() + QStringLiteral("Empty.wat")));
}

TEST(RegistryListConverter, LongListsAndCommasInNamesAreConvertedWhole)
{
    QStringList symbols;
    QString text;
    for (int i = 0; i < 400; ++i) {
        symbols.append(QStringLiteral("SYM%1").arg(i));
        text += symbols.last() + QLatin1Char(',');
    }
    // Guards the test's own premise. The text has 50 + 540 + 2100 = 2690 characters, well past
    // 1024, so a reader with a buffer of that size would cut the list short.
    ASSERT_GT(text.size(), 1024);
    // The comma in the key name matters because the enumerated entries join name and symbols with
    // commas: cut at the first one, this name would end at "Big".
    putText(QStringLiteral("Big, Tech"), QStringLiteral("SymbolNames"), text);
    const auto result = CRegistryListConverter().ConvertRegistryLists(nullptr);
    EXPECT_EQ(result.converted, 1);
    ListFileInfo big;
    ASSERT_TRUE(CQuoteboardReg::ReadListFile(listsFolder() + QStringLiteral("Big, Tech.wat"), big));
    EXPECT_EQ(big.symbols, symbols);
}

TEST(RegistryListConverter, EnumeratesListsWithTheirSymbols)
{
    putText(QStringLiteral("A"), QStringLiteral("SymbolNames"), QStringLiteral("IBM,"));
    // A list without symbols is still listed, with nothing after the comma that follows its name.
    putText(QStringLiteral("B"), QStringLiteral("FontName"), QStringLiteral("Arial"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, CRegistryListConverter::QuoteboardsKey(), KeyRead, &key), kRegSuccess);
    QStringList entries, names;
    CRegistryListConverter::EnumerateOldLists(key, entries, &names);
    RegCloseKey(key);
    EXPECT_EQ(entries, (QStringList{"A,IBM,", "B,"}));
    EXPECT_EQ(names, (QStringList{"A", "B"}));
    // Nine characters are replaced, each by one dash, so the length of the name stays the same.
    EXPECT_EQ(CRegistryListConverter::FileSafeName(QStringLiteral("a/b\\c*d?e:f<g>h|i\"j")),
              QStringLiteral("a-b-c-d-e-f-g-h-i-j"));
}
