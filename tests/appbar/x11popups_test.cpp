// The control popups opened from the bar's buttons at a real display: each
// on the screen and apart from the others, taking a symbol, showing live
// data and a menu, and closing.

#include "x11suitefixture.h"

#include "appbar/tallybarmenu.h"

#include <QElapsedTimer>

using namespace halv;
using namespace halvtest;

namespace {

struct PopupCase {
    const char* name;     // of the screenshot
    int code;             // the application's button
    const char* caption;  // "%1" is the symbol
};

} // namespace

TEST_F(X11Suite, EveryPopupOpensOnScreenApartTakesASymbolShowsLiveDataAMenuAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const PopupCase cases[] = {
        {"timesales", AppTimeAndSales, "%1 - Time & Sales"},
        {"depth", AppMarketDepth, "%1 - Market Depth"},
        {"snapquote", AppSnapQuote, "%1 - SnapQuote"},
    };
    const qint64 pid = bar.processId();
    std::vector<QRect> places;
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = desktop.clients();
        desktop.click(buttonAt(c.code));
        const X11Desktop::Client popup = waitForNewWindow(before, pid, [](const QString& t) { return !t.isEmpty(); });
        ASSERT_NE(popup.window, 0u) << "no window opened";
        EXPECT_TRUE(frameOnScreen(popup.window));
        const QRect frame = desktop.frameGeometry(popup.window);
        EXPECT_EQ(std::find(places.begin(), places.end(), frame), places.end()) << "opened on top of the last one";
        places.push_back(frame);

        // A symbol typed and Return, as a user does once the window has the
        // keyboard: a new window's symbol box takes it without a click.
        ASSERT_TRUE(waitForActive(popup.window));
        ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(waitForTitle(popup.window, QString::fromLatin1(c.caption).arg(QStringLiteral("MSFT"))))
            << desktop.title(popup.window).toStdString();
        EXPECT_TRUE(frameOnScreen(popup.window));
        EXPECT_TRUE(showsLiveData(popup.window));
        shootAs(QString::fromLatin1(c.name));

        // The context menu opens on a right click and goes with Escape.
        EXPECT_TRUE(openAndDismissMenu(pid, bodyOf(desktop.geometry(popup.window)).center()));

        closeWithTitleButton(popup.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    }
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// ---- windows of one run at a real display

namespace {

// What a window of the bar's process looks like on the desktop right now.
struct Opened {
    std::uint32_t window = 0;
    QString name;
};

::testing::AssertionResult apartFromEachOther(X11Desktop& desktop, const std::vector<Opened>& windows)
{
    constexpr int kNear = 8;
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = i + 1; j < windows.size(); ++j) {
            const QPoint a = desktop.frameGeometry(windows[i].window).topLeft();
            const QPoint b = desktop.frameGeometry(windows[j].window).topLeft();
            // A few pixels apart is on top of each other too: one covers the
            // other's title bar.
            if (std::abs(a.x() - b.x()) < kNear && std::abs(a.y() - b.y()) < kNear)
                return ::testing::AssertionFailure() << windows[i].name.toStdString() << " at " << a.x() << ','
                                                     << a.y() << " and " << windows[j].name.toStdString() << " at "
                                                     << b.x() << ',' << b.y();
        }
    return ::testing::AssertionSuccess();
}

} // namespace

// A depth window shown and closed, then two new ones: the newest takes the
// symbol typed into it (its box offers the remembered one selected), and
// every window of the run, depth, time and sales, snap quote, chart and
// option chains, stands apart from the others: no two frames at one origin.
TEST_F(X11Suite, PopupsOfOneRunOpenApartAndANewDepthTakesTheSymbolTyped)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const auto anyTitle = [](const QString& t) { return !t.isEmpty(); };
    auto open = [&](int code, const QString& name) {
        const auto before = desktop.clients();
        desktop.click(buttonAt(code));
        const X11Desktop::Client popup = waitForNewWindow(before, pid, anyTitle);
        EXPECT_NE(popup.window, 0u) << "no " << name.toStdString() << " window";
        if (popup.window) {
            EXPECT_TRUE(frameOnScreen(popup.window)) << name.toStdString();
            EXPECT_TRUE(waitForActive(popup.window)) << name.toStdString();
        }
        return Opened{popup.window, name};
    };
    auto typeSymbol = [&](const Opened& w, const QString& symbol, const QString& title) {
        ASSERT_TRUE(desktop.type(symbol));
        desktop.key(X11Desktop::kReturn);
        EXPECT_TRUE(waitForTitle(w.window, title)) << desktop.title(w.window).toStdString();
    };

    // The first depth window shows MSFT and is closed.
    const Opened first = open(AppMarketDepth, QStringLiteral("first depth"));
    ASSERT_NE(first.window, 0u);
    typeSymbol(first, QStringLiteral("MSFT"), QStringLiteral("MSFT - Market Depth"));
    closeWithTitleButton(first.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(first.window); }, kWaitMs)) << "still open";

    // Two new ones; IBM typed into the newest replaces the symbol it offers.
    std::vector<Opened> windows;
    windows.push_back(open(AppMarketDepth, QStringLiteral("second depth")));
    windows.push_back(open(AppMarketDepth, QStringLiteral("third depth")));
    ASSERT_NE(windows.back().window, 0u);
    const auto beforeTyping = desktop.clients();
    typeSymbol(windows.back(), QStringLiteral("IBM"), QStringLiteral("IBM - Market Depth"));
    // No message (an invalid symbol) came up.
    for (const X11Desktop::Client& c : desktop.clients())
        EXPECT_TRUE(c.pid != pid || std::any_of(beforeTyping.begin(), beforeTyping.end(),
                                                [&](const X11Desktop::Client& b) { return b.window == c.window; }))
            << "a window came up: " << c.title.toStdString();
    EXPECT_TRUE(showsLiveData(windows.back().window));
    shootAs(QStringLiteral("depth-typed"));

    for (const auto& [code, name] : {std::pair{int(AppTimeAndSales), "time and sales"},
                                     std::pair{int(AppSnapQuote), "snap quote"}, std::pair{int(AppChart), "chart"},
                                     std::pair{int(AppOptionChains), "option chains"}})
        windows.push_back(open(code, QString::fromLatin1(name)));
    EXPECT_TRUE(apartFromEachOther(desktop, windows));
    shootAs(QStringLiteral("apart"));

    // Newest first: each lies on top of the ones before it.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Opened& w = *it;
        if (!w.window)
            continue;
        closeWithTitleButton(w.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(w.window); }, kWaitMs)) << w.name.toStdString();
    }
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// A window open while the bar sits at the bottom, then the bar docked at the
// top: the window's title bar comes out from under the bar, and stays out
// when the window is maximized and restored again.
TEST_F(X11Suite, AWindowRestoredUnderATopDockedBarShowsItsTitleBarBelowTheBar)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const QSize screen = desktop.screenSize();
    const int t = CBkAppBar::kThickness;
    command(TallybarCmd::AttachBottom);
    ASSERT_TRUE(waitForReservation(strutAt(3, screen), QRect(0, 0, screen.width(), screen.height() - t),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return desktop.geometry(barWindow) == QRect(0, screen.height() - t, screen.width(), t);
    }, kWaitMs));

    // Opened from the bar at the bottom and moved to the top of the screen,
    // where the bar will go.
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppSnapQuote) + QPoint(0, screen.height() - t));
    const X11Desktop::Client popup =
        waitForNewWindow(before, bar.processId(), [](const QString& title) { return !title.isEmpty(); });
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(frameOnScreen(popup.window));
    desktop.moveFrame(popup.window, QPoint(desktop.frameGeometry(popup.window).left(), 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(popup.window).top() < t; }, kWaitMs))
        << "not where the bar goes: nothing to show; frame at " << desktop.frameGeometry(popup.window).y();

    const auto belowTheBar = [&] {
        QRect frame;
        const bool below = QTest::qWaitFor([&] {
            frame = desktop.frameGeometry(popup.window);
            return frame.top() >= t && frame != desktop.geometry(popup.window);
        }, kWaitMs);
        if (below)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frame at " << frame.x() << ',' << frame.y() << ", the bar ends at "
                                             << t;
    };
    command(TallybarCmd::AttachTop);
    ASSERT_TRUE(waitForReservation(strutAt(1, screen), QRect(0, t, screen.width(), screen.height() - t),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    QRect barAt;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (barAt = desktop.geometry(barWindow)) == QRect(0, 0, screen.width(), t); },
                                kWaitMs))
        << "the bar at " << barAt.x() << ',' << barAt.y() << ' ' << barAt.width() << 'x' << barAt.height();
    EXPECT_TRUE(belowTheBar());
    EXPECT_TRUE(frameOnScreen(popup.window));

    // Maximized by a double click on its title bar: it keeps to the work area.
    const auto titleBar = [&] {
        const QRect frame = desktop.frameGeometry(popup.window);
        const QRect client = desktop.geometry(popup.window);
        return QPoint(frame.left() + frame.width() / 3, frame.top() + (client.top() - frame.top()) / 2);
    };
    const QRect restored = desktop.frameGeometry(popup.window);
    const auto doubleClick = [&] {
        const QPoint at = titleBar();
        desktop.click(at);
        desktop.click(at);
    };
    doubleClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(popup.window).width() == screen.width(); },
                                kWaitMs))
        << "not maximized";
    EXPECT_GE(desktop.frameGeometry(popup.window).top(), t);
    shootAs(QStringLiteral("top-bar-maximized"));
    // Restored: its title bar below the bar again.
    doubleClick();
    QRect now;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (now = desktop.frameGeometry(popup.window)).size() == restored.size(); },
                                kWaitMs))
        << "not restored: " << now.x() << ',' << now.y() << ' ' << now.width() << 'x' << now.height() << " for "
        << restored.width() << 'x' << restored.height();
    EXPECT_TRUE(belowTheBar());
    shootAs(QStringLiteral("top-bar-restored"));
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// A point of the window's body that no other of the given frames covers.
namespace {

QPoint uncoveredPoint(const QRect& body, const std::vector<QRect>& over)
{
    for (int y = body.top() + 10; y < body.bottom(); y += 10)
        for (int x = body.left() + 10; x < body.right(); x += 10)
            if (std::none_of(over.begin(), over.end(), [&](const QRect& r) { return r.contains(QPoint(x, y)); }))
                return QPoint(x, y);
    return {};
}

} // namespace

// A question open in one window blocks every other window of the process
// until it ends, so no answer waits for a question opened later: with time
// and sales' Company Search open, a right click on the snap quote (the
// user's way to its own questions) shows no menu. Once the search has
// ended, and after CSV Options opened and cancelled, nothing of either
// question stays behind: time and sales comes to the front at once and
// both windows show their menus on a right click.
TEST_F(X11Suite, AQuestionOpenInOneWindowBlocksTheOthersUntilItEndsAndLeavesNothingBehind)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const X11Desktop::Client sales = openFromBar(AppTimeAndSales);
    ASSERT_NE(sales.window, 0u);
    ASSERT_TRUE(desktop.type(QStringLiteral("MSFT")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(waitForTitle(sales.window, QStringLiteral("MSFT - Time & Sales")));
    const X11Desktop::Client snap = openFromBar(AppSnapQuote);
    ASSERT_NE(snap.window, 0u);
    // Apart, in the far corner: a click on either lands on it.
    const QRect area = desktop.workArea();
    const QRect snapFrame = desktop.frameGeometry(snap.window);
    const QPoint corner(std::max(area.left(), area.right() - snapFrame.width() - 8),
                        std::max(area.top(), area.bottom() - snapFrame.height() - 8));
    desktop.moveFrame(snap.window, corner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(snap.window).topLeft() == corner; }, kWaitMs));

    // A command of time and sales' menu, by its key: the question it opens.
    const auto ask = [&](std::uint32_t key, const QString& title) {
        EXPECT_TRUE(raiseByTitle(sales.window));
        const auto before = desktop.clients();
        desktop.click(bodyOf(desktop.geometry(sales.window)).center(), 3);
        EXPECT_NE(newMenu(before, kWaitMs).window, 0u) << "no menu on time and sales";
        desktop.key(key);
        return waitForNewWindow(before, pid, [&](const QString& t) { return t == title; });
    };

    const X11Desktop::Client search = ask('c', QStringLiteral("Search for Company"));
    ASSERT_NE(search.window, 0u) << "no Company Search";
    const QPoint onSnap = uncoveredPoint(bodyOf(desktop.geometry(snap.window)),
                                         {desktop.frameGeometry(sales.window), desktop.frameGeometry(search.window)});
    ASSERT_FALSE(onSnap.isNull()) << "the snap quote lies under the other windows";
    const auto beforeClick = desktop.clients();
    desktop.click(onSnap, 3);
    // Where the window is not blocked, its menu shows within a moment.
    const X11Desktop::Client blockedMenu = newMenu(beforeClick, 3000);
    EXPECT_EQ(blockedMenu.window, 0u) << "the snap quote took a right click while time and sales asked";
    shootAs(QStringLiteral("question-blocks"));
    if (blockedMenu.window)
        desktop.key(X11Desktop::kEscape);
    ASSERT_TRUE(raiseByTitle(search.window));
    desktop.key(X11Desktop::kEscape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(search.window); }, kWaitMs)) << "the search stayed";

    const X11Desktop::Client options = ask('f', QStringLiteral("CSV Options"));
    ASSERT_NE(options.window, 0u) << "no CSV Options";
    ASSERT_TRUE(waitForActive(options.window));
    desktop.key(X11Desktop::kEscape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(options.window); }, kWaitMs)) << "CSV Options stayed";

    for (const X11Desktop::Client& w : {snap, sales}) {
        SCOPED_TRACE(w.title.toStdString());
        QElapsedTimer raised;
        raised.start();
        ASSERT_TRUE(raiseByTitle(w.window));
        EXPECT_LT(raised.elapsed(), 3000) << "the window came to the front only after " << raised.elapsed() << " ms";
        EXPECT_TRUE(openAndDismissMenu(pid, bodyOf(desktop.geometry(w.window)).center()));
    }
    closeWithTitleButton(snap.window);
    closeWithTitleButton(sales.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(snap.window) && !isShown(sales.window); }, kWaitMs));
    EXPECT_EQ(bar.state(), QProcess::Running);
}
