// The portfolio tool: a file's investments and balance, its rewrite, and
// its prices from the feed client.
#include "prtfixture.h"
#include "support/floodpeer.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
