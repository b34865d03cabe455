// The real halvnyro on an X server with a window manager: the dock window,
// its strut and the work area the window manager derives from it, as the
// bar docks, floats and auto-hides.

#include "x11suitefixture.h"

#include "appbar/tallybarmenu.h"
#include "support/testenv.h"

using namespace halv;
using namespace halvtest;

TEST_F(X11Dock, BarDocksReservesItsStripFloatsAndAutoHides)
{
    QString why;
    ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
    const QSize screen = desktop.screenSize();
    const QRect full(QPoint(0, 0), screen);
    ASSERT_EQ(desktop.workArea(), full);

    // A feed on free ports, which the bar finds running.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const QRect floatRect(QPoint(500, 280), QSize(262, 259));
    saveToolbar(1, floatRect);

    bar.setProcessEnvironment(desktop.environment());
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(bar.waitForStarted(halvtest::kWaitLimitMs));

    // Docked at the top: a dock window whose strut the window manager takes
    // out of the work area.
    const int t = CBkAppBar::kThickness;
    EXPECT_TRUE(waitForReservation(strutAt(1, screen), QRect(0, t, screen.width(), screen.height() - t),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    // The bar slides from its floating place on the event loop: wait for the end.
    const auto settlesAt = [&](const QRect& want) {
        QRect now;
        // The caller compares: a miss shows where the bar ended up.
        (void)QTest::qWaitFor(
            [&] { return (now = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle))) == want; }, kWaitMs);
        return now;
    };
    EXPECT_EQ(settlesAt(QRect(0, 0, screen.width(), t)), QRect(0, 0, screen.width(), t));
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(kBarTitle) != kNoWindow; }, kWaitMs));
    shoot("top");

    // Messages that carry an address mean nothing from another process: the
    // bar ignores this one and takes the next command.
    ASSERT_TRUE(postMessage(WindowBus::instance().findWindow(kBarTitle), WM_APPLY_APPEARANCE, 0, LParam(16)));
    command(TallybarCmd::AttachLeft);
    EXPECT_TRUE(waitForReservation(strutAt(0, screen), QRect(t, 0, screen.width() - t, screen.height()),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_EQ(settlesAt(QRect(0, 0, t, screen.height())), QRect(0, 0, t, screen.height()));
    shoot("left");

    // Floating: an ordinary window again, and the whole screen is work area.
    command(TallybarCmd::AttachNone);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle)).size() == floatRect.size();
    }, kWaitMs));
    shoot("float");

    // Auto-hide at the top: out of the pointer's way only a thin strip stays,
    // and nothing is reserved.
    command(TallybarCmd::AttachTop);
    command(TallybarCmd::AutoHide);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    QRect strip;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        strip = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle));
        return strip.top() == 0 && strip.height() > 0 && strip.height() <= 4;
    }, kWaitMs)) << strip.x() << ',' << strip.y() << ' ' << strip.width() << 'x' << strip.height();
    EXPECT_EQ(strip.width(), screen.width());
    shoot("autohide");
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// A bar without a saved place floats where the window manager puts it, and
// a pager may move it. Never dragged, it saves where it shows at Exit and
// opens there the next time.
TEST_F(X11Dock, ABarNeverDraggedOpensWhereItShowedAtExit)
{
    QString why;
    ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    bar.setProcessEnvironment(desktop.environment());
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QSize panel(262, 259);
    // Where the bar shows once the window manager has placed it.
    const auto start = [&] {
        QRect shown;
        bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
        EXPECT_TRUE(bar.waitForStarted(halvtest::kWaitLimitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const std::uint32_t window = desktop.findWindow(bar.processId(), kBarTitle);
            return window && (shown = desktop.geometry(window)).size() == panel
                   && WindowBus::instance().findWindow(kBarTitle) != kNoWindow;
        }, kWaitMs)) << "the bar did not show floating";
        return shown;
    };
    // A screenshot once the bar has painted where it shows.
    const auto shootPainted = [&](const char* name, const QRect& at) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage screen = desktop.screenshot();
            return !screen.isNull() && (screen.pixel(at.center()) & 0xffffffu) != X11Desktop::kDesktopColour;
        }, kWaitMs)) << "the bar is not painted";
        shoot(name);
    };
    // The floating place the bar's Exit saved.
    const auto exitAndSaved = [&] {
        command(TallybarCmd::Exit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar.state() == QProcess::NotRunning; }, kWaitMs));
        const auto saved = RegistryStore::value(RegRoot::CurrentUser, CAppBar::InterfaceKey(), QStringLiteral("Toolbar"));
        AppBarState record;
        if (saved)
            record.overlay(saved->data);
        EXPECT_EQ(record.edge, ABE_FLOAT);
        return record.floatRect();
    };

    const QRect placed = start();
    ASSERT_EQ(placed.size(), panel);
    shootPainted("float-placed", placed);
    EXPECT_EQ(exitAndSaved(), placed);
    EXPECT_EQ(start(), placed);

    // Away from where the window manager puts a new window.
    const QRect moved(QPoint(96, 120), panel);
    desktop.moveFrame(desktop.findWindow(bar.processId(), kBarTitle), moved.topLeft());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle)) == moved; }, kWaitMs));
    EXPECT_EQ(exitAndSaved(), moved);
    EXPECT_EQ(start(), moved);
    shootPainted("float-again", moved);
}
