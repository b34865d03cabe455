// Time and sales at a real display: values shown whole as they grow.

#include "x11suitefixture.h"

#include <QTimer>

using namespace halv;
using namespace halvtest;

// ---- values shown whole at a real display

// MSFT's volume grows digits while its time and sales list is open (the
// list sized its columns to the first rows, when the volume was shorter):
// the Volume column widens with it and shows it whole, and keeps that width
// when the window closes. The feed's clock is stepped from the pre-market
// into the session, so the day's volume grows as far as the test needs.
TEST_F(X11Suite, TimeAndSalesShowsMSFTsVolumeWhole)
{
    startSuite(QStringLiteral("2024-01-05 04:00:00"), {QStringLiteral("--manual-clock")});
    if (HasFatalFailure())
        return;
    // While the list is watched for changes the market moves a second at a time.
    // A step waits for its answer and may turn the event loop: never one inside another.
    QTimer ticking;
    bool stepping = false;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        if (stepping)
            return;
        stepping = true;
        feed->step(5);
        stepping = false;
    });
    ticking.start(200);
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTimeAndSales));
    const X11Desktop::Client popup = waitForNewWindow(before, pid, [](const QString& t) { return !t.isEmpty(); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(waitForActive(popup.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Time & Sales")));
    QString first;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
        return !first.isEmpty() && first != QStringLiteral("0");
    }, 2 * kWaitMs)) << "MSFT never traded";
    // Into the session (an hour a step at most): the day's volume grows by orders of magnitude.
    ticking.stop();
    for (int hour = 0; hour < 6; ++hour)
        ASSERT_TRUE(feed->step(3600));
    ticking.start(200);
    QString volume = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
    ASSERT_GE(volume.size(), first.size() + 2) << "MSFT's volume went from " << first.toStdString() << " to "
                                               << volume.toStdString();
    // The list has shown the longer number.
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("timesales-volume"));
    volume = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));

    closeWithTitleButton(popup.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    // The list keeps its columns and their widths as it closes.
    const QString key = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\TimeAndSales");
    const QStringList names = RegistryStore::readString(RegRoot::CurrentUser, key, QStringLiteral("TickColumnList"))
                                  .split(QLatin1Char(','));
    const QStringList widths = RegistryStore::readString(RegRoot::CurrentUser, key, QStringLiteral("TickColumnWidths"))
                                   .split(QLatin1Char(','));
    const qsizetype column = names.indexOf(QStringLiteral("Volume"));
    ASSERT_GE(column, 0) << names.join(u',').toStdString();
    ASSERT_LT(column, widths.size());
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    EXPECT_GE(widths[column].toDouble(), neededWidth(font, volume))
        << "Volume " << volume.toStdString() << " in a column " << widths[column].toStdString() << " wide";
    EXPECT_EQ(bar.state(), QProcess::Running);
}
