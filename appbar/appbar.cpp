/*
 * Keeps a frameless dialog docked, floating or auto-hidden, and keeps the desktop shell informed
 * of it. Requests from commands, the saved record, shell notifications and the end of a drag all
 * come together in SetEdgeState, which claims or gives up the strip and places the window. The
 * stored edge lives in m_state, while m_dragEdge overrides it during a drag, so most steps ask
 * GetCurrentEdge. Placement also depends on CMonitor's current monitor, which must be set before
 * SetEdgeState, because a reference monitor that does not meet it leaves the edge unchanged.
 */
#include "appbar/appbar.h"

#include "appbar/appbarlog.h"
#include "appbar/monitor.h"
#include "feedwire/suiteconstants.h"
#include "platform/appbarshell.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>

using namespace halv;

namespace {

// A style or hint that reports zero or less leaves the defaults of AppBarMetrics in place.
AppBarMetrics desktopMetrics()
{
    AppBarMetrics m;
    if (QStyle* style = QApplication::style()) {
        const int scroll = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (scroll > 0)
            m.cxVScroll = m.cyHScroll = scroll;
    }
    if (const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance(); distance > 0)
        m.cxDoubleClk = m.cyDoubleClk = distance;
    return m;
}

// Floating (-2) and unregistered (-1) both fail this test, so it also guards the per-edge
// thickness and shell calls.
bool isDocked(int edge)
{
    return edge >= 0 && edge <= 3;
}

} // namespace

CAppBar::CAppBar(QWidget* parent)
    : QDialog(parent),
      m_window([this](MsgId msg, WParam wParam, LParam lParam) {
          return WindowProc(msg, wParam, lParam);
      }),
      m_metrics(desktopMetrics())
{
    // The bar draws its own frame and is moved by its body.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Remembered so that a later ABN_STATECHANGE can be reduced to the bits that differ.
    m_taskbarState = unsigned(AppBarMessage(ABM_GETSTATE, 0));

    // Other processes reach the bar's own procedure, as its commands.
    WindowBus::instance().attachHandle(this, m_window);
    m_window.setTimer(kAutoHideTimer, kAutoHideMs);
    connect(&m_slideTimer, &QTimer::timeout, this, &CAppBar::SlideStep);
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &CAppBar::SettleCheck);
    AppBarMessage(ABM_NEW, 0);
    FollowTaskbarState(ABS_AUTOHIDE | ABS_ALWAYSONTOP, m_taskbarState);
}

// The order matters: the timer stops first, then the shell is told to drop the bar, and only then
// is the handle destroyed, because the shell calls identify the bar by it.
CAppBar::~CAppBar()
{
    m_window.killTimer(kAutoHideTimer);
    SetEdgeState(ABE_UNKNOWN, false);
    m_window.destroyWindow();
}

MsgId CAppBar::AppBarNotifyMessage()
{
    static const MsgId id = registerWindowMessage(QStringLiteral("AppBarNotify"));
    return id;
}

QString CAppBar::InterfaceKey()
{
    return halv::kSuiteInterfaceKey;
}

// The bar's calls to the shell go through here, so each carries the same handle and callback
// message. Without rc an empty rectangle is sent and the shell's answer to it is dropped.
LResult CAppBar::AppBarMessage(MsgId message, int edge, LParam lParam, QRect* rc)
{
    AppBarData data;
    data.hWnd = m_window.hwnd();
    data.window = this;
    data.uCallbackMessage = AppBarNotifyMessage();
    data.uEdge = unsigned(edge);
    data.rc = rc ? *rc : QRect();
    data.lParam = lParam;
    const LResult result = SHAppBarMessage(message, &data);
    if (rc)
        *rc = data.rc;
    return result;
}

// --- state -----------------------------------------------------------------

void CAppBar::SetEdgeState(int edge, bool fromWindowRect)
{
    const CMonitor reference = fromWindowRect ? CMonitor::FromRect(m_state.floatRect())
                                              : CMonitor::FromPoint(CursorPos());
    // The edge is stored only when the reference monitor is valid and its work area meets the
    // current monitor. Unregistering below does not depend on this.
    bool inside = reference.IsValid() && IntersectsCurrentMonitor(reference.GetWorkAreaRect());

    // Gives up any auto-hide place the bar still holds before a new one is claimed; otherwise a
    // move from left to top would keep the left edge blocked for other bars.
    for (int e = 0; e <= 3; ++e) {
        if (Hwnd(AppBarMessage(ABM_GETAUTOHIDEBAR, e)) == GetSafeHwnd())
            AppBarMessage(ABM_SETAUTOHIDEBAR, e, 0);
    }
    if (inside)
        m_state.edge = edge;

    if (edge == ABE_FLOAT) {
        QRect none;
        AppBarMessage(ABM_SETPOS, edge, 0, &none);
        setGeometry(AppBarGeometry::floatingPanel(m_state.floatRect()));
        CMonitor::SetCurrent(CMonitor::FromRect(geometry()));
    } else if (isDocked(edge)) {
        const int current = GetCurrentEdge();
        // The claim comes before the rectangle is worked out, because GetDockedRect reads
        // autoHide. When the shell refuses, the flag is cleared and the bar goes on to dock as an
        // ordinary one with a reserved strip.
        if (m_state.autoHide && !AppBarMessage(ABM_SETAUTOHIDEBAR, current, 1)) {
            m_state.autoHide = 0;
            OnAutoHideDenied();
        }
        QRect rc;
        GetDockedRect(current, rc);
        // Tested again, now on the real docked rectangle: if it misses the current monitor,
        // nothing is reserved, the window stays put and no state change is announced.
        inside = IntersectsCurrentMonitor(rc);
        if (inside) {
            if (m_state.autoHide) {
                // An auto-hide bar reserves nothing.
                QRect none;
                AppBarMessage(ABM_SETPOS, 0, 0, &none);
            } else {
                AppBarMessage(ABM_SETPOS, current, 0, &rc);
            }
            // Applied after ABM_SETPOS, which may have adjusted rc. For an auto-hide bar that is
            // out of view this cuts rc down to the thin strip.
            AdjustAutoHideRect(m_shown, rc);
            SlideWindow(rc);
        }
    } else if (edge == ABE_UNKNOWN) {
        AppBarMessage(ABM_REMOVE, 0);
    }

    SetTopmost(m_state.alwaysOnTop != 0);
    if (inside)
        OnAppBarStateChange(false, edge);
}

void CAppBar::SetState(const AppBarState& state, bool fromWindowRect)
{
    QByteArray bytes = state.toBytes();
    // Fields beyond the given size keep the bar's present values: with size 40, the last 8 of the
    // 48 bytes are untouched.
    bytes.truncate(int(std::min<std::uint32_t>(std::uint32_t(state.size), AppBarState::kSize)));
    m_state.overlay(bytes);
    // The overlay may have brought in a shorter size from the caller; the bar's own record is
    // always whole.
    m_state.size = AppBarState::kSize;
    ApplyState(fromWindowRect);
}

void CAppBar::ApplyState(bool fromWindowRect)
{
    SetEdgeState(GetCurrentEdge(), fromWindowRect);
}

// Leaves rc untouched for an edge that is not docked. An ordinary bar lets the shell trim the
// monitor rectangle around other bars first, while an auto-hide bar starts from the full monitor;
// then the area is cut to the edge's thickness.
void CAppBar::GetDockedRect(int edge, QRect& rc)
{
    if (!isDocked(edge))
        return;
    rc = CMonitor::FromPoint(CursorPos()).GetMonitorRect();
    if (!m_state.autoHide)
        AppBarMessage(ABM_QUERYPOS, edge, 0, &rc);
    rc = AppBarGeometry::dockedRect(edge, rc, m_state);
}

bool CAppBar::AdjustAutoHideRect(bool shown, QRect& rc)
{
    return AppBarGeometry::adjustAutoHideRect(GetCurrentEdge(), m_state.autoHide != 0,
                                              m_state.thickness(m_state.edge), shown, rc,
                                              m_metrics);
}

void CAppBar::ShowAutoHideBar(bool show)
{
    const CMonitor monitor = CMonitor::FromPoint(CursorPos());
    if (!monitor.IsValid() || !IntersectsCurrentMonitor(monitor.GetWorkAreaRect()))
        return;
    // Uses the slide's target, not the window's momentary place: a hidden bar is widened only if
    // its rectangle is exactly the thin strip, which a half-finished slide is not.
    QRect rc = TargetGeometry();
    if (show == m_shown || !IntersectsCurrentMonitor(rc))
        return;
    // Stays true when AdjustAutoHideRect declines, so a floating or ordinary bar counts as shown.
    m_shown = true;
    if (AdjustAutoHideRect(show, rc)) {
        m_shown = show;
        SlideWindow(rc);
    }
}

void CAppBar::SlideWindow(const QRect& target)
{
    // A new target starts from where the bar is now.
    m_slideTimer.stop();
    const QRect start = geometry();
    // A hidden window has nothing to show on its way.
    if (m_slide && start != target && isVisible()) {
        m_slideFrom = start;
        m_slideTo = target;
        m_slideClock.start();
        m_slideTimer.start(kSlideStepMs);
        return;
    }
    setGeometry(target);
    update();
}

void CAppBar::StartSettleCheck(const QRect& target)
{
    m_settleTarget = target;
    m_settleTimer.start(kSettleCheckMs);
}

// Does nothing if the bar has since been moved, dragged or hidden, so a late check cannot pull it
// back to an old place.
void CAppBar::SettleCheck()
{
    // The bar moved while it was hidden: Qt keeps the new place, but the
    // window manager maps the window again where it was (the bar stayed at
    // the bottom while the new strip at the top was reserved). Two moves,
    // which no window manager can take for "no change", put it there.
    if (IsSliding() || m_moving || !isVisible() || geometry() != m_settleTarget)
        return;
    setGeometry(m_settleTarget.adjusted(0, 0, 0, 1));
    setGeometry(m_settleTarget);
}

void CAppBar::SlideStep()
{
    // Progress follows the clock and not the number of ticks, so a late tick skips ahead instead
    // of making the slide longer.
    const qint64 t = m_slideClock.elapsed();
    if (t >= AppBarGeometry::kSlideMs)
        m_slideTimer.stop();
    setGeometry(AppBarGeometry::slideStep(m_slideFrom, m_slideTo, t));
    update();
}

bool CAppBar::IsSliding() const
{
    return m_slideTimer.isActive();
}

QRect CAppBar::TargetGeometry() const
{
    return IsSliding() ? m_slideTo : geometry();
}

// A point on no valid monitor gives ABE_FLOAT and leaves the current monitor as it was.
int CAppBar::GetEdgeFromPoint(unsigned options, const QPoint& pt)
{
    const CMonitor monitor = CMonitor::FromPoint(pt);
    if (!monitor.IsValid())
        return ABE_FLOAT;
    const int edge = AppBarGeometry::edgeFromPoint(options, pt, monitor.GetWorkAreaRect(), m_metrics);
    if (edge != ABE_FLOAT)
        CMonitor::SetCurrent(monitor);
    return edge;
}

void CAppBar::FollowTaskbarState(unsigned changed, unsigned state)
{
    bool any = false;
    if ((changed & ABS_AUTOHIDE) && (m_options & AppBarGeometry::kFollowTaskbarAutoHide)) {
        const int autoHide = (state & ABS_AUTOHIDE) ? 1 : 0;
        // Both sides are reduced to 0 or 1, so a stored flag with another non-zero value does not
        // count as a change.
        if (autoHide != (m_state.autoHide ? 1 : 0)) {
            m_state.autoHide = autoHide;
            any = true;
        }
    }
    if ((changed & ABS_ALWAYSONTOP) && (m_options & AppBarGeometry::kFollowTaskbarOnTop)) {
        const int onTop = (state & ABS_ALWAYSONTOP) ? 1 : 0;
        if (onTop != (m_state.alwaysOnTop ? 1 : 0)) {
            m_state.alwaysOnTop = onTop;
            any = true;
        }
    }
    if (any) {
        // Reached only when a flag really changed, which spares the shell a new placement for each
        // notification.
        ApplyState(false);
        ShowAutoHideBar(false);
    }
}

void CAppBar::SetTopmost(bool on)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Without the widget's own flag change, which would hide the dialog and
    // end its modal loop.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // This changes only the widget's own record of its flags, so the native window, if it exists
    // yet, is told separately.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
    // The z-order changed: the shell hears it as a move.
    AppBarMessage(ABM_WINDOWPOSCHANGED, 0);
}

// --- commands and the start ------------------------------------------------

void CAppBar::ToggleAlwaysOnTop()
{
    AppBarState copy = m_state;
    copy.alwaysOnTop = copy.alwaysOnTop ? 0 : 1;
    // Auto-hide must not outlast always-on-top: a bar that other windows can cover would have no
    // reachable strip.
    if (!copy.alwaysOnTop)
        copy.autoHide = 0;
    SetState(copy, false);
}

void CAppBar::ToggleAutoHide()
{
    AppBarState copy = m_state;
    copy.autoHide = copy.autoHide ? 0 : 1;
    SetState(copy, false);
}

void CAppBar::DockAt(int edge)
{
    // QWidget's own hide: the dialog's would end a modal loop.
    const bool visible = isVisible();
    QWidget::setVisible(false);
    // The window is hidden here, so SlideWindow jumps straight to the target and geometry() below
    // is already the final place.
    SetEdgeState(edge, false);
    if (visible) {
        show();
        StartSettleCheck(geometry());
    }
    if (m_state.autoHide)
        ShowAutoHideBar(true);
}

void CAppBar::RestoreToolbarState(int thickness)
{
    AppBarState record;
    record.edge = ABE_FLOAT;
    record.autoHide = 0;
    record.alwaysOnTop = 0;
    record.setFloatRect(QRect(0, 0, AppBarGeometry::kFloatWidth, AppBarGeometry::kFloatHeight));
    if (LoadToolbarState(record)) {
        // The current monitor and the cursor are both moved to the saved rectangle: SetEdgeState
        // compares its reference with the first, and GetDockedRect finds its monitor by the
        // second.
        CMonitor::SetCurrent(CMonitor::FromRect(record.floatRect()));
        MoveCursor(record.floatRect().topLeft());
    } else {
        CMonitor::SetCurrent(CMonitor::FromWindow(this));
        // Also reached after a short record, whose edge and flags may already be in record; only
        // the floating rectangle is replaced.
        record.setFloatRect(AppBarGeometry::floatingPanel(geometry()));
    }
    SetOptions(AppBarGeometry::kAllOptions);
    GetEdgeFromPoint(m_options, record.floatRect().topLeft());
    // The caller's thickness replaces saved ones on all four edges before the state is applied.
    for (int e = 0; e <= 3; ++e)
        record.setThickness(e, thickness);
    SetState(record, true);
}

bool CAppBar::LoadToolbarState(AppBarState& state)
{
    const auto value = RegistryStore::value(RegRoot::CurrentUser, InterfaceKey(),
                                            QStringLiteral("Toolbar"));
    if (!value || value->data.size() > AppBarState::kSize)
        return false;
    // Overlaid on a copy, so a record with an unusable edge leaves the caller's defaults intact.
    AppBarState read = state;
    read.overlay(value->data);
    // A record whose edge the bar cannot take is not used at all.
    if (!AppBarState::isStoredEdge(read.edge))
        return false;
    state = read;
    // A shorter record still fills the leading fields but returns false: 40 bytes are taken over,
    // yet the caller is told that the record was not whole.
    return value->data.size() == AppBarState::kSize;
}

RegValue CAppBar::ToolbarStateValue() const
{
    AppBarState record = m_state;
    record.size = AppBarState::kSize;
    // Only the saved copy is corrected when the floating rectangle lies off the current monitor;
    // m_state keeps its own.
    record.setFloatRect(AppBarGeometry::storedFloatRect(record.floatRect(), GetCurrentMonitorRect()));
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = record.toBytes();
    return value;
}

bool CAppBar::SaveToolbarState()
{
    return RegistryStore::writeValue(RegRoot::CurrentUser, InterfaceKey(), ToolbarStateValue()) == kRegSuccess;
}

// --- notifications -----------------------------------------------------------

void CAppBar::OnAppBarStateChange(bool, int) {}

void CAppBar::OnAutoHideDenied()
{
    messageBox(this,
               QStringLiteral("There is already an auto hidden window on this edge.\n"
                              "Only one auto hidden window is allowed on each edge."),
               windowTitle(), MB_ICONSTOP);
}

void CAppBar::OnFullScreenApp(bool)
{
    SetEdgeState(GetCurrentEdge(), false);
}

void CAppBar::OnTaskbarPosChanged()
{
    // Floating and auto-hide bars reserve no strip, so a moved panel does not affect their place.
    if (GetCurrentEdge() != ABE_FLOAT && !m_state.autoHide)
        SetEdgeState(GetCurrentEdge(), false);
}

void CAppBar::OnTaskbarStateChange(unsigned changed, unsigned state)
{
    FollowTaskbarState(changed, state);
}

void CAppBar::OnWindowArrange(bool) {}

LResult CAppBar::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    // The registered id is known only at run time, so it is compared here and cannot be a case
    // label.
    if (msg == AppBarNotifyMessage()) {
        OnShellNotify(wParam, lParam);
        return 0;
    }
    if (msg == WM_TIMER && wParam == kAutoHideTimer) {
        OnAutoHideTimer();
        return 0;
    }
    return 0;
}

void CAppBar::OnShellNotify(WParam notification, LParam lParam)
{
    switch (notification) {
    case ABN_STATECHANGE: {
        const auto state = unsigned(AppBarMessage(ABM_GETSTATE, 0));
        // The exclusive or leaves the bits that differ. If only auto-hide was switched on, changed
        // is 1 and the on-top setting is not touched.
        const unsigned differ = state ^ m_taskbarState;
        unsigned changed = 0;
        if (differ & ABS_AUTOHIDE)
            changed |= 1;
        if (differ & ABS_ALWAYSONTOP)
            changed |= 2;
        OnTaskbarStateChange(changed, state);
        // Updated after the notification, so an override can still read the previous state with
        // GetTaskbarState.
        m_taskbarState = state;
        break;
    }
    case ABN_POSCHANGED:
        OnTaskbarPosChanged();
        break;
    case ABN_FULLSCREENAPP:
        OnFullScreenApp(lParam >= 1);
        break;
    case ABN_WINDOWARRANGE:
        OnWindowArrange(lParam >= 1);
        break;
    default:
        break;
    }
}

void CAppBar::OnAutoHideTimer()
{
    if (GetCurrentEdge() == ABE_FLOAT)
        return;
    // An active bar stays in view wherever the mouse is. Otherwise the zone around its present
    // rectangle decides, which for a hidden bar is the zone around its strip.
    const bool show = isActiveWindow()
                      || AppBarGeometry::hotZone(geometry(), m_metrics).contains(CursorPos());
    ShowAutoHideBar(show);
}

// --- the drag ----------------------------------------------------------------

QPoint CAppBar::CursorPos() const
{
    // The drag's last event position stands in for the real pointer, so monitor and edge choices
    // agree with the event being handled.
    return m_dragCursor ? *m_dragCursor : QCursor::pos();
}

void CAppBar::MoveCursor(const QPoint& pt)
{
    QCursor::setPos(pt);
}

void CAppBar::OnEnterSizeMove()
{
    m_dragEdge = m_state.edge;
}

void CAppBar::OnMoving(const QPoint& cursor, Qt::KeyboardModifiers modifiers, QRect& proposed)
{
    const bool mayFloat = m_options & AppBarGeometry::kAllowFloat;
    const int edge = (modifiers.testFlag(Qt::ControlModifier) && mayFloat)
                         ? ABE_FLOAT
                         : GetEdgeFromPoint(m_options, cursor);
    // Leaving an edge, the proposed rectangle still has the strip's shape, so it is replaced by
    // one of the floating size at the cursor.
    if (m_dragEdge != ABE_FLOAT && edge == ABE_FLOAT)
        proposed = AppBarGeometry::floatingAt(cursor, m_state.floatRect().size());
    if (edge != m_dragEdge)
        update();
    if (isDocked(edge))
        GetDockedRect(edge, proposed);
    if (edge != m_dragEdge) {
        // Announced before m_dragEdge changes, so an override can compare the old edge with the
        // new one.
        OnAppBarStateChange(true, edge);
        m_dragEdge = edge;
    }
}

void CAppBar::OnExitSizeMove()
{
    const int edge = m_dragEdge;
    // Cleared before SetEdgeState, so that GetCurrentEdge then answers with the stored edge and
    // not the drag's.
    m_dragEdge = ABE_UNKNOWN;
    const QRect window = geometry();
    // Back on the edge it started from, the window's extent becomes that edge's thickness: width
    // for left and right, height for top and bottom.
    if (edge == m_state.edge && isDocked(edge))
        m_state.setThickness(edge, (edge == 0 || edge == 2) ? window.width() : window.height());
    if (edge == ABE_FLOAT) {
        m_state.setFloatRect(window);
    } else if (isDocked(edge)) {
        // Docking keeps the floating corner but resets the size: a left of 100 gives a right of
        // 362.
        m_state.floatRight = m_state.floatLeft + AppBarGeometry::kFloatWidth;
        m_state.floatBottom = m_state.floatTop + AppBarGeometry::kFloatHeight;
    }
    SetEdgeState(edge, false);
}

void CAppBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_moving) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The whole body is the caption: the bar moves by it, never resizes.
    const QPoint pt = event->globalPosition().toPoint();
    // Starts the drag on the monitor under the mouse, which later placement checks compare with.
    CMonitor::SetCurrent(CMonitor::FromPoint(pt));
    m_moving = true;
    m_dragCursor = pt;
    m_moveRect = geometry();
    OnEnterSizeMove();
    event->accept();
}

void CAppBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_moving) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint pt = event->globalPosition().toPoint();
    // Each step adds the distance since the last one: from (500, 300) to (510, 295) shifts the
    // rectangle by +10 and -5. m_dragCursor holds a value whenever m_moving is true.
    QRect proposed = m_moveRect.translated(pt - *m_dragCursor);
    // Set before OnMoving, because GetDockedRect finds its monitor through CursorPos.
    m_dragCursor = pt;
    OnMoving(pt, event->modifiers(), proposed);
    m_moveRect = proposed;
    setGeometry(proposed);
    event->accept();
}

void CAppBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_moving || event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    m_dragCursor = event->globalPosition().toPoint();
    EndMove();
    event->accept();
}

void CAppBar::EndMove()
{
    // Cleared first, so that losing activation during the exit, for example to the auto-hide
    // message, does not end the drag twice.
    m_moving = false;
    OnExitSizeMove();
    // Cleared last, because OnExitSizeMove still needs the drag's cursor to choose the monitor.
    m_dragCursor.reset();
}

void CAppBar::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // A floating bar that the window manager placed, or a pager moved, is
    // kept where it shows; a drag keeps its place when it ends.
    if (IsFloating() && !m_moving && !IsSliding())
        m_state.setFloatRect(geometry());
    AppBarMessage(ABM_WINDOWPOSCHANGED, 0);
}

void CAppBar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    AppBarMessage(ABM_WINDOWPOSCHANGED, 0);
}

void CAppBar::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // A drag ends when the bar loses the mouse to another window.
        if (m_moving)
            EndMove();
        ShowAutoHideBar(false);
    }
    // Becoming active only informs the shell here; an auto-hide bar comes into view at the next
    // timer tick.
    AppBarMessage(ABM_ACTIVATE, 0);
}
