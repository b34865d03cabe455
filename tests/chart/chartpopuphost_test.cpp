// The chart control as the bar opens it: registered from the build's
// controls folder and opened by ProgID in a popup by halv_popuphost, against
// nyrolink on its own thread.
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs the popup host as a separate process, hands back what it printed and puts its exit code in
// status. The tests here see the chart only through that text: they pass switches, then look for
// the printed "caption:", "text:", "dialog:" and "value:" lines. The tests that chart a symbol
// start a feed first and keep it alive until the host has ended.
QString RunHost(const QStringList& args, int* status)
{
    QProcess host;
    host.start(halvtest::binPath(QStringLiteral("halv_popuphost")), args);
    // The wait blocks this thread without running its event loop. On a timeout the test is marked
    // failed but goes on, so the output so far still reaches the caller's messages.
    EXPECT_TRUE(host.waitForFinished(60000));
    *status = host.exitCode();
    return QString::fromUtf8(host.readAllStandardOutput());
}

} // namespace

TEST(ChartPopupHost, TheBarsPopupChartsTheSymbolItGives)
{
    // The feed needs a thread of its own: RunHost blocks this one, and a feed living here could
    // not answer the host.
    halvtest::TestFeed feed(halvtest::TestFeed::Where::OwnThread);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    int status = -1;
    const QString out = RunHost({"--progid", "Brisko.Chart.1", "--symbol", "IBM", "--size", "900x560", "--wait",
                                 "datapoints available", "--grab",
                                 halvtest::outputDir() + QStringLiteral("/chart-popup.png"), "--dump-key",
                                 "Software\\Halv\\HalvNyro\\Applications\\Chart"},
                                &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("caption: IBM - Chart\n")) << out.toStdString();
    // The total is left open, but the 120 displayed is fixed. The dots are escaped and the line
    // end is part of the pattern, so a longer text does not match.
    EXPECT_TRUE(out.contains(QRegularExpression("text: \\d+ datapoints available\\.  Displaying 120\\.\n")))
        << out.toStdString();
    EXPECT_FALSE(out.contains("dialog: ")) << out.toStdString();
    EXPECT_TRUE(out.contains("value: SQ0=IBM\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("value: Number of displayed study charts=1\n")) << out.toStdString();
}

TEST(ChartPopupHost, LoggedOutTheChartSaysSo)
{
    // No feed is started: the text waited for is the login message itself.
    int status = -1;
    const QString out = RunHost(
        {"--progid", "Brisko.Chart.1", "--logged-out", "--wait", "Please login before using charts"}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("dialog: Login Verification Error|Please login before using charts\n"))
        << out.toStdString();
}

TEST(ChartPopupHost, AStudyListSetBeforehandDrawsItsPanes)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::OwnThread);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Chart");
    QStringList args{"--progid", "Brisko.Chart.1", "--symbol", "IBM", "--size", "1000x760", "--wait",
                     "datapoints available", "--grab", halvtest::outputDir() + QStringLiteral("/chart-studies.png")};
    // A daily chart with RSI, MACD, ROC, ADX and Volume below the price pane:
    // the MACD histogram and the ROC bars rise and fall from their zero lines.
    const char* values[][2] = {{"RequestDataType", "2"},      {"Number of displayed study charts", "5"},
                               {"Type of study chart 0", "0"}, {"Type of study chart 1", "4"},
                               {"Type of study chart 2", "2"}, {"Type of study chart 3", "9"},
                               {"Type of study chart 4", "6"}, {"Top of chart 1", "0.40"},
                               {"Top of chart 2", "0.52"},     {"Top of chart 3", "0.64"},
                               {"Top of chart 4", "0.76"},     {"Top of chart 5", "0.88"},
                               {"Top of chart 6", "1.0"}};
    // Each pair becomes one argument of key, name and value joined by bars, ending for example in
    // "Chart|RequestDataType|2". Five study panes need six tops, because the top of chart 1 also
    // ends the price pane.
    for (const auto& v : values)
        args << "--set" << key + QLatin1Char('|') + QLatin1String(v[0]) + QLatin1Char('|') + QLatin1String(v[1]);
    int status = -1;
    const QString out = RunHost(args, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("caption: IBM - Chart\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("dialog: ")) << out.toStdString();
}
