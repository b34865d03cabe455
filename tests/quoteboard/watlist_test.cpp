// The watlist tool against the simulated feed client on free ports.
#include "datalayer/l1fieldtables.h"
#include "support/testfeed.h"
#include "support/qtprint.h"
#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace halv;

namespace {

// What one run of the tool left behind. The tests read status 0 as done, 1 as failed or only
// partly done, and 2 as a wrong command line.
struct ToolRun {
    // Stays -1 if the tool did not start, did not end in time or crashed, so that none of these
    // passes for an exit code the tests expect.
    int status = -1;
    QStringList lines;
    QString errors;
};

// Runs the built watlist to its end and collects what it wrote. A locale, if given, goes into the
// child's environment only and leaves the test's own alone.
ToolRun Watlist(const QStringList& args, int limitMs = 40000, const QString& locale = QString())
{
    QProcess p;
    if (!locale.isEmpty()) {
        // Starts from a copy of the whole environment, because setProcessEnvironment replaces it
        // and the tool would otherwise lose its other variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), locale);
        p.setProcessEnvironment(env);
    }
    p.start(halvtest::binPath(QStringLiteral("watlist")), args);
    ToolRun run;
    if (!p.waitForFinished(limitMs)) {
        // After the limit the process is killed and waited for, so it is gone before p is
        // destroyed. The run returned has status -1 and no output.
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Empty parts are skipped, so the newline at the end adds no line and lines.size() counts real
    // output only.
    run.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// A raw level-1 link to the feed, as the store's socket selects its fields.
class FeedLink {
public:
    explicit FeedLink(quint16 port)
    {
        m_link.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(m_link.waitForConnected(halvtest::kWaitLimitMs));
        QByteArray select("S,SELECT UPDATE FIELDS");
        // The fields are selected by the names in L1UpdateFields because Summary reads the feed's
        // lines back with the level-1 update table.
        for (const std::string_view name : L1UpdateFields)
            select += ',' + QByteArray(name.data(), qsizetype(name.size()));
        m_link.write(select + "\r\n");
    }
    // Waits for a line that begins with head after what was read so far.
    QByteArray WaitLine(const QByteArray& head)
    {
        QByteArray line;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The lambda is called again until it returns true or the limit passes. Each call
                // gives the socket up to 50 ms and appends what came in, so a line may arrive in
                // pieces.
                m_link.waitForReadyRead(50);
                m_buffer += m_link.readAll();
                // The newline in front ties head to the start of a line. For "\nP,IBM,1\r\n" and
                // head "P,IBM," at is 0 and end is 9; the text between is cut out and trimmed of
                // its "\r".
                const qsizetype at = m_buffer.indexOf("\n" + head, m_from);
                const qsizetype end = at < 0 ? -1 : m_buffer.indexOf('\n', at + 1);
                // A line without its newline is still on its way, so the search is repeated later
                // from the same m_from.
                if (end < 0)
                    return false;
                line = m_buffer.mid(at + 1, end - at - 1).trimmed();
                // Points at the newline that closes the line, which is also the one in front of
                // the next. Lines passed over on the way are not searched again.
                m_from = end;
                return true;
            },
            halvtest::kWaitLimitMs))
            << head.constData();
        // Empty if the wait timed out, and the expectation above has then already failed.
        return line;
    }
    // The snapshot the feed sends for a new watch: the symbol's current quote.
    sQuoteRec Summary(const QByteArray& symbol)
    {
        m_link.write("w" + symbol + "\r\n");
        sQuoteRec quote;
        // The comma after the symbol keeps a longer symbol with the same beginning from matching.
        ParseFields(WaitLine("P," + symbol + ',').toStdString(), L1UpdateTable(), quote);
        return quote;
    }

private:
    QTcpSocket m_link;
    // The newline put in at the start lets the first line from the feed match "\n" + head like the
    // later ones.
    QByteArray m_buffer = "\n";
    qsizetype m_from = 0;
};

} // namespace

TEST(Watlist, CellsOfLiveSymbols)
{
    // The clock moves only when the test steps it, so the quotes read here and the cells the tool
    // prints later can be compared exactly.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedLink link(feed.level1);
    // These first calls place the watches; their quotes are thrown away, as they date from before
    // the trades.
    link.Summary("IBM");
    link.Summary("MSFT");
    // Trades, so that volumes are not 0; the clock stands still afterwards.
    ASSERT_TRUE(feed.step(45));
    // Waits until an update has come through the link before the quotes are asked for again.
    // WaitLine searches only past this line, so the old snapshots cannot be returned a second
    // time.
    link.WaitLine("Q,MSFT,");
    const sQuoteRec feedQuotes[] = {link.Summary("IBM"), link.Summary("MSFT")};

    const ToolRun run = Watlist({QStringLiteral("--cells"), QStringLiteral("IBM"), QStringLiteral("MSFT"),
                             QStringLiteral("ZZZZQ")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // One line for each cell: 123 columns for each of the three symbols, 369 lines in all, with
    // the unknown symbol counted like the others.
    ASSERT_EQ(run.lines.size(), 3 * 123);
    std::map<QString, std::map<QString, QString>> cells;
    for (const QString& line : run.lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        // A line is symbol, column name and text, parted by tabs. A column name printed twice
        // would fold into one key and show up as a size below 123.
        cells[parts[0]][parts[1]] = parts[2];
    }
    for (const sQuoteRec& quote : feedQuotes) {
        const std::string symbolText = quote.symbol.value.str();
        const char* symbol = symbolText.c_str();
        const auto& c = cells[QString::fromLatin1(symbol)];
        EXPECT_EQ(c.size(), 123u);
        EXPECT_EQ(c.at(QStringLiteral("Symbol")), QString::fromLatin1(symbol));
        EXPECT_EQ(c.at(QStringLiteral("Last")), QString::number(quote.last.value, 'f', 2)) << symbol;
        EXPECT_EQ(c.at(QStringLiteral("Volume")), QString::number(quote.totalVolume.value)) << symbol;
        // Two zeros would also agree, so this makes sure that the volume compared above is a real
        // one.
        EXPECT_GT(quote.totalVolume.value, 0u) << symbol;
    }
    EXPECT_EQ(cells[QStringLiteral("IBM")][QStringLiteral("Name")], QStringLiteral("INTL BUSINESS MACHINES CORP"));
    EXPECT_EQ(cells[QStringLiteral("MSFT")][QStringLiteral("Name")], QStringLiteral("MICROSOFT CORP"));
    EXPECT_EQ(cells[QStringLiteral("ZZZZQ")].size(), 123u);
    // An unknown symbol is not an error of the run, which ended with 0. Its cells are still
    // printed, with "Not Found" as the symbol and an empty price.
    EXPECT_EQ(cells[QStringLiteral("ZZZZQ")][QStringLiteral("Symbol")], QStringLiteral("Not Found"));
    EXPECT_EQ(cells[QStringLiteral("ZZZZQ")][QStringLiteral("Last")], QString());
}

TEST(Watlist, CommandLineAndNoLink)
{
    const ToolRun help = Watlist({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.lines.join(QLatin1Char('\n')).contains(QStringLiteral("--cells")));
    const ToolRun version = Watlist({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.lines.size(), 1);
    // A wrong command line gives status 2 and a single line on stderr. The same status is expected
    // below for "--cells" without a symbol.
    const ToolRun unknown = Watlist({QStringLiteral("--bogus")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(Watlist({QStringLiteral("--cells")}).status, 2);

    // Nothing listens on the stored ports.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    const ToolRun noLink = Watlist({QStringLiteral("--cells"), QStringLiteral("IBM")});
    // No connection is a failure of the run and not of the command line, hence 1, and nothing half
    // done may appear on stdout.
    EXPECT_EQ(noLink.status, 1);
    EXPECT_TRUE(noLink.lines.isEmpty());
}

namespace {

// The folder comes from a macro that holds a string literal, so the compiler joins it with the "/"
// before QStringLiteral takes it.
QString DataPath(const char* name)
{
    return QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/") + QLatin1String(name);
}

// A file that cannot be opened gives a marker text instead of empty bytes, so it is not mistaken
// for an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes unchanged, line ends included, under the test's temporary folder. The file is
// closed when the function returns, so the tool sees all of it. A second call with the same name
// replaces the content.
QString WriteTemp(const char* name, const QByteArray& bytes)
{
    const QString path = halvtest::tempRoot() + QLatin1Char('/') + QLatin1String(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

ToolRun Rewrite(const QString& in, const QString& out, const QString& locale = QString())
{
    return Watlist({QStringLiteral("--rewrite"), in, out}, 40000, locale);
}

} // namespace

TEST(Watlist, RewriteLists)
{
    const QString out = halvtest::tempRoot() + QStringLiteral("/out.wat");
    // An older list: renamed columns, symbols and annotations with their
    // numbers, two "AlertNumber" keys; its font, colours, widths, flags and
    // name, which the current form has no place for, follow the list's 19
    // lines as comment lines, without a word. The same under a German desktop.
    for (const QString& locale : {QStringLiteral("C"), QStringLiteral("de_DE.UTF-8")}) {
        const ToolRun run = Rewrite(DataPath("older_list.wat"), out, locale);
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        const QByteArray converted = ReadBytes(out);
        EXPECT_EQ(converted, ReadBytes(DataPath("older_expected.wat")));
        // 36 lines: the 19 of the list, then 17 comment lines that carry over what the older form
        // had besides.
        EXPECT_EQ(converted.count("\r\n"), 19 + 17);
        EXPECT_TRUE(converted.endsWith("\r\n;ShowHighlight=FALSE\r\n;ShowDecimal=TRUE\r\n;Alerts=2\r\n"));
    }

    // The converted list, one an earlier build converted (the older form's
    // lines kept after the list's without the mark) and a list that uses
    // every line rewrite byte for byte; so does the same list with LF line
    // ends.
    for (const QString& in :
         {DataPath("older_expected.wat"), DataPath("older_imported_earlier.wat"), DataPath("current_full.wat")}) {
        ASSERT_EQ(Rewrite(in, out).status, 0);
        EXPECT_EQ(ReadBytes(out), ReadBytes(in)) << in.toStdString();
    }
    // Only the input's line ends change here. The output is expected with CRLF again, so the tool
    // does not copy the line ends it finds.
    QByteArray lf = ReadBytes(DataPath("current_full.wat"));
    lf.replace("\r\n", "\n");
    ASSERT_EQ(Rewrite(WriteTemp("lf.wat", lf), out).status, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(DataPath("current_full.wat")));
}

TEST(Watlist, RewriteHostileAndMissingFiles)
{
    const QString out = halvtest::tempRoot() + QStringLiteral("/hostile_out.wat");
    // Each line breaks its own key in some way: numbers beyond 32 bits, rows below 1 or above
    // 65535, 5000 empty items, 200000 open brackets, items without a colon. The tool has to get
    // through them all and still write a list.
    const QByteArray hostile = "Window=-1;99999999999;x\r\n"
                               "Columns=" + QByteArray(5000, ';') + "Last:-1;:;Bad\r\n"
                               "Symbols=IBM:-4,0,65536,2147483648,3;MSFT\r\n"
                               "Formulas=3,3:=" + QByteArray(200000, '(') + "1;70000,1:=1;-1,-1:=2;1,1\r\n"
                               "Alerts=:x;IBM:;IBM:Last\r\n"
                               "Notes=-3:x;99999:y\r\n"
                               "Formatting=2147483647,2147483647:;-5,1:;1,1:x,y,z\r\n"
                               "Annotations=#\"\" is an Invalid Symbol.;\r\n"
                               "Unknown=\r\nno equals\r\n";
    // Written, but with status 1 and one line that says what was left out.
    const ToolRun run = Rewrite(WriteTemp("hostile.wat", hostile), out);
    ASSERT_EQ(run.status, 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(QStringLiteral("watlist: ")), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("could not be read"))) << run.errors.toStdString();
    // The list's 19 lines, then the two lines not understood as they stood.
    const QByteArray written = ReadBytes(out);
    // The 19 list lines are written even if little of their content could be read; the two lines
    // it did not know make 21.
    EXPECT_EQ(written.count("\r\n"), 21);
    EXPECT_TRUE(written.endsWith("\r\nUnknown=\r\nno equals\r\n")) << written.constData();

    // 100,000 rows: the rows beyond the last list row are counted.
    QByteArray rows = "Symbols=";
    for (int row = 1; row <= 100000; ++row)
        rows += "Q" + QByteArray::number(row) + ':' + QByteArray::number(row) + ",;";
    const ToolRun big = Rewrite(WriteTemp("big.wat", rows + "\r\n"), out);
    EXPECT_EQ(big.status, 1);
    // Rows end at 65535, so 100000 - 65535 = 34465 items are left out and counted in the message.
    EXPECT_TRUE(big.errors.contains(QStringLiteral("34465 item(s)"))) << big.errors.toStdString();

    // No line of a list: refused, and nothing is written.
    QFile::remove(out);
    const QByteArray noise(3000, '\x9c');
    const QString noisePath = WriteTemp("noise.wat", noise);
    const ToolRun refused = Rewrite(noisePath, out);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errors.contains(noisePath)) << refused.errors.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(ReadBytes(noisePath), noise);

    // A missing input and an output folder that does not exist are failures of the run, status 1.
    // Naming just one file for "--rewrite" is a wrong command line, status 2.
    EXPECT_EQ(Rewrite(halvtest::tempRoot() + QStringLiteral("/none.wat"), out).status, 1);
    const ToolRun unwritable = Rewrite(DataPath("current_full.wat"), halvtest::tempRoot() + QStringLiteral("/no/dir/x.wat"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_FALSE(unwritable.errors.isEmpty());
    EXPECT_EQ(Watlist({QStringLiteral("--rewrite"), out}).status, 2);
}

TEST(Watlist, RewriteTellsACutLineAndACommaAlertAndKeepsWhatIsComplete)
{
    QByteArray cut = ReadBytes(DataPath("current_full.wat"));
    // The searched text is 10 characters long, so the file ends right behind "La", in the middle
    // of the formula for 2,7. The item for 1,7 before it is whole.
    cut = cut.left(cut.indexOf("2,7:=(1[La") + 10);
    // A UTF-8 file whose last item ends inside a euro sign.
    const QByteArray note = "Notes=2:caf\xC3\xA9 \xE2\x82\xAC;";
    // The item for 5 has one whole euro sign and then two of the three bytes of another, with no
    // ";" to close it. The item for 2 in note is complete.
    const QByteArray cutChar = "Symbols=IBM:1,;MSFT:2,;\r\n" + note + "5:\xE2\x82\xAC\xE2\x82";
    // The comma in 120,5 is also the sign that parts the fields, so this alert has one field more
    // than it would with 120.5.
    const QByteArray alert = "IBM:Last,>=,120,5,TRUE,FALSE,0,FALSE,,FALSE,FALSE,";
    const QByteArray comma = "Symbols=IBM:1,;\r\nAlerts=" + alert + ";\r\nMyKey=1\r\n";
    // The tool as a German desktop starts it: numbers still read as in C.
    for (const QString& locale : {QStringLiteral("C"), QStringLiteral("de_DE.UTF-8")}) {
        const QString out = halvtest::tempRoot() + QStringLiteral("/kept_out.wat");
        const ToolRun cutRun = Rewrite(WriteTemp("cut.wat", cut), out, locale);
        EXPECT_EQ(cutRun.status, 1) << cutRun.errors.toStdString();
        EXPECT_EQ(cutRun.errors.count(QStringLiteral("watlist: ")), 1);
        EXPECT_TRUE(cutRun.errors.contains(QStringLiteral("\"Formulas\", which is cut short"))) << cutRun.errors.toStdString();
        // The line break right after the ";" shows that the cut item for 2,7 was dropped whole,
        // not written in part.
        EXPECT_TRUE(ReadBytes(out).contains("\r\nFormulas=1,7:=IBM[Last]*2;\r\n")) << ReadBytes(out).constData();

        const ToolRun charRun = Rewrite(WriteTemp("cutchar.wat", cutChar), out, locale);
        EXPECT_EQ(charRun.status, 1) << charRun.errors.toStdString();
        EXPECT_TRUE(charRun.errors.contains(QStringLiteral("\"Notes\", which is cut short"))) << charRun.errors.toStdString();
        // Only the item for 2 is kept. The one for 5 goes altogether, including the euro sign that
        // was complete.
        EXPECT_TRUE(ReadBytes(out).contains("\r\n" + note + "\r\n")) << ReadBytes(out).constData();

        // Kept, not left out: named, and a run that succeeded.
        const ToolRun alertRun = Rewrite(WriteTemp("comma.wat", comma), out, locale);
        // A message on stderr does not by itself mean failure: the alert is named because it looks
        // odd, but it was written as it stood, so the status is 0.
        EXPECT_EQ(alertRun.status, 0) << alertRun.errors.toStdString();
        EXPECT_EQ(alertRun.errors.count(QStringLiteral("watlist: ")), 1);
        EXPECT_TRUE(alertRun.errors.contains(QString::fromLatin1(alert))) << alertRun.errors.toStdString();
        const QByteArray written = ReadBytes(out);
        EXPECT_TRUE(written.contains("\r\nAlerts=" + alert + ";\r\n")) << written.constData();
        EXPECT_TRUE(written.endsWith("\r\nMyKey=1\r\n")) << written.constData();
    }
}

TEST(Watlist, ADamagedSettingsFileEndsItWithOneLine)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/damaged.db");
    const QByteArray bytes(8192, '\x13');
    {
        // The inner block closes the file, so all bytes are on disk before the tool opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QByteArray saved = qgetenv("HALV_REGISTRY");
    // Set in the test's own environment, which the tool inherits. The old value is put back
    // straight after the run, before the checks, so that later tests do not get the damaged file.
    qputenv("HALV_REGISTRY", path.toLocal8Bit());
    const ToolRun run = Watlist({QStringLiteral("--rewrite"), WriteTemp("ok.wat", "Symbols=IBM:1,;\r\n"),
                                 halvtest::tempRoot() + QStringLiteral("/ok_out.wat")});
    qputenv("HALV_REGISTRY", saved);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(path)) << run.errors.toStdString();
    // The tool must leave the damaged file as it found it, not repair it or start a new one in its
    // place.
    EXPECT_EQ(ReadBytes(path), bytes);
}

namespace {

// watlist run from a child of the test (no event loop there): its status, its
// stderr in errors.
int SpawnWatlist(const QStringList& args, const QString& locale, const QString& errors)
{
    const QByteArray program = halvtest::binPath(QStringLiteral("watlist")).toLocal8Bit();
    // argv holds bare pointers into these byte arrays, so all texts are stored before the first
    // pointer is taken, and they must outlive the spawn.
    std::vector<QByteArray> texts{program};
    for (const QString& a : args)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Changes the environment of the calling process, which is then handed on through environ; the
    // next call sets its own locale over it.
    setenv("LC_ALL", locale.toLocal8Bit().constData(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the file as descriptor 2 of the new process. O_TRUNC empties it for each run, so the
    // messages of an earlier run are not counted again.
    posix_spawn_file_actions_addopen(&actions, 2, errors.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn, a failed wait and an end by a signal all give -1, which the caller sees as
    // different from the expected 1.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(Watlist, RewriteToAFullDiskIsRefusedAndTheOldListStaysWhole)
{
    const QString mountPoint = halvtest::tempRoot() + QStringLiteral("/small");
    const QString errors = halvtest::tempRoot() + QStringLiteral("/errors.txt");
    const QByteArray old = ReadBytes(DataPath("current_full.wat"));
    // The list written over the old one needs more room than a few blocks.
    const QString in = WriteTemp("long.wat", old + "MyKey=" + QByteArray(20000, 'k') + "\r\n");
    // The steps run inside OnSmallDisk and report by number: 10 and 11 for the preparation, 12 for
    // the tool's status, 13 or 23 for its message with no room or some room, 14 for a changed old
    // list, 15 for a file left over.
    const int status = halvtest::OnSmallDisk(mountPoint, "64k", [&] {
        const QString out = mountPoint + QStringLiteral("/out.wat");
        if (!halvtest::WriteWholeFile(out, old))
            return 10;
        // No room at all, and room for a part of the list: the disk fills
        // during the write.
        for (const qint64 room : {0, 8192}) {
            // The filler of the round before must go first, or there would be no room to set the
            // new amount exactly.
            QFile::remove(mountPoint + QStringLiteral("/filler"));
            if (!halvtest::FillDiskLeaving(mountPoint, room))
                return 11;
            for (const QString& locale : {QStringLiteral("C"), QStringLiteral("de_DE.UTF-8")}) {
                if (SpawnWatlist({QStringLiteral("--rewrite"), in, out}, locale, errors) != 1)
                    return 12;
                const QString told = QString::fromLocal8Bit(ReadBytes(errors));
                // One message has to name the action, the file and the system's reason. The
                // English reason is expected under the German locale as well.
                if (told.count(QStringLiteral("watlist: ")) != 1 || !told.contains(QStringLiteral("cannot write"))
                    || !told.contains(out) || !told.contains(QStringLiteral("No space left on device")))
                    return room ? 23 : 13;
                // The old list must still be there byte for byte, even if the disk filled up
                // halfway through the new one. Beside it only the filler may remain, which makes
                // the two files counted below.
                if (ReadBytes(out) != old)
                    return 14;
                // No half-written temporary stays beside it.
                if (QDir(mountPoint).entryList(QDir::Files).size() != 2)
                    return 15;
            }
        }
        return 0;
    });
    // A machine that cannot mount the small disk skips the test, so the missing mount is not
    // reported as a failed step.
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no small file system could be mounted here";
    EXPECT_EQ(status, 0) << "step that failed: " << status << "; stderr: " << ReadBytes(errors).constData();
}

TEST(Watlist, ARewriteOverAPipeADeviceASocketAFolderOrALinkLoopIsRefusedAndLeavesIt)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/notafile-out");
    auto targets = halvtest::NotRegularFiles(folder, QStringLiteral(".wat"));
    const QString readPipe = folder + QStringLiteral("/readpipe.wat");
    ::mkfifo(QFile::encodeName(readPipe).constData(), 0600);
    // Opening a pipe for writing blocks while nobody reads it. With this reader the open would
    // succeed, so a tool that did not check could really write into the pipe.
    const halvtest::PipeReader reader(readPipe);
    ASSERT_TRUE(reader.isOpen());
    targets.emplace_back(QStringLiteral("pipe with a reader"), readPipe);
    // QDir::System is needed to list pipes, sockets and broken links, which would otherwise be
    // missing from both listings.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto& [kind, path] : targets) {
        SCOPED_TRACE(kind.toStdString());
        // Taken before the run and compared after it, so a target that was replaced by a regular
        // file is noticed even though its name is the same.
        const QString node = halvtest::NodeAt(path);
        const ToolRun run = Rewrite(DataPath("older_list.wat"), path);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errors.contains(path + QStringLiteral(" is a"))) << run.errors.toStdString();
        EXPECT_EQ(halvtest::NodeAt(path), node);
    }
    // Nothing may have reached the reader, and the folder must list the same names as before, so
    // no temporary file was left in it.
    EXPECT_TRUE(reader.written().isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
}

TEST(Watlist, APipeADeviceAFolderOrALinkLoopIsRefusedAtOnce)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/notregular");
    // The output lies beside the folder, not in it, so its path is none of the special files under
    // test.
    const QString out = folder + QStringLiteral("-out.wat");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".wat"))) {
        SCOPED_TRACE(kind.toStdString());
        // A reader that does not check never ends on the pipe or the device.
        const ToolRun run = Rewrite(path, out);
        // A tool that hung would be killed at the 40 second limit and give -1, so the 1 also shows
        // that it ended by itself.
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errors.contains(path)) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}
