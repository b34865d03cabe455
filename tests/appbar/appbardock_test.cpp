// The bar against the recording shell: the start without a saved state,
// docking by drag at every edge, auto-hide, the shell's notifications, and
// the way back from "Toolbar" after a restart.
#include "appbar/appbar.h"
#include "appbar/monitor.h"
#include "platform/appbarshell.h"
#include "platform/dialogs.h"
#include "platform/recordingappbarshell.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace halv;

namespace {

constexpr int kThickness = 36;

RecordingAppBarShell& shell()
{
    return dynamic_cast<RecordingAppBarShell&>(AppBarShell::instance());
}

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// A bar that keeps what its notifications told it.
class TestBar : public CAppBar {
public:
    struct Change {
        bool proposed;
        int edge;
    };
    std::vector<Change> changes;
    int denied = 0;

protected:
    void OnAppBarStateChange(bool proposed, int edge) override
    {
        changes.push_back({proposed, edge});
    }
    void OnAutoHideDenied() override
    {
        ++denied;
        CAppBar::OnAutoHideDenied();
    }
};

// The bar as the program starts it: at its own position, restored, shown.
std::unique_ptr<TestBar> startBar(const QPoint& at = QPoint(120, 80))
{
    auto bar = std::make_unique<TestBar>();
    bar->move(at);
    bar->SetSlideAnimation(false);
    bar->RestoreToolbarState(kThickness);
    bar->show();
    return bar;
}

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(global - w->geometry().topLeft()), QPointF(global), button,
                      buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// Presses the bar's body at from, moves in steps to to and lets go there.
void drag(QWidget* bar, const QPoint& from, const QPoint& to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint pt = from + (to - from) * i / steps;
        sendMouse(bar, QEvent::MouseMove, pt, Qt::LeftButton, modifiers);
    }
    sendMouse(bar, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

QPoint centre(const QWidget& w)
{
    return w.geometry().center();
}

QRect dockedAt(int edge, int thickness = kThickness)
{
    const QRect s = screenRect();
    switch (edge) {
    case 0: return QRect(s.left(), s.top(), thickness, s.height());
    case 1: return QRect(s.left(), s.top(), s.width(), thickness);
    case 2: return QRect(s.right() - thickness + 1, s.top(), thickness, s.height());
    default: return QRect(s.left(), s.bottom() - thickness + 1, s.width(), thickness);
    }
}

// A point in each edge's docking strip, away from the corners.
QPoint pointAt(int edge)
{
    const QRect s = screenRect();
    switch (edge) {
    case 0: return QPoint(s.left() + 2, s.center().y());
    case 1: return QPoint(s.center().x(), s.top() + 2);
    case 2: return QPoint(s.right() - 2, s.center().y());
    default: return QPoint(s.center().x(), s.bottom() - 2);
    }
}

QByteArray storedToolbar()
{
    const auto value = RegistryStore::value(RegRoot::CurrentUser, CAppBar::InterfaceKey(),
                                            QStringLiteral("Toolbar"));
    return value ? value->data : QByteArray();
}

} // namespace

TEST(AppBarDock, StartsFloatingAtItsOwnPositionWithoutASavedState)
{
    auto bar = startBar(QPoint(120, 80));
    const AppBarState& s = bar->GetState();
    EXPECT_EQ(s.edge, ABE_FLOAT);
    EXPECT_EQ(s.autoHide, 0);
    EXPECT_EQ(s.alwaysOnTop, 0);
    EXPECT_EQ(s.floatRect(), QRect(120, 80, 262, 259));
    EXPECT_EQ(bar->geometry(), QRect(120, 80, 262, 259));
    EXPECT_EQ(bar->GetOptions(), 55u);
    for (int e = 0; e <= 3; ++e)
        EXPECT_EQ(s.thickness(e), kThickness);

    // Registered, nothing reserved.
    ASSERT_FALSE(shell().callsOf(ABM_NEW).empty());
    EXPECT_EQ(shell().callsOf(ABM_NEW).front().result, 1);
    ASSERT_FALSE(shell().callsOf(ABM_SETPOS).empty());
    EXPECT_TRUE(shell().callsOf(ABM_SETPOS).back().rcIn.isEmpty());
    EXPECT_TRUE(shell().reservedRect(bar->GetSafeHwnd()).isEmpty());
    EXPECT_FALSE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_FALSE(bar->changes.empty());
    EXPECT_FALSE(bar->changes.back().proposed);
    EXPECT_EQ(bar->changes.back().edge, ABE_FLOAT);
}

TEST(AppBarDock, DocksToEachEdgeByDragAndFloatsAgain)
{
    auto bar = startBar();
    const QRect fullWork = shell().workArea(QGuiApplication::primaryScreen());
    for (int edge : {2, 0, 1, 3}) {
        SCOPED_TRACE(edge);
        bar->changes.clear();
        drag(bar.get(), centre(*bar), pointAt(edge));

        EXPECT_EQ(bar->GetState().edge, edge);
        EXPECT_EQ(bar->GetDragEdge(), ABE_UNKNOWN);
        EXPECT_EQ(bar->geometry(), dockedAt(edge));
        // The strip is reserved and the work area gives way.
        EXPECT_EQ(shell().reservedRect(bar->GetSafeHwnd()), dockedAt(edge));
        const auto setpos = shell().callsOf(ABM_SETPOS).back();
        EXPECT_EQ(int(setpos.edge), edge);
        EXPECT_EQ(setpos.rcIn, dockedAt(edge));
        EXPECT_FALSE(shell().workArea(QGuiApplication::primaryScreen()).intersects(dockedAt(edge)));
        // The drag proposed the edge before it was applied.
        ASSERT_GE(bar->changes.size(), 2u);
        EXPECT_TRUE(bar->changes.front().proposed);
        EXPECT_FALSE(bar->changes.back().proposed);
        EXPECT_EQ(bar->changes.back().edge, edge);
    }

    // Into the middle: floating, the panel's size, the strip given back.
    drag(bar.get(), centre(*bar), screenRect().center());
    EXPECT_EQ(bar->GetState().edge, ABE_FLOAT);
    EXPECT_EQ(bar->geometry().size(), QSize(262, 259));
    // Picked up by the cursor: top at the cursor, centred on it.
    EXPECT_EQ(bar->geometry().topLeft(), screenRect().center() - QPoint(131, 0));
    EXPECT_EQ(bar->GetState().floatRect(), bar->geometry());
    EXPECT_TRUE(shell().reservedRect(bar->GetSafeHwnd()).isEmpty());
    EXPECT_EQ(shell().workArea(QGuiApplication::primaryScreen()), fullWork);
}

TEST(AppBarDock, DockingKeepsTheFloatingPanelSize)
{
    auto bar = startBar(QPoint(200, 150));
    drag(bar.get(), QPoint(210, 160), pointAt(0));
    const AppBarState& s = bar->GetState();
    EXPECT_EQ(s.edge, 0);
    EXPECT_EQ(s.floatRight - s.floatLeft, 262);
    EXPECT_EQ(s.floatBottom - s.floatTop, 259);
}

TEST(AppBarDock, HoldingControlAlwaysFloats)
{
    auto bar = startBar();
    drag(bar.get(), centre(*bar), pointAt(2), Qt::ControlModifier);
    EXPECT_EQ(bar->GetState().edge, ABE_FLOAT);
    EXPECT_EQ(bar->geometry().size(), QSize(262, 259));
    EXPECT_TRUE(shell().reservedRect(bar->GetSafeHwnd()).isEmpty());
}

TEST(AppBarDock, DockCommandsPlaceTheBarAtEachEdge)
{
    auto bar = startBar();
    for (int edge : {1, 0, 3, 2}) {
        bar->DockAt(edge);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->GetState().edge, edge);
        EXPECT_EQ(bar->geometry(), dockedAt(edge));
    }
    bar->DockAt(ABE_FLOAT);
    EXPECT_EQ(bar->geometry(), QRect(120, 80, 262, 259));
}

TEST(AppBarDock, AutoHidesAtItsEdgeAndShowsNearTheCursor)
{
    auto bar = startBar();
    bar->DockAt(3);
    bar->ToggleAlwaysOnTop();
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    bar->ToggleAutoHide();
    const AppBarState& s = bar->GetState();
    ASSERT_EQ(s.autoHide, 1);
    EXPECT_EQ(shell().autoHideBar(ABE_BOTTOM), bar->GetSafeHwnd());
    // An auto-hide bar reserves nothing.
    EXPECT_TRUE(shell().reservedRect(bar->GetSafeHwnd()).isEmpty());
    EXPECT_EQ(bar->geometry(), dockedAt(3));

    // Another window takes the focus and the cursor is elsewhere: the bar
    // slides away to a strip of two pixels.
    QCursor::setPos(screenRect().center());
    QWidget other;
    other.setGeometry(300, 200, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->IsAutoHideShown(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->geometry(), dockedAt(3, 2));

    // The cursor comes near: it slides back.
    QCursor::setPos(QPoint(screenRect().center().x(), screenRect().bottom() - 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->IsAutoHideShown(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->geometry(), dockedAt(3));

    // And leaves again.
    QCursor::setPos(screenRect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->IsAutoHideShown(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->geometry(), dockedAt(3, 2));
}

TEST(AppBarDock, TheSlideMovesThroughStepsOrJumpsWithoutAnimation)
{
    auto bar = startBar();
    bar->DockAt(1);
    bar->ToggleAlwaysOnTop();
    bar->ToggleAutoHide();
    QCursor::setPos(screenRect().center());

    const auto moves = [] { return shell().callsOf(ABM_WINDOWPOSCHANGED).size(); };
    std::size_t before = moves();
    bar->ShowAutoHideBar(false);
    EXPECT_EQ(bar->geometry(), dockedAt(1, 2));
    // One jump: a move and a resize.
    EXPECT_LE(moves() - before, 2u);

    // The slide runs on the event loop: the call is back at once, and the
    // window's thread paints and serves its messages while the bar moves.
    bar->SetSlideAnimation(true);
    before = moves();
    QElapsedTimer clock;
    clock.start();
    bar->ShowAutoHideBar(true);
    EXPECT_TRUE(bar->IsSliding()); // back before the slide ended, however busy the machine
    EXPECT_EQ(bar->TargetGeometry(), dockedAt(1));
    int served = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { served += bar->IsSliding() ? 1 : 0; });
    other.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->IsSliding(); }, halvtest::kWaitLimitMs));
    EXPECT_GE(clock.elapsed(), AppBarGeometry::kSlideMs);
    EXPECT_EQ(bar->geometry(), dockedAt(1));
    EXPECT_GT(moves() - before, 4u);
    EXPECT_GE(served, 2); // served while the bar moved, not once after it
}

TEST(AppBarDock, ASecondAutoHideBarOnAnEdgeIsRefused)
{
    Dialogs::clearHistory();
    auto first = startBar();
    first->DockAt(0);
    first->ToggleAlwaysOnTop();
    first->ToggleAutoHide();
    ASSERT_EQ(first->GetState().autoHide, 1);

    auto second = startBar(QPoint(400, 300));
    second->DockAt(0);
    second->ToggleAlwaysOnTop();
    second->ToggleAutoHide();
    EXPECT_EQ(second->denied, 1);
    EXPECT_EQ(second->GetState().autoHide, 0);
    EXPECT_EQ(shell().autoHideBar(ABE_LEFT), first->GetSafeHwnd());
    // It stays docked, now with its strip reserved.
    EXPECT_EQ(second->GetState().edge, 0);
    EXPECT_FALSE(shell().reservedRect(second->GetSafeHwnd()).isEmpty());

    const auto history = Dialogs::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().text,
              "There is already an auto hidden window on this edge.\n"
              "Only one auto hidden window is allowed on each edge.");
    EXPECT_EQ(history.front().flags & MB_ICONMASK, MB_ICONSTOP);
}

TEST(AppBarDock, SwitchingAlwaysOnTopOffEndsAutoHide)
{
    auto bar = startBar();
    bar->DockAt(2);
    bar->ToggleAlwaysOnTop();
    bar->ToggleAutoHide();
    ASSERT_EQ(shell().autoHideBar(ABE_RIGHT), bar->GetSafeHwnd());
    bar->ToggleAlwaysOnTop();
    EXPECT_EQ(bar->GetState().alwaysOnTop, 0);
    EXPECT_EQ(bar->GetState().autoHide, 0);
    EXPECT_FALSE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(shell().autoHideBar(ABE_RIGHT), kNoWindow);
    EXPECT_EQ(shell().reservedRect(bar->GetSafeHwnd()), dockedAt(2));
}

TEST(AppBarDock, ComesBackDockedFromToolbarAfterARestart)
{
    {
        auto bar = startBar();
        drag(bar.get(), centre(*bar), pointAt(0));
        ASSERT_EQ(bar->GetState().edge, 0);
        ASSERT_TRUE(bar->SaveToolbarState());
    }
    // The old bar gave its strip back.
    EXPECT_EQ(shell().barCount(), 0);
    EXPECT_FALSE(shell().callsOf(ABM_REMOVE).empty());

    const QByteArray saved = storedToolbar();
    ASSERT_EQ(saved.size(), 48);
    AppBarState record;
    record.overlay(saved);
    EXPECT_EQ(record.size, 48);
    EXPECT_EQ(record.edge, 0);
    EXPECT_EQ(record.thicknessLeft, kThickness);

    auto bar = startBar(QPoint(300, 300));
    EXPECT_EQ(bar->GetState().edge, 0);
    EXPECT_EQ(bar->geometry(), dockedAt(0));
    EXPECT_EQ(shell().reservedRect(bar->GetSafeHwnd()), dockedAt(0));
}

TEST(AppBarDock, ComesBackAutoHidingAndOnTop)
{
    {
        auto bar = startBar();
        bar->DockAt(1);
        bar->ToggleAlwaysOnTop();
        bar->ToggleAutoHide();
        ASSERT_TRUE(bar->SaveToolbarState());
    }
    auto bar = startBar();
    EXPECT_EQ(bar->GetState().edge, 1);
    EXPECT_EQ(bar->GetState().autoHide, 1);
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(shell().autoHideBar(ABE_TOP), bar->GetSafeHwnd());
}

TEST(AppBarDock, StoredThicknessesAreReplacedByTheProgramsOwn)
{
    AppBarState stored;
    stored.edge = 3;
    stored.thicknessBottom = 90;
    stored.setFloatRect(QRect(10, 10, 262, 259));
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = stored.toBytes();
    RegistryStore::writeValue(RegRoot::CurrentUser, CAppBar::InterfaceKey(), value);

    auto bar = startBar();
    EXPECT_EQ(bar->GetState().thicknessBottom, kThickness);
    EXPECT_EQ(bar->geometry(), dockedAt(3));
}

TEST(AppBarDock, AFloatingRectangleOffEveryMonitorIsSavedAtTheMonitorsCorner)
{
    auto bar = startBar();
    AppBarState away = bar->GetState();
    away.setFloatRect(QRect(5000, 5000, 262, 259));
    bar->SetState(away, true);
    ASSERT_TRUE(bar->SaveToolbarState());
    AppBarState record;
    record.overlay(storedToolbar());
    EXPECT_EQ(record.floatRect(), QRect(screenRect().topLeft(), QSize(262, 259)));
}

// The window manager places a floating bar that was never dragged, or a
// pager moves it: the bar keeps that place, saves it, goes back to it when
// it floats again, and opens there the next time.
TEST(AppBarDock, AFloatingBarIsKeptAndSavedWhereTheWindowManagerPutIt)
{
    const QRect shown(340, 210, 262, 259);
    {
        auto bar = startBar(QPoint(0, 0));
        ASSERT_EQ(bar->GetState().edge, ABE_FLOAT);
        bar->move(shown.topLeft()); // as the window manager does
        EXPECT_EQ(bar->GetState().floatRect(), shown);
        bar->DockAt(1);
        bar->DockAt(ABE_FLOAT);
        EXPECT_EQ(bar->geometry(), shown);
        ASSERT_TRUE(bar->SaveToolbarState());
    }
    AppBarState record;
    record.overlay(storedToolbar());
    EXPECT_EQ(record.floatRect(), shown);
    auto bar = startBar(QPoint(0, 0));
    EXPECT_EQ(bar->geometry(), shown);

    // Docked, the bar's moves leave its floating place as it was.
    bar->DockAt(3);
    EXPECT_EQ(bar->GetState().floatRect(), shown);
}

TEST(AppBarDock, FollowsTheShellsNotifications)
{
    auto bar = startBar();
    bar->DockAt(3);
    shell().clear();

    // The desktop's panel moved: the docked bar places itself again.
    shell().simulateTaskbarMoved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell().callsOf(ABM_SETPOS).empty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(shell().callsOf(ABM_SETPOS).back().rcIn, dockedAt(3));

    // The panel's auto-hide and always-on-top settings are followed when
    // they change.
    shell().simulateTaskbarState(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->GetTaskbarState() == 0; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->GetState().alwaysOnTop, 0);
    shell().simulateTaskbarState(ABS_AUTOHIDE | ABS_ALWAYSONTOP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->GetState().autoHide == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->GetTaskbarState(), ABS_AUTOHIDE | ABS_ALWAYSONTOP);
    EXPECT_EQ(bar->GetState().alwaysOnTop, 1);
    EXPECT_EQ(shell().autoHideBar(ABE_BOTTOM), bar->GetSafeHwnd());

    shell().simulateTaskbarState(ABS_ALWAYSONTOP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->GetState().autoHide == 0; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(bar->GetState().alwaysOnTop, 1);
    EXPECT_EQ(shell().reservedRect(bar->GetSafeHwnd()), dockedAt(3));
}

TEST(AppBarDock, MakesRoomForAnotherBarOnItsEdge)
{
    auto first = startBar();
    first->DockAt(1);
    auto second = startBar(QPoint(300, 300));
    second->DockAt(1);
    // The second bar queried its place clear of the first.
    EXPECT_EQ(second->geometry(), dockedAt(1).translated(0, kThickness));
    EXPECT_EQ(shell().workArea(QGuiApplication::primaryScreen()).top(),
              screenRect().top() + 2 * kThickness);
}

TEST(AppBarDock, DestroyingTheBarUnregistersIt)
{
    auto bar = startBar();
    bar->DockAt(2);
    const Hwnd hwnd = bar->GetSafeHwnd();
    bar.reset();
    EXPECT_FALSE(shell().isRegistered(hwnd));
    EXPECT_EQ(shell().workArea(QGuiApplication::primaryScreen()),
              QGuiApplication::primaryScreen()->availableGeometry());
}
