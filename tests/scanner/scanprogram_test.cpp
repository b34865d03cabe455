// The scan program as the bar starts it, against the nyrolink program.
#include "support/endsignalcases.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "scanner/engine/scanconstants.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Upper bound for each long wait. The polling waits return as soon as their condition holds, so
// only a failing run takes the whole 30 seconds.
constexpr int kLimitMs = 30000;

// Opens the file anew at each call, so a polling caller sees what the feed process has written
// since. A file that can't be opened reads as empty text, which lets a wait begin before the log
// exists.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The line of the log that ends with text, from the given port ("" any); -1 when none.
qsizetype lineIndex(const QStringList& lines, const QString& port, const QString& text)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char(' '));
        // A line is a port, a second word and then the text. Section 2 runs to the end of the
        // line, so a text with spaces in it, such as the client name, is compared whole; the size
        // check skips lines without a text.
        if (parts.size() >= 3 && (port.isEmpty() || parts[0] == port)
            && lines[i].section(QLatin1Char(' '), 2) == text)
            return i;
    }
    return -1;
}

TEST(ScanProgram, LogsInOnTheScanServerThatTheFeedNames)
{
    const QString log = QDir(halvtest::tempRoot()).filePath(QStringLiteral("scan-feed.log"));
    // The feed runs as a process of its own, and its log is how this test sees what the scanner
    // sent.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--log", log});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    // Written before the scanner starts, because this name must come back both in the login line
    // and, after a "w", in the scan request.
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("Login"),
                                     QStringLiteral("jdoe"));
    QProcess scan;
    halvtest::dieWithParent(scan);
    scan.start(halvtest::binPath(QStringLiteral("scan")), {});
    ASSERT_TRUE(scan.waitForStarted());

    const QString level1 = QString::number(feed.level1);
    const QString request = QStringLiteral("wjdoe,10,15,0,37,37,4,0,0,14,5,2,0");
    // The request is the last line expected, so once it is logged the earlier ones are there too.
    // The outcome is kept and asserted only after the scanner has been stopped, so its error
    // output can go into the failure message.
    const bool requested = QTest::qWaitFor([&] { return readAll(log).contains(request); }, kLimitMs);
    const QStringList lines = readAll(log).split(QLatin1Char('\n'));
    scan.kill();
    scan.waitForFinished(5000);
    ASSERT_TRUE(requested) << readAll(log).toStdString() << scan.readAllStandardError().toStdString();

    const qsizetype name = lineIndex(lines, level1, QStringLiteral("S,SET CLIENT NAME,HalvNyro MarketScans"));
    const qsizetype key = lineIndex(lines, level1, QStringLiteral("S,KEY,H"));
    const qsizetype loginMark = lineIndex(lines, QString::number(feed.scanLogin), QStringLiteral("+"));
    // The login and the request are looked up on any port, since the test learns the scan server's
    // port only from the log.
    const qsizetype login = lineIndex(lines, QString(), QStringLiteral("jdoe,real_time,100001,2.5.0.0,E"));
    const qsizetype ask = lineIndex(lines, QString(), request);
    EXPECT_GE(name, 0);
    EXPECT_EQ(key, name + 1);
    EXPECT_GT(loginMark, key);
    EXPECT_GT(login, loginMark);
    EXPECT_GT(ask, login);
    // The login and the requests go to the scan server's own port.
    EXPECT_EQ(lines[login].section(QLatin1Char(' '), 0, 0), lines[ask].section(QLatin1Char(' '), 0, 0));
    EXPECT_NE(lines[login].section(QLatin1Char(' '), 0, 0), level1);
}

TEST(ScanProgram, WithoutTheFeedClientSaysWhyAndEnds)
{
    // No feed is started in this test, so the scanner is pointed at four ports taken from freePort
    // instead of at whatever an earlier test left behind.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    QProcess scan;
    halvtest::dieWithParent(scan);
    scan.start(halvtest::binPath(QStringLiteral("scan")), {});
    ASSERT_TRUE(scan.waitForFinished(kLimitMs));
    // The failed connection counts as an orderly end with status 0; only the text on standard
    // error tells it from a normal close. The exit status is checked first because an exit code
    // means nothing after a crash.
    EXPECT_EQ(scan.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scan.exitCode(), 0);
    const QString err = QString::fromUtf8(scan.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("nyl_marketscan: Communications Error - Since we failed to connect to our "
                                            "Level 1 server we are exiting the application!")))
        << err.toStdString();
}

// A session's end, a closed terminal or Ctrl+C: the scanner ends as at its
// own close, its window's place and bars written, with status 0. Twice in a
// row is one end; a signal ignored at its start stays ignored (nohup, a
// background job), so the end that comes is the next signal's.
TEST(ScanProgram, EachEndSignalIsItsOwnEndWithItsSettingsWritten)
{
    const QString log = QDir(halvtest::tempRoot()).filePath(QStringLiteral("scan-signals.log"));
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--log", log});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("Login"),
                                     QStringLiteral("jdoe"));
    const QString rectKey = halv::scan::kMarketScanKey + halv::scan::kWindowPositionRectKey.chopped(1);
    // One feed and one log serve all the cases, so whatever a case checks in the log must be
    // measured against what earlier cases left there.
    for (const halvtest::EndSignalCase& c : halvtest::endSignalCases()) {
        SCOPED_TRACE(c.name);
        // Values left by an earlier case would satisfy the check at the end, so they are removed
        // before each start.
        for (const QString& name : halv::RegistryStore::valueNames(halv::RegRoot::CurrentUser, rectKey))
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, rectKey, name);
        halv::RegistryStore::close();
        // The leading space ties the match to the start of a line's text, so scan requests count
        // and the login line, which starts with "jdoe", does not. After one earlier request the
        // count is 1, and this run has to bring it to 2.
        const auto scans = [&] { return readAll(log).count(QStringLiteral(" wjdoe,")); };
        const qsizetype before = scans();
        QProcess scan;
        // The case sets up how the program starts, so this comes before start; the same case later
        // decides what is sent to the running process.
        halvtest::startsAsIn(scan, c);
        scan.start(halvtest::binPath(QStringLiteral("scan")), {});
        ASSERT_TRUE(scan.waitForStarted());
        // Logged in and scanning: the feed acknowledged it, so it keeps its settings.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scans() > before; }, kLimitMs))
            << scan.readAllStandardError().toStdString();
        halvtest::sendAsIn(scan.processId(), c);
        // The wait runs the event loop, through which QProcess learns that the process has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan.state() == QProcess::NotRunning; }, kLimitMs))
            << "the scanner runs on";
        // A process killed by the signal itself would be reported as a crash exit, so this shows
        // that the scanner handled the signal and left by its own way.
        EXPECT_EQ(scan.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(scan.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(scan.readAllStandardOutput());
        EXPECT_TRUE(said.contains(halvtest::endLine(QStringLiteral("scan"), c))) << said.toStdString();
        // Exactly one announcement, also where the case sends its signal twice.
        EXPECT_EQ(said.count(QStringLiteral(" received: ")), 1) << said.toStdString();
        const QString errors = QString::fromLocal8Bit(scan.readAllStandardError());
        // A box nobody sees is said there, under the program's title.
        EXPECT_FALSE(errors.contains(QLatin1String(halv::scan::kAppTitle) + QLatin1Char(':')))
            << "asked: " << errors.toStdString();
        // Only the presence of the four edges is checked, not their values.
        const QStringList stored = halv::RegistryStore::valueNames(halv::RegRoot::CurrentUser, rectKey);
        for (const QString& name : {halv::scan::kLeftValue, halv::scan::kTopValue, halv::scan::kRightValue,
                                    halv::scan::kBottomValue})
            EXPECT_TRUE(stored.contains(name)) << name.toStdString() << " missing; stored: "
                                               << stored.join(u',').toStdString();
    }
}

} // namespace
