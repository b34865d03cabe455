// Time and sales and the chart at a real display across a feed restart: the
// windows open before the feed ended say the link is lost, and new ones
// opened from the bar once the feed is back go live beside them.

#include "x11suitefixture.h"

using namespace halv;
using namespace halvtest;

TEST_F(X11Suite, WindowsOpenedAfterTheFeedCameBackGoLiveWhileTheOldOnesSayLost)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const int top = CBkAppBar::kThickness + 4;
    const auto open = [&](int code, const QString& title, const QPoint& at) {
        X11Desktop::Client popup = openFromBar(code);
        EXPECT_NE(popup.window, 0u) << "no window opened for " << title.toStdString();
        if (!popup.window)
            return popup;
        EXPECT_TRUE(desktop.type(QStringLiteral("IBM")));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(waitForTitle(popup.window, title)) << desktop.title(popup.window).toStdString();
        desktop.moveFrame(popup.window, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(popup.window).topLeft() == at; }, kWaitMs));
        EXPECT_TRUE(showsLiveData(popup.window)) << title.toStdString();
        return popup;
    };
    const X11Desktop::Client oldList = open(AppTimeAndSales, QStringLiteral("IBM - Time & Sales"), QPoint(0, top));
    const X11Desktop::Client oldChart = open(AppChart, QStringLiteral("IBM - Chart"), QPoint(640, top));
    ASSERT_TRUE(oldList.window && oldChart.window);

    // The feed ends; the bar asks whether to close the windows: No (Escape).
    const auto before = desktop.clients();
    feed->stop();
    const X11Desktop::Client question =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Halv Nyro"); });
    ASSERT_NE(question.window, 0u) << "no question about the open windows";
    ASSERT_TRUE(waitForActive(question.window));
    desktop.key(X11Desktop::kEscape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(question.window); }, kWaitMs));
    const auto stale = [&](const X11Desktop::Client& c) {
        return livePixels(desktop.screenshot(), middleBandOf(desktop.geometry(c.window))) == 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return stale(oldList) && stale(oldChart); }, kWaitMs)) << "old windows not greyed";

    // The feed comes back on its ports; the bar's "Launch NyroFeed and
    // Connect" finds it serving and connects.
    ASSERT_TRUE(feed->start()) << feed->why().toStdString();
    const QSize screen = desktop.screenSize();
    const auto beforeMenu = desktop.clients();
    desktop.click(QPoint(screen.width() - 40, CBkAppBar::kThickness / 2), 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no bar menu on a right click";
    desktop.key(X11Desktop::kDown);
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonIsLive(AppTimeAndSales); }, kWaitMs))
        << "the bar's buttons stay disabled";

    // New windows for IBM get links of their own and go live.
    const int lower = top + 380;
    const X11Desktop::Client newList = open(AppTimeAndSales, QStringLiteral("IBM - Time & Sales"), QPoint(0, lower));
    const X11Desktop::Client newChart = open(AppChart, QStringLiteral("IBM - Chart"), QPoint(640, lower));
    ASSERT_TRUE(newList.window && newChart.window);
    EXPECT_GT(livePixels(desktop.screenshot(), middleBandOf(desktop.geometry(newList.window))), 0);
    EXPECT_GT(livePixels(desktop.screenshot(), middleBandOf(desktop.geometry(newChart.window))), 0);
    // The old ones still say lost.
    EXPECT_TRUE(stale(oldList));
    EXPECT_TRUE(stale(oldChart));
    shootAs(QStringLiteral("relink"));

    // The old windows close (the chart first: it lies over the list's close
    // button); the new ones stay live.
    for (const X11Desktop::Client& c : {oldChart, oldList}) {
        closeWithTitleButton(c.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(c.window); }, kWaitMs)) << "still open";
    }
    EXPECT_TRUE(showsLiveData(newList.window));
    EXPECT_TRUE(showsLiveData(newChart.window));
    shootAs(QStringLiteral("relink-old-closed"));
    EXPECT_EQ(bar.state(), QProcess::Running);
}
