// Applications opened from the bar at a real display and used with mouse
// and keys: the option chains, the portfolio, the ticker and the scanner.

#include "x11suitefixture.h"

#include "feedwire/suiteconstants.h"
#include "ticker/watchlistfile.h"
#include "support/testenv.h"

using namespace halv;
using namespace halvtest;

namespace {

// Where the option chains window's symbol box shows, from its client's top left.
QRect chainsSymbolBox(const QRect& client)
{
    return QRect(client.topLeft() + QPoint(6, 4), QSize(100, 20));
}

} // namespace

// The option chains from the bar: the window opens on the screen, takes a
// symbol typed into its box, shows the live chain, and closes from its
// title bar.
TEST_F(X11Suite, OptionChainsOpensFromTheBarTakesATypedSymbolShowsTheLiveChainAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppOptionChains));
    const X11Desktop::Client popup =
        waitForNewWindow(before, pid, [](const QString& t) { return t.contains(QLatin1String("Option Chains")); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    EXPECT_TRUE(frameOnScreen(popup.window));

    ASSERT_TRUE(waitForActive(popup.window));
    const QRect box = chainsSymbolBox(desktop.geometry(popup.window));
    const QImage empty = pixelsOf(desktop.screenshot(), box);
    ASSERT_TRUE(clickToType(box.center()));
    ASSERT_TRUE(desktop.type(QStringLiteral("msft")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), box) != empty; }, kWaitMs))
        << "the typed symbol does not show";
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(waitForTitle(popup.window, QStringLiteral("MSFT - Option Chains")))
        << desktop.title(popup.window).toStdString();
    EXPECT_TRUE(frameOnScreen(popup.window));
    // The chain arrives and its rows tick.
    EXPECT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("optionchains"));

    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

TEST_F(X11Suite, ThePortfolioReopensItsFileShowsLivePricesTakesKeysAndCloses)
{
    const QString path = listPortfolioToReopen();
    ASSERT_FALSE(path.isEmpty());
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppPortfolio));
    const X11Desktop::Client popup =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Ledgera"); });
    ASSERT_NE(popup.window, 0u) << "no portfolio window";
    EXPECT_TRUE(frameOnScreen(popup.window));
    ASSERT_TRUE(waitForActive(popup.window));
    // The feed's prices move the values of the summary list, right of the
    // tree and below the toolbar.
    const QRect summary = desktop.geometry(popup.window).adjusted(160, 40, -4, 0);
    const QImage first = pixelsOf(desktop.screenshot(), QRect(summary.topLeft(), QSize(summary.width(), 60)));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pixelsOf(desktop.screenshot(), QRect(summary.topLeft(), QSize(summary.width(), 60))) != first;
    }, kWaitMs)) << "no price moved";

    // A click on the portfolio in the tree, then Down selects its investment
    // and Home the portfolio again. Each key is waited on until its row shows
    // selected: a window slow to paint draws Down and Home at once, which
    // looks like no move at all.
    const QRect client = desktop.geometry(popup.window);
    const QPoint portfolioRow = client.topLeft() + QPoint(60, 46);
    // Right of both rows' texts, inside the tree: the highlight or the background.
    const int highlightX = client.left() + 130;
    const QPoint rows[] = {QPoint(highlightX, portfolioRow.y()), QPoint(highlightX, portfolioRow.y() + 18)};
    const QPoint blank(highlightX, client.top() + 120);
    const auto selectedRow = [&] {
        const QImage screen = desktop.screenshot();
        const QRgb background = screen.pixel(blank);
        const bool first = screen.pixel(rows[0]) != background;
        const bool second = screen.pixel(rows[1]) != background;
        return first == second ? -1 : (first ? 0 : 1);
    };
    ASSERT_TRUE(clickToType(portfolioRow));
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedRow() == 0; }, kWaitMs)) << "the click selected no portfolio";
    desktop.key(X11Desktop::kDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedRow() == 1; }, kWaitMs)) << "Down did not move the selection";
    // Escape is no way to close it.
    desktop.key(X11Desktop::kEscape);
    desktop.key(X11Desktop::kHome);
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectedRow() == 0; }, kWaitMs)) << "Home did not move the selection";
    EXPECT_TRUE(isShown(popup.window));
    shootAs(QStringLiteral("portfolio"));

    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    // It goes on the list to reopen at the next start.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return RegistryStore::readString(RegRoot::CurrentUser,
                                         QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Ledgera"),
                                         QStringLiteral("File #1"))
               == path;
    }, kWaitMs));
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// ---- the portfolio's place at a real display

namespace {

// What a user does to the window manager's frame.
enum class Toggle { None, TitleDoubleClick, MaximizeButton };
enum class Closing { CloseButton, AltF4 };

struct PlacementCase {
    const char* name;
    Toggle maximize;
    Toggle restore;
    Closing close;
};

// From the middle of one title bar button to the next.
constexpr int kFrameButtonPitch = 20;

} // namespace

// Closed as it is, or maximized, restored and closed by the window manager's
// means, the portfolio opens again from the bar at its restored place and
// size, not maximized and not over the work area, however the user got it
// there. Each case runs twice: whether Qt hears of a maximized size before or
// after the maximized state is up to the event queues.
TEST_F(X11Suite, ThePortfolioMaximizedRestoredAndClosedReopensRestoredWhereItWas)
{
    ASSERT_FALSE(listPortfolioToReopen().isEmpty());
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto open = [&] {
        const auto before = desktop.clients();
        desktop.click(buttonAt(AppPortfolio));
        const X11Desktop::Client popup =
            waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Ledgera"); });
        return popup.window && frameOnScreen(popup.window) && waitForActive(popup.window) ? popup.window : 0u;
    };
    const auto maximized = [&](std::uint32_t window) {
        const QStringList states = desktop.states(window);
        return states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
               && states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    };
    const auto toggle = [&](std::uint32_t window, Toggle how) {
        const QRect frame = desktop.frameGeometry(window);
        const QRect client = desktop.geometry(window);
        const int title = client.top() - frame.top();
        if (how == Toggle::TitleDoubleClick) {
            const QPoint at(frame.left() + frame.width() / 3, frame.top() + title / 2);
            desktop.click(at);
            desktop.click(at);
        } else if (how == Toggle::MaximizeButton) {
            // Left of the close button, one button on.
            desktop.click(QPoint(client.right() - title / 2 - kFrameButtonPitch, frame.top() + title / 2));
        }
    };
    const auto describe = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };

    std::uint32_t window = open();
    ASSERT_NE(window, 0u) << "no portfolio window";
    const QRect restored = desktop.frameGeometry(window);
    const PlacementCase cases[] = {
        {"as it is, its close button", Toggle::None, Toggle::None, Closing::CloseButton},
        {"double clicks on the title bar, its close button", Toggle::TitleDoubleClick, Toggle::TitleDoubleClick,
         Closing::CloseButton},
        {"the maximize button, its close button", Toggle::MaximizeButton, Toggle::MaximizeButton, Closing::CloseButton},
        {"a double click, the button, Alt+F4", Toggle::TitleDoubleClick, Toggle::MaximizeButton, Closing::AltF4},
        {"the button, a double click, Alt+F4", Toggle::MaximizeButton, Toggle::TitleDoubleClick, Closing::AltF4},
    };
    bool shot = false;
    for (int round = 0; round < 2; ++round)
        for (const PlacementCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.maximize != Toggle::None) {
                toggle(window, c.maximize);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return maximized(window) && desktop.frameGeometry(window) == desktop.workArea();
                }, kWaitMs)) << "not maximized: " << describe(desktop.frameGeometry(window));
                if (!shot) {
                    // Shown once it has painted itself over the whole area.
                    const QPoint corner = desktop.geometry(window).bottomRight() - QPoint(30, 30);
                    EXPECT_TRUE(QTest::qWaitFor([&] {
                        return (desktop.screenshot().pixel(corner) & 0xffffff) != X11Desktop::kDesktopColour;
                    }, kWaitMs)) << "the maximized window stays unpainted";
                    shootAs(QStringLiteral("portfolio-maximized"));
                    shot = true;
                }
                toggle(window, c.restore);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return !maximized(window) && desktop.frameGeometry(window) == restored;
                }, kWaitMs)) << "not restored: " << describe(desktop.frameGeometry(window)) << " for "
                             << describe(restored);
            }
            if (c.close == Closing::CloseButton)
                closeWithTitleButton(window);
            else
                desktop.key(X11Desktop::kF4, false, true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(window); }, kWaitMs)) << "still open";

            window = open();
            ASSERT_NE(window, 0u) << "the portfolio did not open again";
            QRect now;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (now = desktop.frameGeometry(window)) == restored; }, kWaitMs))
                << "opened at " << describe(now) << ", was restored at " << describe(restored) << "; work area "
                << describe(desktop.workArea());
            EXPECT_FALSE(maximized(window)) << "opened maximized";
            if (HasFailure())
                return;
        }
    shootAs(QStringLiteral("portfolio-reopened"));
    closeWithTitleButton(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// ---- the ticker at a real display

TEST_F(X11Suite, TheTickerChoosesAListScrollsItsTradesAtTheBottomAndCloses)
{
    tickertest::WriteList(QStringLiteral("Tech"), {"IBM", "MSFT", "INTC", "CSCO"});
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppTicker));
    // Opened without a list, it asks for one; Return takes the one selected
    // first (the folder may hold the sample lists too).
    const X11Desktop::Client chooser =
        waitForNewWindow(before, pid, [](const QString& t) { return t == QLatin1String("Open a Watch List"); });
    ASSERT_NE(chooser.window, 0u) << "no list chooser";
    EXPECT_TRUE(frameOnScreen(chooser.window));
    // The strip that waits for the list is on the screen already, its frame too.
    const X11Desktop::Client waiting =
        newWindow(before, pid, [](const QString& t) { return t.startsWith(QLatin1String("Ticker")); });
    ASSERT_NE(waiting.window, 0u) << "no ticker window behind the chooser";
    EXPECT_TRUE(frameOnScreen(waiting.window)) << frameOnScreen(waiting.window).message();
    ASSERT_TRUE(waitForActive(chooser.window));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client ticker =
        waitForNewWindow(before, pid, [](const QString& t) {
            return t.startsWith(QLatin1String("Ticker - ")) && t.size() > QLatin1String("Ticker - ").size();
        });
    ASSERT_NE(ticker.window, 0u) << "the ticker did not take the list";
    // It places itself again once the window manager has told it its frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(frameOnScreen(ticker.window)); }, kWaitMs))
        << frameOnScreen(ticker.window).message();
    // The strip lies along the bottom of the work area.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return desktop.frameGeometry(ticker.window).bottom() >= desktop.workArea().bottom() - 8;
    }, kWaitMs));
    EXPECT_EQ(desktop.geometry(ticker.window).height(), 99);
    EXPECT_TRUE(showsLiveData(ticker.window));
    // Trades keep coming in from the right: a third of the strip fills.
    const QRect strip = desktop.geometry(ticker.window);
    const QRect third(strip.left() + strip.width() * 2 / 3, strip.top() + 4, 40, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage pixels = pixelsOf(desktop.screenshot(), third);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (QColor(pixels.pixel(x, y)).value() > 100)
                    return true;
        return false;
    }, kWaitMs)) << "the trades do not scroll across";
    shootAs(QStringLiteral("ticker"));

    EXPECT_TRUE(openAndDismissMenu(pid, desktop.geometry(ticker.window).topLeft() + QPoint(40, 30)));
    closeWithTitleButton(ticker.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(ticker.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// On a fresh setup: the login is the one the feed serves, so no error box
// comes, and the ranked symbols are listed live.
TEST_F(X11Suite, TheScannerOpensFromTheBarLogsInAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login")),
              QStringLiteral("halvdemo")); // written by the feed, nobody else
    // Symbols that trade, so the Most Actives (volume above 0) has rows.
    FeedClient trader;
    ASSERT_TRUE(trader.connectTo(feed->level1));
    trader.send("S,SET CLIENT NAME,x11\nwIBM\nwMSFT\nwINTC\nwCSCO\n");
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppScanner));
    const X11Desktop::Client scan =
        waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Scout Board"); });
    ASSERT_NE(scan.window, 0u) << "the scanner did not open";
    EXPECT_TRUE(frameOnScreen(scan.window));
    ASSERT_TRUE(waitForActive(scan.window));
    // Painted: its menu bar, not the desktop, shows at its top left.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage screen = desktop.screenshot();
        const QPoint inside = desktop.geometry(scan.window).topLeft() + QPoint(8, 8);
        return screen.pixel(inside) != screen.pixel(QPoint(4, screen.height() - 4));
    }, kWaitMs)) << "the window stays unpainted";
    // On this fresh feed nobody watches anything, yet the scan the window
    // opens with (the most active symbols) lists symbols within 3 s: text in
    // the first and the tenth row of the Symbol column.
    const QRect symbols(desktop.geometry(scan.window).topLeft() + QPoint(54, 324), QSize(50, 206));
    const auto hasText = [](const QImage& cells, int row) {
        for (int y = row * 21; y < row * 21 + 18 && y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if (QColor(cells.pixel(x, y)).value() < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage cells = pixelsOf(desktop.screenshot(), symbols);
        return hasText(cells, 0) && hasText(cells, 9);
    }, halvtest::kWaitLimitMs)) << "no list";
    // Symbols listed: the grid's rows move with the feed.
    EXPECT_TRUE(showsLiveData(scan.window)) << "no live rows";
    const auto errorBox = [](const QString& t) { return t == QLatin1String("nyl_marketscan"); };
    EXPECT_EQ(newWindow(before, 0, errorBox).window, 0u) << "an error box came up";
    shootAs(QStringLiteral("scan"));

    // Each of the other five scans, clicked in turn, lists symbols within
    // 3 s: gainers only green changes, losers only red ones.
    const QPoint client = desktop.geometry(scan.window).topLeft();
    const QRect changes(client + QPoint(190, 324), QSize(70, 206));
    const auto tinted = [](const QImage& cells, bool green) {
        int count = 0;
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x) {
                const QColor c = QColor(cells.pixel(x, y));
                count += green ? c.green() > 90 && c.red() < 80 && c.blue() < 80
                               : c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return count;
    };
    enum class Sign { Up, Down, Any };
    const std::pair<int, Sign> scans[] = {{1, Sign::Up}, {2, Sign::Down}, {3, Sign::Any}, {4, Sign::Up}, {5, Sign::Down}};
    for (const auto& [k, sign] : scans) {
        SCOPED_TRACE(k);
        const QImage was = pixelsOf(desktop.screenshot(), symbols.united(changes));
        desktop.click(client + QPoint(80, 131 + 26 * k));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = desktop.screenshot();
            const QImage cells = pixelsOf(shot, symbols);
            const QImage change = pixelsOf(shot, changes);
            if (!hasText(cells, 0) || !hasText(cells, 9))
                return false;
            switch (sign) {
            case Sign::Up: return tinted(change, true) > 0 && tinted(change, false) == 0;
            case Sign::Down: return tinted(change, false) > 0 && tinted(change, true) == 0;
            case Sign::Any: return pixelsOf(shot, symbols.united(changes)) != was;
            }
            return false;
        }, halvtest::kWaitLimitMs)) << "scan " << k << " lists nothing of its kind";
    }
    shootAs(QStringLiteral("scan-losers"));
    closeWithTitleButton(scan.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(scan.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}
