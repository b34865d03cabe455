// The new-list wizard's name and rows, the backup count and copy, and the
// export's text and file, without windows.
#include "quoteboard/core/listbackup.h"
#include "quoteboard/core/listexporter.h"
#include "quoteboard/core/newlistitems.h"

#include "support/notregularfiles.h"
#include "support/qtprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace halv;

namespace {
// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test still runs
// on. The file is closed as `file` goes out of scope, which puts the bytes on disk before the
// caller reads them.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one and shows which it was in the failure text.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(NewListItems, NameFilterKeepsTheCaret)
{
    // The caret moves back by the number of dropped characters before it. "Tech:Stocks?" loses its
    // colon at 4 and its question mark at 11, so caret 12 becomes 10, caret 5 becomes 4, and caret
    // 4, in front of the colon, stays. Dots are kept: the path loses its three slashes only, so 16
    // becomes 13.
    const struct {
        const char* typed;
        int caret;
        const char* kept;
        int keptCaret;
    } cases[] = {
        {"Tech:Stocks?", 12, "TechStocks", 10},
        {"Tech:Stocks?", 5, "TechStocks", 4},
        {"Tech:Stocks?", 4, "TechStocks", 4},
        {"../../etc/passwd", 16, "....etcpasswd", 13},
        {"a\\b/c:d*e?f\"g<h>i|j", 3, "abcdefghij", 2},
        {"Plain name", 0, "Plain name", 0},
    };
    for (const auto& c : cases) {
        // FilterName reads the caret and writes it back through the pointer, so each case works on
        // a copy and the table keeps its starting value.
        int caret = c.caret;
        EXPECT_EQ(CNewListItems::FilterName(QString::fromLatin1(c.typed), &caret),
                  QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(caret, c.keptCaret) << c.typed << " at " << c.caret;
    }
}

TEST(NewListItems, EmptyOrExistingNameIsRefused)
{
    QTemporaryDir folder;
    // The upper-case extension still makes this file a list: "Tech" and "tech" are both refused
    // below, as neither the name nor the extension is compared by case. "Banks.txt" is no list and
    // leaves its name free.
    WriteBytes(folder.filePath("Tech.WAT"), "x");
    WriteBytes(folder.filePath("Banks.txt"), "x");
    EXPECT_TRUE(CNewListItems::NameRefused(folder.path(), QString()));
    EXPECT_TRUE(CNewListItems::NameRefused(folder.path(), "Tech"));
    EXPECT_TRUE(CNewListItems::NameRefused(folder.path(), "tech"));
    EXPECT_FALSE(CNewListItems::NameRefused(folder.path(), "Banks"));
    EXPECT_FALSE(CNewListItems::NameRefused(folder.path(), "Energy"));
}

TEST(NewListItems, ItemsAndWrappingMoves)
{
    // A symbol loses its leading "#" and is put in capitals only when it is all lower case, so
    // "Ibm" stays as typed. An annotation gets a "#" unless it already starts with one.
    const struct {
        const char* typed;
        CNewListItems::Kind kind;
        const char* item;
    } texts[] = {
        {"#ibm", CNewListItems::kSymbol, "IBM"},
        {"ibm", CNewListItems::kSymbol, "IBM"},
        {"Ibm", CNewListItems::kSymbol, "Ibm"},
        {"Markets", CNewListItems::kAnnotation, "#Markets"},
        {"#Note", CNewListItems::kAnnotation, "#Note"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(CNewListItems::ItemText(QString::fromLatin1(t.typed), t.kind), QString::fromLatin1(t.item));

    CNewListItems items;
    // Add gives the index of the new row, or -1 when nothing is left to add. A lone "#" counts as
    // empty for a symbol, because the sign is dropped first.
    EXPECT_EQ(items.Add(QString(), CNewListItems::kSymbol), -1);
    EXPECT_EQ(items.Add("#", CNewListItems::kSymbol), -1);
    EXPECT_EQ(items.Add("a", CNewListItems::kSymbol), 0);
    EXPECT_EQ(items.Add("b", CNewListItems::kAnnotation), 1);
    EXPECT_EQ(items.Items(), QStringList({"A", "#b"}));

    // Each move starts from A, B, C.
    const struct {
        // At either end a move rotates the list and does not swap the two ends: A moved up from
        // row 0 gives B,C,A and not C,B,A. The returned index follows the moved item, here to 2.
        bool up;
        int index;
        const char* after;
        int selected;
    } moves[] = {
        {true, 1, "B,A,C", 0},
        {true, 0, "B,C,A", 2},
        {false, 2, "C,A,B", 0},
        {false, 0, "B,A,C", 1},
    };
    for (const auto& m : moves) {
        items.SetItems({"A", "B", "C"});
        const int selected = m.up ? items.MoveUp(m.index) : items.MoveDown(m.index);
        EXPECT_EQ(items.Items().join(','), QString::fromLatin1(m.after)) << m.up << m.index;
        EXPECT_EQ(selected, m.selected) << m.up << m.index;
    }
    // Remove selects the last row that remains.
    items.SetItems({"A", "B", "C"});
    // Three rows less one leave rows 0 and 1, so 1 comes back; then one row is left and gives 0;
    // an empty list gives -1, which means no selection.
    EXPECT_EQ(items.Remove(0), 1);
    EXPECT_EQ(items.Remove(1), 0);
    EXPECT_EQ(items.Remove(0), -1);
    EXPECT_TRUE(items.Items().isEmpty());
}

TEST(ListBackup, FirstTwoEventsOfAProcessDoNotCount)
{
    CListBackup backup;
    // The count belongs to the caller, as it lasts longer than the process, while the CListBackup
    // object itself remembers how many events this process has had.
    uint32_t runCounts = 0;
    int dueAt = 0;
    // Opens 1 and 2 are passed over and 3 to 12 add one each, so the count reaches the interval of
    // 10 at the twelfth. The loop stops there, with the count still at 10: CountEvent does not set
    // it back.
    for (int open = 1; open <= 12 && !dueAt; ++open) {
        if (backup.CountEvent(runCounts, true, 10))
            dueAt = open;
    }
    EXPECT_EQ(dueAt, 12);
    EXPECT_EQ(runCounts, 10u);

    // With the backup switched off the events are still counted after the first two, 50 becoming
    // 51 at the third, but none is due although 50 is far past the interval.
    CListBackup off;
    runCounts = 50;
    EXPECT_FALSE(off.CountEvent(runCounts, false, 10));
    EXPECT_EQ(runCounts, 50u); // the first event of a process
    off.CountEvent(runCounts, false, 10);
    EXPECT_FALSE(off.CountEvent(runCounts, false, 10));
    EXPECT_EQ(runCounts, 51u);
}

TEST(ListBackup, CopiesEveryListOverwriting)
{
    QTemporaryDir lists;
    QTemporaryDir backups;
    // One list for each spelling of the extension, a file that is no list, and a folder with a
    // list's name. Only the two list files may arrive, which the count of 2 below confirms.
    WriteBytes(lists.filePath("Tech.wat"), "new tech");
    WriteBytes(lists.filePath("Banks.WAT"), "banks");
    WriteBytes(lists.filePath("notes.txt"), "no list");
    QDir(lists.path()).mkdir("Sub.wat");
    WriteBytes(backups.filePath("Tech.wat"), "old tech");
    QString error;
    ASSERT_TRUE(CListBackup::CopyLists(lists.path(), backups.path(), &error)) << qUtf8Printable(error);
    EXPECT_EQ(ReadBytes(backups.filePath("Tech.wat")), "new tech");
    EXPECT_EQ(ReadBytes(backups.filePath("Banks.WAT")), "banks");
    EXPECT_FALSE(QFile::exists(backups.filePath("notes.txt")));
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 2);

    // A missing target and the lists folder itself are refused.
    EXPECT_FALSE(CListBackup::CopyLists(lists.path(), backups.filePath("missing"), &error));
    // The added "/." names the same folder by another spelling, so comparing the two path texts
    // would not notice that each list is about to be copied onto itself.
    EXPECT_FALSE(CListBackup::CopyLists(lists.path(), lists.path() + "/.", &error));
    EXPECT_EQ(ReadBytes(lists.filePath("Tech.wat")), "new tech");
}

// What stands in the backup folder at a list's name and is no file (a pipe,
// a device, a folder, a socket, a loop of links) is left as it is and told;
// the other lists are still copied.
TEST(ListBackup, LeavesWhatIsNoFileAtAListsNameAndSaysSo)
{
    QTemporaryDir lists;
    QTemporaryDir backups;
    // The nodes are made in the backup folder first. Each then gets an ordinary list of the same
    // name in the lists folder, so that the copy runs into every one of them.
    const auto nodes = halvtest::NotRegularFiles(backups.path(), QStringLiteral(".wat"));
    std::vector<QString> before;
    for (const auto& [kind, path] : nodes) {
        WriteBytes(lists.filePath(QFileInfo(path).fileName()), "list of " + kind.toUtf8());
        before.push_back(halvtest::NodeAt(path));
    }
    WriteBytes(lists.filePath("Tech.wat"), "tech");
    QString error;
    // False means that at least one list was not copied, not that none was: "Tech.wat" has arrived
    // all the same.
    EXPECT_FALSE(CListBackup::CopyLists(lists.path(), backups.path(), &error));
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(nodes[i].first.toStdString());
        EXPECT_EQ(halvtest::NodeAt(nodes[i].second), before[i]);
        EXPECT_TRUE(error.contains(nodes[i].second + QStringLiteral(" is a"))) << qUtf8Printable(error);
    }
    EXPECT_EQ(ReadBytes(backups.filePath("Tech.wat")), "tech");
}

// A disk that fills while a list is copied (here: the process may write no
// file past a limit) leaves the old copy byte for byte and says why, below
// and above one block of the copy.
TEST(ListBackup, AWriteThatFailsLeavesTheOldCopy)
{
    // The limit is half the size, so the writes stop at 150 bytes and at 102400 bytes.
    for (const qsizetype size : {qsizetype(300), qsizetype(200 * 1024)}) {
        SCOPED_TRACE(size);
        QTemporaryDir lists;
        QTemporaryDir backups;
        WriteBytes(lists.filePath("Tech.wat"), QByteArray(size, 'n'));
        const QByteArray old("old tech list\r\n");
        WriteBytes(backups.filePath("Tech.wat"), old);
        rlimit unlimited{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that CopyLists can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = unlimited;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        capped.rlim_cur = rlim_t(size / 2);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
        QString error;
        // The result is kept and checked after the limit and the signal handler are restored. An
        // ASSERT in between would return early and leave the limit on every later test in the
        // process.
        const bool copied = CListBackup::CopyLists(lists.path(), backups.path(), &error);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(copied);
        EXPECT_TRUE(error.contains(backups.filePath("Tech.wat"))) << qUtf8Printable(error);
        // This is the system's own wording for EFBIG, so the message carries the reason for the
        // failed write and not just the file's name.
        EXPECT_TRUE(error.contains("too large")) << qUtf8Printable(error);
        EXPECT_EQ(ReadBytes(backups.filePath("Tech.wat")), old);
        // Hidden files are counted too, so a half-written temporary copy left beside the old one
        // would show up here.
        EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(ListExporter, TextsOfEachOption)
{
    const QStringList names{"Symbol", "Last", "News"};
    // The grid's text has a tab between cells and a newline after each row, including the last.
    // BuildText turns the tabs into the chosen delimiter.
    const QString grid = "IBM\t101.5\t3\nMSFT\t27.25\t\n#Banks\t\t\n";
    using O = CListExporter::Options;
    // The second option picks comma (0) or tab (1), the third adds the header row and the fourth
    // picks data (0) or links (1). With links, "News" and the whole "#Banks" row stay empty but
    // keep their delimiters, so each row still has three cells.
    const struct {
        O options;
        const char* text;
    } cases[] = {
        {O{0, 0, true, 0}, "Symbol,Last,News\nIBM,101.5,3\nMSFT,27.25,\n#Banks,,\n"},
        {O{0, 1, false, 0}, "IBM\t101.5\t3\nMSFT\t27.25\t\n#Banks\t\t\n"},
        {O{0, 0, true, 1},
         "Symbol,Last,News\n=NyroBridge|'IBM'!'Symbol',=NyroBridge|'IBM'!'Last',\n"
         "=NyroBridge|'MSFT'!'Symbol',=NyroBridge|'MSFT'!'Last',\n#Banks,,\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CListExporter::BuildText(names, {}, grid, c.options), QString::fromLatin1(c.text));

    // Formula, note-like and unnamed columns get no link; the last "Symbol"
    // column names the row's symbol; a row without a symbol stays empty.
    EXPECT_EQ(CListExporter::LinkFormulas({" ", "Symbol", "Mine", "Notes", "Bid"}, {"Mine"},
                                          "1\tIBM\t7\tn\t1\n2\t\t\t\t\n"),
              "\t=NyroBridge|'IBM'!'Symbol'\t\t\t=NyroBridge|'IBM'!'Bid'\n\t\t\t\t\n");
}

TEST(ListExporter, QuotesCellsThatHoldTheDelimiter)
{
    // A cell is quoted when it holds the delimiter in use or a quotation mark, and marks inside
    // are doubled. The company name therefore needs quotes with commas but not with tabs, while
    // the second row needs them in both. An apostrophe alone does not count.
    const QStringList names{"Symbol", "Name"};
    const QString grid = "IBM\tInt'l Business Machines, Inc.\nX\tSay \"hi\"\n";
    EXPECT_EQ(CListExporter::BuildText(names, {}, grid, {0, 0, false, 0}),
              "IBM,\"Int'l Business Machines, Inc.\"\nX,\"Say \"\"hi\"\"\"\n");
    EXPECT_EQ(CListExporter::BuildText(names, {}, grid, {0, 1, false, 0}),
              "IBM\tInt'l Business Machines, Inc.\nX\t\"Say \"\"hi\"\"\"\n");
}

TEST(ListExporter, WritesCrLfAppendingOrOverwriting)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("out.csv");
    // Appending to a file that is not there yet creates it. The text comes with plain newlines,
    // and WriteFile turns them into CR LF.
    ASSERT_TRUE(CListExporter::WriteFile(path, "a,b\n1,2\n", true));
    ASSERT_TRUE(CListExporter::WriteFile(path, "a,b\n", true));
    EXPECT_EQ(ReadBytes(path), "a,b\r\n1,2\r\na,b\r\n");
    ASSERT_TRUE(CListExporter::WriteFile(path, "c\n", false));
    EXPECT_EQ(ReadBytes(path), "c\r\n");

    QString error;
    // WriteFile does not make missing folders: it returns false and fills in the reason.
    EXPECT_FALSE(CListExporter::WriteFile(folder.filePath("no/such/out.csv"), "c\n", false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CListExporter::Extension(0), "csv");
    EXPECT_EQ(CListExporter::Filter(1), "Tabular Delimited (*.txt)|*.txt||");
}

// Each export alone would be Latin-1 (every character fits) or UTF-8 (a euro
// sign); appended, it follows the file it is added to, so the file keeps one
// encoding.
TEST(ListExporter, AnAppendFollowsTheFilesEncoding)
{
    QTemporaryDir folder;
    const QString utf8 = folder.filePath("utf8.csv");
    // The euro sign has no Latin-1 byte, so this first export makes the file UTF-8. The appended
    // "é" is then written as the two bytes C3 A9, where on its own it would be the single byte E9.
    ASSERT_TRUE(CListExporter::WriteFile(utf8, QStringLiteral("Name\nSoci\u00e9t\u00e9 \u20ac\n"), false));
    ASSERT_TRUE(CListExporter::WriteFile(utf8, QStringLiteral("Caf\u00e9\n"), true));
    EXPECT_EQ(ReadBytes(utf8), "Name\r\nSoci\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\r\nCaf\xC3\xA9\r\n");

    const QString latin1 = folder.filePath("latin1.csv");
    ASSERT_TRUE(CListExporter::WriteFile(latin1, QStringLiteral("Caf\u00e9\n"), false));
    ASSERT_EQ(ReadBytes(latin1), "Caf\xE9\r\n");
    // Single bytes the file holds: a later row in them too.
    ASSERT_TRUE(CListExporter::WriteFile(latin1, QStringLiteral("Zo\u00eb\n"), true));
    EXPECT_EQ(ReadBytes(latin1), "Caf\xE9\r\nZo\xEB\r\n");
    // A row those single bytes cannot hold is refused, the file left whole.
    QString error;
    // Switching to UTF-8 for this row would leave two encodings in one file, and a substitute
    // character would lose data, so the row is turned down before any byte is added.
    EXPECT_FALSE(CListExporter::WriteFile(latin1, QStringLiteral("\u20ac\n"), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Latin-1"))) << error.toStdString();
    EXPECT_EQ(ReadBytes(latin1), "Caf\xE9\r\nZo\xEB\r\n");
}
