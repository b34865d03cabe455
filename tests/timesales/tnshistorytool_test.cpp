// The tnshistory tool against nyrolink.
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QStringList lines;
    QString errors;
};

ToolRun RunTool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(halvtest::binPath("tnshistory"), args);
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.code = tool.exitCode();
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
    tool.start(halvtest::binPath("tnshistory"), {"IBM", "--datapoints", "1", "--live", "3"});
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        return out.contains("complete: 1 rows");
    }, 30000));
    ASSERT_TRUE(feed.step(30));
    ASSERT_TRUE(tool.waitForFinished(30000));
    out += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0);
    const QList<QByteArray> after = out.mid(out.indexOf("complete: 1 rows")).split('\n');
    EXPECT_GT(after.size(), 3) << out.toStdString(); // trades of the thirty seconds
}

TEST(TnsHistoryTool, NoFeedIsExitOne)
{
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
    env.insert("QT_LOGGING_RULES", "halv.controls.timesales.warning=true");
    ToolRun run = RunTool({"IBM", "--datapoints", "50", "--lookup-port", QString::number(feed.lookup)}, env);
    ASSERT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines.back(), "complete: 50 rows");
    EXPECT_FALSE(run.errors.contains("trade conditions")) << run.errors.toStdString();
}
