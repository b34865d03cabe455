// The charthist tool against nyrolink.
#include "support/l1relay.h"
#include "support/testfeed.h"
#include "chartlines.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the tool's output into out until it holds text, within the limit.
bool ReadUntil(QProcess& tool, QByteArray& out, const char* text)
{
    return QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        return out.contains(text);
    }, 30000);
}

} // namespace

TEST(ChartHistTool, HelpVersionAndBadOptions)
{
    for (const char* option : {"--help", "--version"}) {
        QProcess tool;
        tool.start(halvtest::binPath("charthist"), {option});
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0);
        const QByteArray out = tool.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(QByteArray(option) == "--help" ? "Usage: charthist" : "charthist ")) << out.constData();
    }
    for (const QStringList& bad : {QStringList{"IBM", "--bogus"}, QStringList{"IBM", "--data", "hourly"},
                                   QStringList{"IBM", "--points", "-1"}, QStringList{}, QStringList{"IBM,X"},
                                   QStringList{"IBM", "--png", "a.png", "--averages", "--bands"},
                                   QStringList{"IBM", "--size", "1200x"}, QStringList{"IBM", "--zoom", "11"},
                                   QStringList{"IBM", "--png"}}) {
        QProcess tool;
        tool.start(halvtest::binPath("charthist"), bad);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 2) << bad.join(' ').toStdString();
        EXPECT_EQ(tool.readAllStandardError().count('\n'), 1);
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
    }
}

TEST(ChartHistTool, FiveMinuteBarsCompleteThenFollowTheTrades)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QProcess tool;
    tool.start(halvtest::binPath("charthist"), {"IBM", "--data", "minute", "--interval", "5", "--points", "10",
                                                "--lookup-port", QString::number(feed.lookup), "--level1-port",
                                                QString::number(feed.level1)});
    QByteArray out;
    ASSERT_TRUE(ReadUntil(tool, out, "complete 10\n")) << out.constData();
    const QList<QByteArray> rows = out.split('\n');
    const QRegularExpression row("^row \\d+ \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d[05]:00 [\\d.]+ [\\d.]+ [\\d.]+ [\\d.]+ \\d+$");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(row.match(QString::fromUtf8(rows[i])).hasMatch()) << rows[i].constData();

    // A second at a time, so that the tool sees the last bar between trades.
    auto followed = [&] {
        out += tool.readAllStandardOutput();
        return out.contains("\nappend 11 ") && out.contains("\nupdate ");
    };
    for (int second = 0; second < 900 && !followed(); ++second) {
        ASSERT_TRUE(feed.step(1));
        static_cast<void>(QTest::qWaitFor(followed, 10)); // the loop condition decides
    }
    ASSERT_TRUE(followed()) << out.constData();
    const QRegularExpression append("\nappend (\\d+) \\S+ \\d\\d:\\d[05]:00 ");
    EXPECT_TRUE(append.match(QString::fromUtf8(out)).hasMatch()) << out.constData();
    tool.kill();
    tool.waitForFinished(10000);
}

// A feed that goes away after the history came: the tool says the link is
// lost and ends with status 1, as its help says.
TEST(ChartHistTool, ALinkLostAfterTheHistoryEndsWithStatusOne)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QProcess tool;
    tool.start(halvtest::binPath("charthist"), {"IBM", "--data", "minute", "--points", "10", "--lookup-port",
                                                QString::number(feed.lookup), "--level1-port",
                                                QString::number(feed.level1)});
    QByteArray out;
    ASSERT_TRUE(ReadUntil(tool, out, "complete 10\n")) << out.constData();
    feed.stop();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(tool.readAllStandardError(), QByteArray("charthist: the link to the feed client is lost\n"));
}

// Killed or interrupted once its history came, the tool ends as a run that
// ends by itself rather than by the signal: 0 while the feed answers, 1 and
// said when the run ends while the feed does not answer.
TEST(ChartHistTool, EndedBySigtermOrSigintItEndsAsItsRunWent)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QProcess tool;
        tool.start(halvtest::binPath("charthist"), {"IBM", "--points", "10", "--lookup-port", QString::number(feed.lookup),
                                                    "--level1-port", QString::number(feed.level1)});
        QByteArray out;
        ASSERT_TRUE(ReadUntil(tool, out, "complete 10\n")) << out.constData();
        ASSERT_EQ(::kill(pid_t(tool.processId()), signal), 0);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_EQ(tool.readAllStandardError(), QByteArray());
    }

    // A level-1 feed that answers no question: the tool says so, keeps the
    // link, and a run ended then fails.
    L1Relay level1;
    QProcess tool;
    tool.start(halvtest::binPath("charthist"), {"IBM", "--points", "10", "--lookup-port", QString::number(feed.lookup),
                                                "--level1-port", QString::number(level1.port())});
    QByteArray out, errors;
    ASSERT_TRUE(ReadUntil(tool, out, "complete 10\n")) << out.constData();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            errors += tool.readAllStandardError();
            return errors.contains("charthist: the feed has not answered for ");
        },
        90000))
        << errors.constData();
    ASSERT_EQ(::kill(pid_t(tool.processId()), SIGTERM), 0);
    ASSERT_TRUE(tool.waitForFinished(30000));
    errors += tool.readAllStandardError();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(errors.endsWith("charthist: the run ended while the feed did not answer\n")) << errors.constData();
    EXPECT_FALSE(errors.contains("lost")) << errors.constData();
    EXPECT_EQ(level1.connections(), 1);
}

namespace {

// Pixels of exactly this colour in the image.
int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

} // namespace

// One-minute IBM drawn by the price pane once the history completes: candles,
// then the three averages, then the bands.
TEST(ChartHistTool, DrawsThePricePaneIntoAPicture)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const struct {
        const char* file;
        const char* option;
        QRgb overlay; // a colour only the overlay draws
    } views[] = {{"chart-price-candles.png", nullptr, 0},
                 {"chart-price-averages.png", "--averages", qRgb(0, 0, 255)},
                 {"chart-price-bands.png", "--bands", qRgb(206, 206, 206)}};
    for (const auto& view : views) {
        const QString file = QDir(halvtest::outputDir()).filePath(QString::fromLatin1(view.file));
        QFile::remove(file);
        QStringList args{"IBM", "--data", "minute", "--points", "300", "--png", file,
                         "--lookup-port", QString::number(feed.lookup), "--level1-port", QString::number(feed.level1)};
        if (view.option)
            args << QString::fromLatin1(view.option);
        QProcess tool;
        tool.start(halvtest::binPath("charthist"), args);
        ASSERT_TRUE(tool.waitForFinished(60000)) << view.file;
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        EXPECT_EQ(tool.readAllStandardOutput(), QByteArray("saved ") + file.toLocal8Bit() + "\n");
        const QImage image(file);
        ASSERT_EQ(image.size(), QSize(1200, 700)) << view.file;
        // Candles in the up and down colours.
        EXPECT_GT(CountColour(image, qRgb(0, 255, 0)), 100) << view.file;
        EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 100) << view.file;
        if (view.overlay)
            EXPECT_GT(CountColour(image, view.overlay), 200) << view.file;
        else
            EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0);
    }
}

// History from nyrolink, then live trades from a stand-in level-1 feed with
// every trade date a feed may write (one blank: the session's day by the
// feed's clock): each is a tick, and each opens its minute's bar.
TEST(ChartHistTool, LiveTradesOfEveryDateAFeedWritesAreAppended)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const struct {
        const char* data;
        const char* stamps[3];
    } kinds[] = {
        {"tick", {"2026-01-05 10:00:01", "2026-12-16 10:00:02", "2026-12-16 10:01:30"}},
        {"minute", {"2026-01-05 10:01:00", "2026-12-16 10:01:00", "2026-12-16 10:02:00"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.data);
        L1Relay level1; // plays the level-1 feed: the key, then what the test sends
        QElapsedTimer told;
        // The time now and then, as a feed that keeps its link tells it.
        const auto tellTime = [&] {
            if (told.isValid() && told.elapsed() < 2000)
                return;
            told.start();
            level1.sendToClient("T,20261216 14:30:00\n");
        };
        QProcess tool;
        tool.start(halvtest::binPath("charthist"),
                   {"IBM", "--data", kind.data, "--points", "10", "--lookup-port", QString::number(feed.lookup),
                    "--level1-port", QString::number(level1.port())});
        QByteArray out;
        static const QRegularExpression complete(QStringLiteral("(?:^|\\n)complete \\d+\\n"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                tellTime();
                out += tool.readAllStandardOutput();
                const auto lines = level1.clientLines();
                return complete.match(QString::fromLatin1(out)).hasMatch()
                       && std::find(lines.begin(), lines.end(), std::string("wIBM\r\n")) != lines.end();
            },
            30000))
            << out.constData() << tool.readAllStandardError().constData();
        std::string trades;
        const char* dates[] = {"1/5/2026", "12/16/26", ""};
        const char* times[] = {"10:00:01.000000", "10:00:02.000000", "10:01:30.000000"};
        const char* prices[] = {"101.25", "101.50", "101.75"};
        for (int i = 0; i < 3; ++i) {
            charttest::TradeLine t;
            t.date = dates[i];
            t.time = times[i];
            t.price = prices[i];
            trades += t.Text() + "\n";
        }
        level1.sendToClient(trades);
        QList<QByteArray> appended;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                tellTime();
                out += tool.readAllStandardOutput();
                appended.clear();
                for (const QByteArray& line : out.split('\n'))
                    if (line.startsWith("append "))
                        appended << line;
                return appended.size() >= 3;
            },
            30000))
            << out.constData();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(appended[i].contains(kind.stamps[i])) << appended[i].constData();
            EXPECT_TRUE(appended[i].contains(prices[i])) << appended[i].constData();
        }
        tool.kill();
        tool.waitForFinished(10000);
    }
}
