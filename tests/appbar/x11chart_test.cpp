// The chart opened from the bar at a real display: a symbol typed without a
// click, live trades, and a trendline drawn with the mouse from its menu.

#include "x11suitefixture.h"

using namespace halv;
using namespace halvtest;

namespace {

// Pixels of one colour in an area of the screen.
int PixelsOf(const QImage& screen, const QRect& area, QRgb color)
{
    int count = 0;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (screen.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return count;
}

} // namespace

// The chart from the bar: a symbol typed without a click charts it, and the
// chart moves with the live trades.
TEST_F(X11Suite, AChartOpensFromTheBarTakesASymbolWithoutAClickAndGoesLive)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const X11Desktop::Client popup = openFromBar(AppChart);
    ASSERT_NE(popup.window, 0u) << "no chart window opened";
    EXPECT_TRUE(frameOnScreen(popup.window));
    ASSERT_TRUE(waitForActive(popup.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Chart"))) << desktop.title(popup.window).toStdString();
    EXPECT_TRUE(frameOnScreen(popup.window));
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("chart"));
    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

TEST_F(X11Suite, ALiveChartsMenuTakesTheMouseAndASlopingTrendlineIsDrawnWithIt)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const X11Desktop::Client chart = openFromBar(AppChart);
    ASSERT_NE(chart.window, 0u) << "no chart window opened";
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(waitForTitle(chart.window, QStringLiteral("MSFT - Chart")));
    ASSERT_TRUE(showsLiveData(chart.window));

    // The price pane lies below the symbol bar; its header line is above the
    // plot, away from every tick, so a right click there opens the menu.
    const QRect client = desktop.geometry(chart.window);
    const QPoint header = client.topLeft() + QPoint(client.width() / 3, 44);
    const auto beforeMenu = desktop.clients();
    desktop.click(header, 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no menu on a right click";
    shootAs(QStringLiteral("chart-menu"));

    // The pointer goes down the menu until "Draw Trendlines" opens its submenu.
    const QRect items = desktop.geometry(menu.window);
    const auto withMenu = desktop.clients();
    X11Desktop::Client submenu;
    for (int y = items.top() + 3; y < items.bottom() && !submenu.window; y += 4) {
        desktop.moveTo(QPoint(items.left() + 30, y));
        submenu = newMenu(withMenu, 400);
    }
    ASSERT_NE(submenu.window, 0u) << "the menu took no pointer: no submenu opened";
    // Its second entry is the sloping trendline.
    const QRect kinds = desktop.geometry(submenu.window);
    desktop.moveTo(QPoint(kinds.left() + 20, kinds.top() + kinds.height() * 3 / 14));
    desktop.click(QPoint(kinds.left() + 20, kinds.top() + kinds.height() * 3 / 14));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(menu.window) && desktop.pointerFree(); }, kWaitMs))
        << "the menu stays open";

    // Two clicks in the plot draw the line, in its kind's colour.
    const QRect plot(client.left() + 70, client.top() + 70, client.width() - 110, client.height() / 3);
    const QRgb sloping = qRgb(0, 168, 168);
    desktop.click(plot.topLeft() + QPoint(plot.width() / 5, plot.height() * 4 / 5));
    desktop.moveTo(plot.topLeft() + QPoint(plot.width() / 2, plot.height() / 2));
    desktop.click(plot.topLeft() + QPoint(plot.width() * 4 / 5, plot.height() / 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PixelsOf(desktop.screenshot(), client, sloping) > 40; }, kWaitMs))
        << "no sloping trendline on the chart";
    shootAs(QStringLiteral("chart-trendline"));
    closeWithTitleButton(chart.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(chart.window); }, kWaitMs)) << "still open";
}
