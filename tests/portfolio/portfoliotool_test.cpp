// The portfolio tool: a file's investments and balance, its rewrite, and
// its prices from the feed client.
#include "platform/registrystore.h"
#include "prtfixture.h"
#include "support/floodpeer.h"
#include "support/notregularfiles.h"
#include "support/pacedfeed.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct ToolRun {
    int code = -1;
    QStringList lines;
    QString errors;
};

ToolRun RunTool(const QStringList& args)
{
    QProcess tool;
    tool.start(halvtest::binPath("portfolio"), args);
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.code = tool.exitCode();
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

} // namespace

TEST(PortfolioTool, PrintsTheWorkedExampleAndWritesItBack)
{
    QTemporaryDir dir;
    const QString in = WriteFile(dir, QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    const QStringList expected{"IBM\t110.0000\t150.0000\t40.0000\t10.3333\t12.0000\t115.00", "balance\t415.00"};
    ToolRun run = RunTool({in});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.lines, expected);

    const QString out = dir.filePath(QStringLiteral("out.prt"));
    run = RunTool({in, "--write", out});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(RunTool({out}).lines, expected);
    // A file that cannot be written is reported.
    EXPECT_EQ(RunTool({in, "--write", dir.path()}).code, 1);
}

TEST(PortfolioTool, WritingOverAnotherFileReplacesItWithThePortfolio)
{
    QTemporaryDir dir;
    // A's own section and line ends go with it; nothing of the file it is
    // written over stays.
    QByteArray own = halvtest::kWorkedExamplePrt + "[My Notes]\r\nKeep=mine\r\n";
    own.replace("\r\n", "\n");
    const QString in = WriteFile(dir, QStringLiteral("a.prt"), own);
    const QString fresh = dir.filePath(QStringLiteral("fresh.prt"));
    ASSERT_EQ(RunTool({in, "--write", fresh}).code, 0);
    const auto unstamped = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        const qsizetype saved = text.indexOf("\nSaved=");
        return text.remove(saved, text.indexOf('\n', saved + 1) - saved);
    };
    QByteArray other = halvtest::kWorkedExamplePrt;
    other.replace("IBM", "MSFT").replace("NumOfInvs=1", "NumOfInvs=2");
    other += "[Investment #2]\r\nInvestment Symbol=AAPL\r\n[Private Notes]\r\nPIN=1234\r\n";
    const struct {
        const char* what;
        QByteArray text;
    } targets[] = {{"another portfolio", other}, {"a letter", "Dear bank, my PIN is 1234.\r\n"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        const QString out = WriteFile(dir, QStringLiteral("b.prt"), t.text);
        const ToolRun run = RunTool({in, "--write", out});
        EXPECT_EQ(run.code, 0) << run.errors.toStdString();
        const QByteArray written = unstamped(out);
        EXPECT_EQ(written, unstamped(fresh));
        EXPECT_FALSE(written.contains("1234"));
    }
}

// The feed's port is a setting: with the settings file locked by another
// program the tool waits once and gives the lock as its reason.
TEST(PortfolioTool, QuotesWithTheSettingsFileLockedWaitOnceAndSaySo)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    halv::RegistryStore::close();
    QTemporaryDir dir;
    const QString in = WriteFile(dir, QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(halv::RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QProcess tool;
    halvtest::dieWithParent(tool);
    tool.start(halvtest::binPath("portfolio"), {in, "--quotes", "1"});
    // The one wait is the settings file's own, about 30 s.
    const bool ended = tool.waitForFinished(50000);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(ended);
    const QByteArray err = tool.readAllStandardError();
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(err.count("waiting up to"), 1) << err.constData();
    EXPECT_TRUE(err.contains("portfolio: settings file ")) << err.constData();
    EXPECT_TRUE(err.contains("another program holds the file locked (")) << err.constData();
    EXPECT_FALSE(err.contains("Socket")) << err.constData();
    // Nothing was read out before it.
    EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
}

TEST(PortfolioTool, AFileWithoutAPortfolioIsRefusedWithStatusOne)
{
    QTemporaryDir dir;
    const QString garbage = WriteFile(dir, QStringLiteral("garbage.prt"), QByteArray("\x01\xff not a portfolio\n", 20));
    const ToolRun run = RunTool({garbage, "--write", "-"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_TRUE(run.errors.contains(garbage)) << run.errors.toStdString();
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x01\xff not a portfolio\n", 20));
    EXPECT_EQ(RunTool({dir.filePath(QStringLiteral("none.prt"))}).code, 1);
}

TEST(PortfolioTool, CommandLine)
{
    EXPECT_EQ(RunTool({"--help"}).code, 0);
    EXPECT_TRUE(RunTool({"--help"}).lines.value(0).startsWith("Usage: portfolio"));
    EXPECT_EQ(RunTool({"--version"}).code, 0);
    EXPECT_EQ(RunTool({"--bogus"}).code, 2);
    EXPECT_EQ(RunTool({}).code, 2);
    EXPECT_EQ(RunTool({"x.prt", "--quotes", "0"}).code, 2);
}

TEST(PortfolioTool, QuotesComeFromTheFeed)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::OwnThread);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QTemporaryDir dir;
    QByteArray text = halvtest::kWorkedExamplePrt;
    text.replace("NumOfInvs=1", "NumOfInvs=2");
    text += "[Investment #2]\r\nInvestment Symbol=NOSUCHSYM\r\n";
    const QString in = WriteFile(dir, QStringLiteral("quotes.prt"), text);
    const ToolRun run = RunTool({in, "--quotes", "1"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("The following symbols are invalid: NOSUCHSYM")));
    bool priced = false;
    for (const QString& line : run.lines) {
        const QStringList f = line.split('\t');
        if (f.size() == 4 && f[0] == QLatin1String("price") && f[1] == QLatin1String("IBM")) {
            priced = true;
            const double price = f[2].toDouble();
            EXPECT_GT(price, 0);
            EXPECT_NEAR(f[3].toDouble(), price * 110, 0.01) << line.toStdString();
        }
    }
    EXPECT_TRUE(priced);
}

TEST(PortfolioTool, AFeedLineTooLongEndsTheQuotesWithAFailureSaidOnce)
{
    // 10 MB with no end: the link goes, and the tool says so and fails
    // rather than waiting out its time silent.
    halvtest::FloodPeer peer({.greeting = std::string(10 << 20, 'Q')});
    const quint16 none = halvtest::freePort();
    halvtest::writeFeedPorts(peer.port(), none, none, none);
    QTemporaryDir dir;
    const QString in = WriteFile(dir, QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    const ToolRun run = RunTool({in, "--quotes", "60"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.errors.count(u'\n'), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.startsWith(QStringLiteral("portfolio: the feed sent a line too long"))) << run.errors.toStdString();
}

// Side by side, under the real question times: a feed that tells the time
// and then answers nothing keeps the link, is said on stderr to have stopped
// answering, and the run that ends so fails; one that hangs and goes on is
// said to answer again, and its run succeeds.
TEST(PortfolioTool, AFeedThatStopsAnsweringIsSaidAndARunEndingSoFails)
{
    halvtest::FloodPeer silent({.greeting = "S,KEYOK\nT,20240105 16:30:00\nT,20240105 16:30:00\n"});
    halvtest::PacedFeed hanging({});
    QTemporaryDir dir;
    const QString in = WriteFile(dir, QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    const quint16 none = halvtest::freePort();
    QProcess ended, back;
    halvtest::writeFeedPorts(silent.port(), none, none, none);
    ended.start(halvtest::binPath("portfolio"), {in, "--quotes", "45"});
    ASSERT_TRUE(ended.waitForStarted());
    // The registry is read as the tool starts: the second tool's feed is
    // written once the first has its link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.clientReceiveQueue() >= 0; }, halvtest::kWaitLimitMs));
    halvtest::writeFeedPorts(hanging.port(), none, none, none);
    back.start(halvtest::binPath("portfolio"), {in, "--quotes", "55"});
    ASSERT_TRUE(back.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hanging.connections() == 1; }, halvtest::kWaitLimitMs));
    hanging.hang(true);
    QString backErrors;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            backErrors += QString::fromUtf8(back.readAllStandardError());
            return backErrors.contains(QStringLiteral("has not answered"));
        },
        50000))
        << backErrors.toStdString();
    hanging.hang(false);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            backErrors += QString::fromUtf8(back.readAllStandardError());
            return backErrors.contains(QStringLiteral("answers again"));
        },
        halvtest::kWaitLimitMs))
        << backErrors.toStdString();
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_TRUE(ended.waitForFinished(60000));
    ASSERT_TRUE(back.waitForFinished(60000));
    backErrors += QString::fromUtf8(back.readAllStandardError());
    const QString endedErrors = QString::fromUtf8(ended.readAllStandardError());
    EXPECT_EQ(ended.exitCode(), 1) << endedErrors.toStdString();
    EXPECT_TRUE(endedErrors.startsWith(QStringLiteral("portfolio: the feed has not answered for "))) << endedErrors.toStdString();
    EXPECT_TRUE(endedErrors.endsWith(QStringLiteral("portfolio: the run ended while the feed did not answer\n")))
        << endedErrors.toStdString();
    EXPECT_EQ(endedErrors.count(u'\n'), 2) << endedErrors.toStdString();
    EXPECT_NE(silent.received().find("S,REQUEST STATS\r\n"), std::string::npos);
    EXPECT_EQ(back.exitCode(), 0) << backErrors.toStdString();
    EXPECT_EQ(backErrors.count(u'\n'), 2) << backErrors.toStdString();
    EXPECT_EQ(hanging.connections(), 1);
    // The tool closed it at its end, not before.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hanging.ended() == 1; }, halvtest::kWaitLimitMs));
}

TEST(PortfolioTool, APipeADeviceAFolderOrALinkLoopIsRefusedAtOnce)
{
    QTemporaryDir dir;
    for (const auto& [kind, path] : halvtest::NotRegularFiles(dir.path(), QStringLiteral(".prt"))) {
        SCOPED_TRACE(kind.toStdString());
        const ToolRun run = RunTool({path});
        // A reader that does not check never ends on the pipe or the device.
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.errors.contains(path)) << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty());
    }
}

TEST(PortfolioTool, AWriteToAPipeADeviceASocketAFolderOrALinkLoopIsRefusedAndLeavesIt)
{
    QTemporaryDir dir;
    const QString in = WriteFile(dir, QStringLiteral("in.prt"), halvtest::kWorkedExamplePrt);
    const QString folder = dir.filePath(QStringLiteral("targets"));
    auto targets = halvtest::NotRegularFiles(folder, QStringLiteral(".prt"));
    const QString readPipe = folder + QStringLiteral("/readpipe.prt");
    ::mkfifo(QFile::encodeName(readPipe).constData(), 0600);
    const halvtest::PipeReader reader(readPipe);
    ASSERT_TRUE(reader.isOpen());
    targets.emplace_back(QStringLiteral("pipe with a reader"), readPipe);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto& [kind, path] : targets) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        const ToolRun run = RunTool({in, "--write", path});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.errors.contains(path + QStringLiteral(" is a"))) << run.errors.toStdString();
        EXPECT_EQ(halvtest::NodeAt(path), node);
    }
    EXPECT_TRUE(reader.written().isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
}
