// The option chains' row menu at a real display: a right click on a live
// chain's row and "Display Greeks Calculator..." open the calculator above
// the chain; "Hide Selected Rows" changes the counts in the status bar.

#include "x11suitefixture.h"

#include <algorithm>

using namespace halv;
using namespace halvtest;

TEST_F(X11Suite, TheGreeksCalculatorOpensFromAChainRowsMenu)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const X11Desktop::Client popup = openFromBar(AppOptionChains);
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(clickToType(desktop.geometry(popup.window).topLeft() + QPoint(56, 14))); // the symbol box
    ASSERT_TRUE(desktop.type(QStringLiteral("ibm")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(waitForTitle(popup.window, QStringLiteral("IBM - Option Chains")))
        << desktop.title(popup.window).toStdString();
    ASSERT_TRUE(showsLiveData(popup.window));

    // A row of the calls grid: the left half, under the level-1 grid.
    const QRect client = desktop.geometry(popup.window);
    const QPoint row = client.topLeft() + QPoint(40, client.height() * 7 / 10);
    const auto beforeMenu = desktop.clients();
    desktop.click(row, 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no menu on a right click on a row";
    shootAs(QStringLiteral("optionchains-row-menu"));

    // Its first entry is the calculator.
    const QRect items = desktop.geometry(menu.window);
    const QPoint first(items.left() + 30, items.top() + 12);
    desktop.moveTo(first);
    const auto withMenu = desktop.clients();
    desktop.click(first);
    const X11Desktop::Client calculator =
        waitForNewWindow(withMenu, pid, [](const QString& t) { return t == QLatin1String("Greeks Calculator"); });
    ASSERT_NE(calculator.window, 0u) << "no calculator opened";
    EXPECT_TRUE(frameOnScreen(calculator.window));
    // Above the chain, not under it: clients come bottom to top.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto stack = desktop.clients();
        const auto at = [&](std::uint32_t window) {
            return std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.window == window; });
        };
        return at(calculator.window) != stack.end() && at(calculator.window) > at(popup.window);
    }, kWaitMs)) << "the calculator opened under the chain";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(menu.window); }, kWaitMs)) << "the menu stays open";
    shootAs(QStringLiteral("optionchains-greeks-calculator"));

    closeWithTitleButton(calculator.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(calculator.window); }, kWaitMs)) << "the calculator stays";

    // "Hide Selected Rows" by its key on the same row: the counts in the
    // status bar's first pane change with the rows shown.
    const QRect shown = desktop.geometry(popup.window);
    const QRect counts(shown.left() + 2, shown.bottom() - 22, shown.width() / 2 - 4, 20);
    const QImage eight = pixelsOf(desktop.screenshot(), counts);
    const auto beforeHide = desktop.clients();
    desktop.click(row, 3);
    const X11Desktop::Client again = newMenu(beforeHide, kWaitMs);
    ASSERT_NE(again.window, 0u) << "no menu on the second right click";
    // "C&hart..." shares the key: it marks the first item with it, Return takes it.
    ASSERT_TRUE(desktop.type(QStringLiteral("h")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(again.window); }, kWaitMs)) << "the menu stays open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), counts) != eight; }, kWaitMs))
        << "the counts stay as they were";
    shootAs(QStringLiteral("optionchains-hidden-row"));
    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}
