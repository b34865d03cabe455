// The charthist tool against nyrolink.
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        out += tool.readAllStandardOutput();
        return out.contains("complete 10\n");
    }, 30000)) << out.constData();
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
