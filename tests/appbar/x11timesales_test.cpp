// Time and sales at a real display: values shown whole as they grow.

#include "x11suitefixture.h"

using namespace halv;
using namespace halvtest;

// ---- values shown whole at a real display

// MSFT's volume grows two digits while its time and sales list is open (a
// busy market from the open on: the list sized its columns to the first
// rows, when the volume was shorter): the Volume column widens with it and shows it whole,
// and keeps that width when the window closes.
TEST_F(X11Suite, TimeAndSalesShowsMSFTsVolumeWhole)
{
    startSuite(QStringLiteral("2024-01-05 09:30:00"), {QStringLiteral("--rate"), QStringLiteral("2000")});
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTimeAndSales));
    const X11Desktop::Client popup = waitForNewWindow(before, pid, [](const QString& t) { return !t.isEmpty(); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(waitForActive(popup.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Time & Sales")));
    EXPECT_TRUE(showsLiveData(popup.window));
    const QString first = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
    ASSERT_FALSE(first.isEmpty());
    QString volume = first;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        volume = QString::fromStdString(feedField(feed->level1, "MSFT", "Total Volume"));
        return volume.size() >= first.size() + 2;
    }, 4 * kWaitMs)) << "MSFT's volume stays at " << volume.toStdString();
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
