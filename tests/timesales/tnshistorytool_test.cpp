// The tnshistory tool against nyrolink.
#include "support/l1relay.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// One finished run of the tool. The code stays -1 when the run never ended, which matches none of
// the exit codes the tests expect (0, 1 and 2).
struct ToolRun {
    int code = -1;
    QStringList lines;
    QString errors;
};

// Runs the tool to its end and blocks the caller meanwhile, so it suits only runs that end by
// themselves; tests that must act during a run hold their own QProcess. After 60 seconds, or if
// the tool cannot start, the untouched ToolRun comes back with no lines, and the QProcess
// destructor kills a tool still running.
ToolRun RunTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(halvtest::binPath("tnshistory"), args);
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.code = tool.exitCode();
    // Skipping empty parts drops the piece after the final newline, so size() counts printed lines
    // and back() is the last one printed.
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

TEST(TnsHistoryTool, HelpVersionAndBadOptions)
{
    ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.lines.value(0).startsWith("Usage: tnshistory"));
    ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.lines, QStringList{"tnshistory 2.11.5.0"});
    // An unknown option, a type out of range, no symbol at all and a symbol with a comma: each
    // must end with 2, a single line on stderr and nothing on stdout.
    for (const QStringList& bad : {QStringList{"IBM", "--bogus"}, QStringList{"IBM", "--type", "10"},
                                   QStringList{}, QStringList{"IBM,X"}}) {
        ToolRun run = RunTool(bad);
        EXPECT_EQ(run.code, 2) << bad.join(' ').toStdString();
        EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty());
    }
}

TEST(TnsHistoryTool, PrintsRowsThenCompleteThenLiveRows)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    ToolRun ticks = RunTool({"ibm", "--datapoints", "5"});
    ASSERT_EQ(ticks.code, 0) << ticks.errors.toStdString();
    // Five rows and the closing "complete" line make six. The assertion also guards the indexing
    // below.
    ASSERT_EQ(ticks.lines.size(), 6);
    EXPECT_EQ(ticks.lines.back(), "complete: 5 rows");
    const QStringList cells = ticks.lines[0].split('\t');
    ASSERT_EQ(cells.size(), 13); // the tick columns
    EXPECT_EQ(cells[0], "2024-01-04");
    EXPECT_TRUE(cells[2].contains(QRegularExpression("^\\d+\\.\\d\\d$"))) << cells[2].toStdString();

    ToolRun months = RunTool({"IBM", "--type", "9", "--datapoints", "3"});
    ASSERT_EQ(months.code, 0);
    EXPECT_EQ(months.lines.size(), 4);
    EXPECT_EQ(months.lines[0].split('\t').size(), 7);

    // Live rows follow once the history is complete.
    QProcess tool;
    // Started directly because the feed has to be stepped while the tool is still running.
    tool.start(halvtest::binPath("tnshistory"), {"IBM", "--datapoints", "1", "--live", "3"});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Each read drains the pipe and the text may come in pieces, so the output is gathered in
        // one buffer and the whole buffer is searched.
        out += tool.readAllStandardOutput();
        return out.contains("complete: 1 rows");
    }, 30000));
    ASSERT_TRUE(feed.step(30));
    ASSERT_TRUE(tool.waitForFinished(30000));
    out += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0);
    // The first piece is the "complete" line itself and the last is the empty one after the final
    // newline. "complete: 1 rows\nA\nB\n" gives four pieces, so more than three means at least two
    // live rows.
    const QList<QByteArray> after = out.mid(out.indexOf("complete: 1 rows")).split('\n');
    EXPECT_GT(after.size(), 3) << out.toStdString(); // trades of the thirty seconds
}

TEST(TnsHistoryTool, NoFeedIsExitOne)
{
    // Both ports are free ones with no feed behind them. The arguments themselves are good, so the
    // status is 1 and not the 2 of a bad option.
    ToolRun run = RunTool({"IBM", "--lookup-port", QString::number(halvtest::freePort()), "--level1-port",
                       QString::number(halvtest::freePort())});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.errors.contains("did not complete"));
}

TEST(TnsHistoryTool, TheFeedsErrorGoesToStderrWithStatusOne)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    ToolRun run = RunTool({"ZZZZQ9"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.errors.contains("Invalid symbol")) << run.errors.toStdString();
    // A refused symbol must not look like a history that ended with no rows, so the "complete"
    // line has to be absent.
    EXPECT_FALSE(run.lines.join('\n').contains("complete:"));
}

TEST(TnsHistoryTool, TheLookupPortOptionAlsoServesTheNameTables)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    // The registry names a port nobody listens on; the option names the feed's.
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                     QStringLiteral("LookupPort"), QString::number(halvtest::freePort()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the warnings of this category through to stderr. Were they muted, the check for "trade
    // conditions" below could pass although the fetch had failed.
    env.insert("QT_LOGGING_RULES", "halv.controls.timesales.warning=true");
    ToolRun run = RunTool({"IBM", "--datapoints", "50", "--lookup-port", QString::number(feed.lookup)}, env);
    ASSERT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines.back(), "complete: 50 rows");
    EXPECT_FALSE(run.errors.contains("trade conditions")) << run.errors.toStdString();
}

namespace {

// A trade on the level-1 link, the fields in the order the engine selects.
std::string TradeLine(const char* date, const char* time, const char* price)
{
    // An empty date still leaves its commas, so the price keeps its place: the line then reads
    // "99,,101.75,14".
    return std::string("Q,IBM,5000,100,101,99,100.4,100.6,300,400,") + time + ",77,99.5,99," + date + "," + price
           + ",14,9001,7,7,7,C,1,\n";
}

} // namespace

// History from nyrolink, then live trades from a stand-in level-1 feed with
// every trade date a feed may write: each is a row. Before "complete", every
// row the count says was printed.
TEST(TnsHistoryTool, LiveTradesOfEveryDateAFeedWritesArePrinted)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    L1Relay level1; // plays the level-1 feed: the key, then what the test sends
    QProcess tool;
    tool.start(halvtest::binPath("tnshistory"),
               {"IBM", "--datapoints", "3000", "--live", "600", "--lookup-port", QString::number(feed.lookup),
                "--level1-port", QString::number(level1.port())});
    // The stand-in tells the time now and then, as a feed that keeps its
    // link does, so no quiet spell of the test's own ends it.
    QElapsedTimer told;
    // Called from inside the wait conditions, which are polled many times, so it sends at most one
    // time line in two seconds. The first call always sends, as the timer is not yet valid.
    const auto tellTime = [&] {
        if (told.isValid() && told.elapsed() < 2000)
            return;
        told.start();
        level1.sendToClient("T,20261216 14:30:00\n");
    };
    QByteArray out;
    // The newline at the end is part of the pattern, so a line read only in part is not taken for
    // the whole. The group captures the row count.
    const auto completeLine = QRegularExpression(QStringLiteral("(?:^|\\n)complete: (\\d+) rows\\n"));
    QRegularExpressionMatch complete;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tellTime();
            out += tool.readAllStandardOutput();
            complete = completeLine.match(QString::fromLatin1(out));
            return complete.hasMatch();
        },
        60000))
        << out.constData();
    // Cut just before the number, so the last piece is "complete: ", which has no tab and is not
    // counted as a row. Latin-1 gives one character for each byte, which lets the match offsets
    // index the byte array.
    const QList<QByteArray> history = out.left(complete.capturedStart(1)).split('\n');
    const int rows = int(std::count_if(history.begin(), history.end(), [](const QByteArray& l) {
        return l.contains('\t');
    }));
    EXPECT_EQ(complete.captured(1).toInt(), rows);
    EXPECT_GT(rows, 100);

    // Trades are sent only once the tool has asked for the symbol, since nothing shows that it
    // would take them earlier.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tellTime();
            const auto lines = level1.clientLines();
            return std::find(lines.begin(), lines.end(), std::string("wIBM\r\n")) != lines.end();
        },
        30000));
    // The time line goes first because the third trade has no date: its row is expected under the
    // feed's day, 2026-12-16. The others cover a two-digit year and a month and day without
    // leading zeros, "1/5/2026" becoming 2026-01-05.
    level1.sendToClient("T,20261216 14:30:00\n" + TradeLine("12/16/26", "10:00:01.000000", "101.25")
                        + TradeLine("1/5/2026", "10:00:02.000000", "101.50")
                        + TradeLine("", "10:00:03.000000", "101.75"));
    QStringList live;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tellTime();
            out += tool.readAllStandardOutput();
            // Rebuilt from the end of the "complete" line at each poll, so history rows never
            // count as live ones.
            live = QString::fromLatin1(out.mid(complete.capturedEnd())).split('\n', Qt::SkipEmptyParts);
            return live.size() >= 3;
        },
        30000))
        << out.constData();
    const std::pair<const char*, const char*> shown[] = {
        {"2026-12-16", "101.25"}, {"2026-01-05", "101.50"}, {"2026-12-16", "101.75"}};
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = live[i].split('\t');
        EXPECT_EQ(cells.value(0), shown[i].first) << live[i].toStdString();
        // The seconds run 01, 02, 03 with the index, which also checks that the rows keep the
        // order they were sent in.
        EXPECT_TRUE(cells.value(1).startsWith(QStringLiteral("10:00:0%1").arg(i + 1))) << live[i].toStdString();
        EXPECT_TRUE(cells.contains(shown[i].second)) << live[i].toStdString();
    }
    // The live part would last far longer than the test, so the tool is killed and its exit status
    // is not looked at.
    tool.kill();
    tool.waitForFinished(10000);
}

// The level-1 link lost while live rows are awaited: said on stderr, and the
// tool ends with status 1 rather than wait on a link that will bring nothing.
TEST(TnsHistoryTool, ALostLevel1LinkDuringLiveIsSaidWithStatusOne)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    L1Relay level1;
    QProcess tool;
    tool.start(halvtest::binPath("tnshistory"),
               {"IBM", "--datapoints", "5", "--live", "600", "--lookup-port", QString::number(feed.lookup),
                "--level1-port", QString::number(level1.port())});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += tool.readAllStandardOutput();
            const auto lines = level1.clientLines();
            // Both are needed before the link is dropped: the history is finished and the symbol
            // is asked for, so the loss falls in the live part.
            return out.contains("complete: 5 rows")
                && std::find(lines.begin(), lines.end(), std::string("wIBM\r\n")) != lines.end();
        },
        60000))
        << out.constData();
    level1.dropClient();
    // Far shorter than the 600 given to --live, so an end within this time comes from the lost
    // link and not from the run's own limit.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains("the level-1 link was lost"));
}

// A level-1 feed that goes quiet and answers no question during --live: the
// link is kept, the tool says on stderr that the feed does not answer, and a
// run that ends so fails.
TEST(TnsHistoryTool, ALiveRunEndingWhileTheFeedDoesNotAnswerFails)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    L1Relay level1;
    QProcess tool;
    tool.start(halvtest::binPath("tnshistory"),
               {"IBM", "--datapoints", "5", "--live", "45", "--lookup-port", QString::number(feed.lookup),
                "--level1-port", QString::number(level1.port())});
    ASSERT_TRUE(tool.waitForFinished(90000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("tnshistory: the feed has not answered for ")) << errors.toStdString();
    // The closing sentence must be the very last thing on stderr, after the notices that the feed
    // has not answered.
    EXPECT_TRUE(errors.endsWith("tnshistory: the run ended while the feed did not answer\n")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("lost")) << errors.toStdString();
    // A single connection shows that the tool kept the quiet link and did not drop it and connect
    // again.
    EXPECT_EQ(level1.connections(), 1);
    const std::string sent = level1.clientBytes();
    // The tool must have put a question to the feed; silence alone is not yet a question left
    // unanswered.
    EXPECT_NE(sent.find("S,REQUEST STATS\r\n"), std::string::npos);
}

// Killed or interrupted during --live, the tool ends as the end of --live
// does: 0 while the feed answers, rather than by the signal.
TEST(TnsHistoryTool, EndedBySigtermOrSigintDuringLiveItEndsAsItsRunWent)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QProcess tool;
        tool.start(halvtest::binPath("tnshistory"),
                   {"IBM", "--datapoints", "5", "--live", "600", "--lookup-port", QString::number(feed.lookup),
                    "--level1-port", QString::number(feed.level1)});
        QByteArray out;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                out += tool.readAllStandardOutput();
                return out.contains("complete: 5 rows");
            },
            60000))
            << out.constData();
        ASSERT_EQ(::kill(pid_t(tool.processId()), signal), 0);
        ASSERT_TRUE(tool.waitForFinished(30000));
        // A process ended by the signal's default action would be reported as CrashExit, so
        // NormalExit shows that the tool caught the signal and left by itself.
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_EQ(tool.readAllStandardError(), QByteArray());
    }
}
