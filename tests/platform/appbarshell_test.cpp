// The application-bar shell: registration, reserved strips and the work
// area, one auto-hide bar per edge, notifications, the choice of backend,
// and the X11 strut values.
#include "platform/appbarshell.h"
#include "platform/edgeappbarshell.h"
#include "platform/recordingappbarshell.h"
#include "platform/screenlayout.h"
#include "platform/windowhandle.h"
#include "platform/x11appbarshell.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace halv;

namespace {

// A window that keeps the notifications it is posted.
struct NotifiedBar {
    // Registered by name, so every call gives the same id; the handler's comparison depends on
    // that.
    static MsgId callback() { return registerWindowMessage(QStringLiteral("AppBarNotify")); }

    // The handler captures this, so a bar must not be copied or moved once it is built.
    NotifiedBar()
        : handle([this](MsgId msg, WParam wParam, LParam lParam) -> LResult {
              if (msg == callback())
                  received.push_back({wParam, lParam});
              return 0;
          })
    {
    }

    AppBarData data(unsigned edge = 0, const QRect& rc = {}, LParam lParam = 0) const
    {
        AppBarData d;
        d.hWnd = handle.hwnd();
        d.uCallbackMessage = callback();
        d.uEdge = edge;
        d.rc = rc;
        d.lParam = lParam;
        return d;
    }

    // The rectangle goes both ways: a copy goes into the request and what the shell made of it is
    // written back to rc. With a null rc an empty rectangle is sent and the answer is dropped.
    LResult call(AppBarShell& shell, MsgId msg, unsigned edge = 0, QRect* rc = nullptr,
                 LParam lParam = 0) const
    {
        AppBarData d = data(edge, rc ? *rc : QRect(), lParam);
        const LResult result = shell.message(msg, d);
        if (rc)
            *rc = d.rc;
        return result;
    }

    WindowHandle handle;
    // The notification code and its detail, in order of arrival. They get here only while the
    // event loop runs, so tests wait before reading them.
    std::vector<std::pair<WParam, LParam>> received;
};

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

QRect bottomStrip(int thickness)
{
    const QRect s = screen()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a screen of rows 0
    // to 599, a thickness of 40 starts at 560 and ends at 599.
    return QRect(s.left(), s.bottom() - thickness + 1, s.width(), thickness);
}

} // namespace

TEST(AppBarShell, OffscreenUsesTheRecordingShellAndOtherPlatformsTheEdgeShell)
{
    // Holds only when the tests themselves run on the offscreen platform, which the shared
    // instance is chosen from.
    EXPECT_EQ(AppBarShell::instance().backendName(), "recording");
    EXPECT_EQ(AppBarShell::create(QStringLiteral("offscreen"))->backendName(), "recording");
    EXPECT_EQ(AppBarShell::create(QStringLiteral("wayland"))->backendName(), "edge");
    // Not on an X server: no dock support to find.
    EXPECT_EQ(AppBarShell::create(QStringLiteral("xcb"))->backendName(), "edge");
    EXPECT_FALSE(X11AppBarShell::supported());
}

TEST(AppBarShell, RegistersEachBarOnceAndRemovesIt)
{
    RecordingAppBarShell shell;
    NotifiedBar bar;
    EXPECT_EQ(bar.call(shell, ABM_NEW), 1);
    EXPECT_EQ(bar.call(shell, ABM_NEW), 0);
    EXPECT_TRUE(shell.isRegistered(bar.handle.hwnd()));
    EXPECT_EQ(bar.call(shell, ABM_REMOVE), 1);
    EXPECT_EQ(bar.call(shell, ABM_REMOVE), 0);
    EXPECT_FALSE(shell.isRegistered(bar.handle.hwnd()));

    // Every call is recorded with what went in and came out.
    ASSERT_EQ(shell.calls().size(), 4u);
    // Index 1 is the repeated registration, recorded although it was turned down.
    EXPECT_EQ(shell.calls()[1].msg, ABM_NEW);
    EXPECT_EQ(shell.calls()[1].result, 0);
    EXPECT_EQ(shell.callsOf(ABM_REMOVE).size(), 2u);
}

TEST(AppBarShell, AReservedStripLeavesTheWorkAreaOfEveryoneButItsOwner)
{
    RecordingAppBarShell shell;
    NotifiedBar first, second;
    first.call(shell, ABM_NEW);
    second.call(shell, ABM_NEW);
    // Taken before a strip is reserved, as the measure for the checks below.
    const QRect full = screen()->availableGeometry();

    QRect strip = bottomStrip(40);
    EXPECT_EQ(first.call(shell, ABM_SETPOS, ABE_BOTTOM, &strip), 1);
    EXPECT_EQ(shell.reservedRect(first.handle.hwnd()), strip);
    EXPECT_EQ(shell.workArea(screen()), full.adjusted(0, 0, 0, -40));
    // Passing a window leaves its own strip out of the count, so a bar that asks again for its
    // place is not pushed away by itself.
    EXPECT_EQ(shell.workArea(screen(), first.handle.hwnd()), full);

    // The other bar hears of it, and its query keeps clear of the strip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.received.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(second.received.front().first, ABN_POSCHANGED);
    // Checked after the other bar's notice has arrived, so a notice posted to the owner in the
    // same round would have had its chance to show.
    EXPECT_TRUE(first.received.empty());
    // Asks for the whole screen; the answer is cut back to what the first bar's strip leaves,
    // forty rows less at the bottom.
    QRect asked = screen()->geometry();
    second.call(shell, ABM_QUERYPOS, ABE_LEFT, &asked);
    EXPECT_EQ(asked, full.adjusted(0, 0, 0, -40));

    // Giving the strip back (an empty rectangle) restores the work area.
    QRect none;
    first.call(shell, ABM_SETPOS, ABE_BOTTOM, &none);
    EXPECT_TRUE(shell.reservedRect(first.handle.hwnd()).isEmpty());
    EXPECT_EQ(shell.workArea(screen()), full);
}

TEST(AppBarShell, RemovingAReservingBarGivesItsStripBack)
{
    RecordingAppBarShell shell;
    NotifiedBar bar, other;
    bar.call(shell, ABM_NEW);
    other.call(shell, ABM_NEW);
    QRect strip = bottomStrip(36);
    bar.call(shell, ABM_SETPOS, ABE_BOTTOM, &strip);
    // The notice of the reservation has to be in before the removal, so that the second one
    // counted below can only come from giving the strip back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.received.size() == 1; }, halvtest::kWaitLimitMs));
    bar.call(shell, ABM_REMOVE);
    EXPECT_EQ(shell.workArea(screen()), screen()->availableGeometry());
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.received.size() == 2; }, halvtest::kWaitLimitMs));
}

TEST(AppBarShell, OneAutoHideBarPerEdge)
{
    RecordingAppBarShell shell;
    NotifiedBar first, second;
    first.call(shell, ABM_NEW);
    second.call(shell, ABM_NEW);

    // The last argument claims the edge with 1 and releases it with 0. The result is 1 when the
    // shell agreed and 0 when it refused.
    EXPECT_EQ(first.call(shell, ABM_SETAUTOHIDEBAR, ABE_BOTTOM, nullptr, 1), 1);
    EXPECT_EQ(LResult(first.handle.hwnd()), first.call(shell, ABM_GETAUTOHIDEBAR, ABE_BOTTOM));
    EXPECT_EQ(second.call(shell, ABM_SETAUTOHIDEBAR, ABE_BOTTOM, nullptr, 1), 0);
    EXPECT_EQ(second.call(shell, ABM_SETAUTOHIDEBAR, ABE_TOP, nullptr, 1), 1);
    // Only the owner can release an edge.
    EXPECT_EQ(second.call(shell, ABM_SETAUTOHIDEBAR, ABE_BOTTOM, nullptr, 0), 0);
    EXPECT_EQ(first.call(shell, ABM_SETAUTOHIDEBAR, ABE_BOTTOM, nullptr, 0), 1);
    EXPECT_EQ(second.call(shell, ABM_SETAUTOHIDEBAR, ABE_BOTTOM, nullptr, 1), 1);
    // Removal releases every edge the bar held.
    second.call(shell, ABM_REMOVE);
    EXPECT_EQ(shell.autoHideBar(ABE_BOTTOM), kNoWindow);
    EXPECT_EQ(shell.autoHideBar(ABE_TOP), kNoWindow);
    // 7 is none of the four edges, so the claim is refused.
    EXPECT_EQ(first.call(shell, ABM_SETAUTOHIDEBAR, 7, nullptr, 1), 0);
}

TEST(AppBarShell, TheClaimOfAWindowThatIsGoneDoesNotCount)
{
    RecordingAppBarShell shell;
    NotifiedBar survivor;
    {
        NotifiedBar gone;
        gone.call(shell, ABM_NEW);
        gone.call(shell, ABM_SETAUTOHIDEBAR, ABE_LEFT, nullptr, 1);
    }
    survivor.call(shell, ABM_NEW);
    EXPECT_EQ(survivor.call(shell, ABM_SETAUTOHIDEBAR, ABE_LEFT, nullptr, 1), 1);
}

TEST(AppBarShell, PanelStateChangesAndFullScreenWindowsAreNotified)
{
    RecordingAppBarShell shell;
    NotifiedBar bar;
    bar.call(shell, ABM_NEW);
    EXPECT_EQ(bar.call(shell, ABM_GETSTATE), LResult(ABS_ALWAYSONTOP));

    shell.simulateTaskbarState(ABS_AUTOHIDE | ABS_ALWAYSONTOP);
    shell.simulateTaskbarState(ABS_AUTOHIDE | ABS_ALWAYSONTOP); // no change, no notice
    shell.simulateFullScreenApp(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.received.size() == 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar.received[0], std::make_pair(ABN_STATECHANGE, LParam(0)));
    EXPECT_EQ(bar.received[1], std::make_pair(ABN_FULLSCREENAPP, LParam(1)));
    EXPECT_EQ(bar.call(shell, ABM_GETSTATE), LResult(ABS_AUTOHIDE | ABS_ALWAYSONTOP));
    // The shell's own record confirms the count: a notice for the repeated state would make it
    // three, even if the wait above had ended before that one arrived.
    ASSERT_EQ(shell.notices().size(), 2u);
    EXPECT_EQ(shell.notices()[0].hwnd, bar.handle.hwnd());
}

TEST(AppBarShell, AChangedDesktopWorkAreaMovesTheBars)
{
    RecordingAppBarShell shell;
    NotifiedBar bar;
    bar.call(shell, ABM_NEW);
    const QRect s = screen()->geometry();
    // Takes thirty rows off the top, as a desktop panel would. The query for the top edge below
    // must then start at row 30 and still end at the bottom of the screen.
    shell.setDesktopWorkArea(s.adjusted(0, 30, 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.received.empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar.received.front().first, ABN_POSCHANGED);
    QRect asked = s;
    bar.call(shell, ABM_QUERYPOS, ABE_TOP, &asked);
    EXPECT_EQ(asked, s.adjusted(0, 30, 0, 0));
}

TEST(AppBarShell, TheEdgeShellReservesNothing)
{
    EdgeAppBarShell shell;
    NotifiedBar bar;
    bar.call(shell, ABM_NEW);
    QRect strip = bottomStrip(36);
    // The request is accepted and the strip comes back unchanged, yet the work area stays whole,
    // so here success does not mean that space was reserved.
    EXPECT_EQ(bar.call(shell, ABM_SETPOS, ABE_BOTTOM, &strip), 1);
    EXPECT_EQ(strip, bottomStrip(36));
    EXPECT_EQ(shell.workArea(screen()), screen()->availableGeometry());
}

TEST(AppBarShell, X11StrutsFollowTheStrip)
{
    const QSize root(1920, 1080);
    struct Case {
        int edge;
        QRect strip;
        // The first four values are the thickness at left, right, top and bottom; then come a
        // start and an end for each side in the same order. Ends are inclusive: a height of 1080
        // gives 1079, and the strip on the second monitor ends at 1920 + 1280 - 1 = 3199. An empty
        // strip gives twelve zeros, which reserves nothing.
        std::array<std::uint32_t, 12> strut;
    };
    const Case cases[] = {
        {int(ABE_LEFT), QRect(0, 0, 36, 1080), {36, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}},
        {int(ABE_RIGHT), QRect(1884, 0, 36, 1080), {0, 36, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0}},
        {int(ABE_TOP), QRect(0, 0, 1920, 36), {0, 0, 36, 0, 0, 0, 0, 0, 0, 1919, 0, 0}},
        {int(ABE_BOTTOM), QRect(0, 1044, 1920, 36), {0, 0, 0, 36, 0, 0, 0, 0, 0, 0, 0, 1919}},
        // A strip on a second monitor right of the first.
        {int(ABE_TOP), QRect(1920, 0, 1280, 40), {0, 0, 40, 0, 0, 0, 0, 0, 1920, 3199, 0, 0}},
        {int(ABE_BOTTOM), QRect(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11AppBarShell::strutPartial(c.edge, c.strip, root), c.strut) << c.edge;
}

TEST(ScreenLayout, NearestScreenOfPointsAndRectangles)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    EXPECT_EQ(ScreenLayout::nearest(screens, QPoint(10, 10)), 0);
    // The first screen covers columns 0 to 1919, so column 1920 is already the second one's.
    EXPECT_EQ(ScreenLayout::nearest(screens, QPoint(1920, 10)), 1);
    EXPECT_EQ(ScreenLayout::nearest(screens, QPoint(5000, 500)), 1);
    EXPECT_EQ(ScreenLayout::nearest(screens, QPoint(-50, 1500)), 0);
    // The larger share wins; off every screen, the nearest.
    EXPECT_EQ(ScreenLayout::nearest(screens, QRect(1800, 100, 262, 259)), 1);
    EXPECT_EQ(ScreenLayout::nearest(screens, QRect(1700, 100, 262, 259)), 0);
    EXPECT_EQ(ScreenLayout::nearest(screens, QRect(5000, 5000, 262, 259)), 1);
    // Without screens the answer is -1, so a caller must check it before using it as an index.
    EXPECT_EQ(ScreenLayout::nearest(QList<QRect>{}, QPoint()), -1);
}
