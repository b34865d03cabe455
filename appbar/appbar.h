#pragma once

// A dialog that is an application bar: it docks to a screen edge and
// reserves that strip of the work area, or floats as a 262 x 259 panel; it
// can auto-hide (slide out of view and back when the mouse comes near) and
// stay on top. The user drags it by its whole body from edge to edge. The
// whole state is one AppBarState, which the program saves as "Toolbar".
//
// The Tallybar derives from it, sets its options and thicknesses and
// overrides the notifications it cares about.

#include "appbar/appbargeometry.h"
#include "appbar/appbarstate.h"
#include "platform/registrystore.h"
#include "platform/windowhandle.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>

class CAppBar : public QDialog {
    Q_OBJECT
public:
    static constexpr halv::TimerId kAutoHideTimer = 1;
    static constexpr unsigned kAutoHideMs = 400;

    explicit CAppBar(QWidget* parent = nullptr);
    // Unregisters the bar (gives its strip back).
    ~CAppBar() override;

    halv::Hwnd GetSafeHwnd() const { return m_window.hwnd(); }
    // The registered message "AppBarNotify" the shell calls back with.
    static halv::MsgId AppBarNotifyMessage();

    // One call of the shell for this bar; rc (may be null) goes in and comes
    // back as the shell adjusted it.
    halv::LResult AppBarMessage(halv::MsgId message, int edge, halv::LParam lParam = 0,
                                QRect* rc = nullptr);

    // Docks at an edge (0 to 3), floats (-2) or unregisters (-1). The
    // reference monitor is the floating rectangle's (fromWindowRect) or the
    // cursor's.
    void SetEdgeState(int edge, bool fromWindowRect);
    // Takes the leading min(state.size, 48) bytes of state and applies it.
    void SetState(const AppBarState& state, bool fromWindowRect);
    void ApplyState(bool fromWindowRect);
    const AppBarState& GetState() const { return m_state; }

    void GetDockedRect(int edge, QRect& rc);
    bool AdjustAutoHideRect(bool shown, QRect& rc);
    void ShowAutoHideBar(bool show);
    // Moves to target; a visible bar slides there over kSlideMs in steps
    // on the event loop, so that the window's thread never waits for it.
    void SlideWindow(const QRect& target);
    bool IsSliding() const;
    // Where the bar is going: the slide's target during a slide.
    QRect TargetGeometry() const;
    // Also makes a docking edge's monitor the current one.
    int GetEdgeFromPoint(unsigned options, const QPoint& pt);

    // The edge being dragged to while a drag is under way, else the stored one.
    int GetCurrentEdge() const { return m_dragEdge != ABE_UNKNOWN ? m_dragEdge : m_state.edge; }
    int GetDragEdge() const { return m_dragEdge; }
    bool IsFloating() const { return GetCurrentEdge() == ABE_FLOAT; }
    // An auto-hide bar slid into view; always true for any other bar.
    bool IsAutoHideShown() const { return m_shown; }

    unsigned GetOptions() const { return m_options; }
    void SetOptions(unsigned options) { m_options = options; }
    // The desktop panel's state as last read (ABS_AUTOHIDE, ABS_ALWAYSONTOP).
    unsigned GetTaskbarState() const { return m_taskbarState; }
    void FollowTaskbarState(unsigned changed, unsigned state);

    // The desktop's full-window dragging: off makes the bar jump instead of
    // sliding.
    bool SlideAnimation() const { return m_slide; }
    void SetSlideAnimation(bool on) { m_slide = on; }
    const AppBarMetrics& Metrics() const { return m_metrics; }

    // Commands: always on top (switching it off also ends auto-hide), auto-
    // hide, and docking at an edge or floating.
    void ToggleAlwaysOnTop();
    void ToggleAutoHide();
    void DockAt(int edge);

    // The start: the saved "Toolbar" record, or floating 262 x 259 at the
    // dialog's own position; every thickness set to the given one; options
    // all on; the bar placed.
    void RestoreToolbarState(int thickness);

    // "Toolbar" under the interface key into state, which holds the caller's
    // defaults. True only for a whole 48-byte record.
    static bool LoadToolbarState(AppBarState& state);
    bool SaveToolbarState();
    // The "Toolbar" value as SaveToolbarState writes it.
    halv::RegValue ToolbarStateValue() const;
    static QString InterfaceKey();

protected:
    virtual void OnAppBarStateChange(bool proposed, int edge);
    virtual void OnAutoHideDenied();
    virtual void OnFullScreenApp(bool opening);
    virtual void OnTaskbarPosChanged();
    virtual void OnTaskbarStateChange(unsigned changed, unsigned state);
    virtual void OnWindowArrange(bool beginning);

    // The bar's numbered messages: the shell's notifications and the
    // auto-hide timer. A derived bar handles its own and passes the rest on.
    virtual halv::LResult WindowProc(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam);

    // The mouse cursor; during a drag, where the drag has it.
    virtual QPoint CursorPos() const;
    virtual void MoveCursor(const QPoint& pt);

    // The drag by the bar's body.
    void OnEnterSizeMove();
    void OnMoving(const QPoint& cursor, Qt::KeyboardModifiers modifiers, QRect& proposed);
    void OnExitSizeMove();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnAutoHideTimer();
    void OnShellNotify(halv::WParam notification, halv::LParam lParam);
    void SetTopmost(bool on);
    void EndMove();

    halv::WindowHandle m_window;
    AppBarState m_state;
    AppBarMetrics m_metrics;
    unsigned m_taskbarState = 0;
    unsigned m_options = 0;
    int m_dragEdge = ABE_UNKNOWN;
    bool m_shown = true;
    bool m_slide = true;

    // The slide under way.
    static constexpr int kSlideStepMs = 10;
    QTimer m_slideTimer;
    QElapsedTimer m_slideClock;
    QRect m_slideFrom, m_slideTo;
    void SlideStep();

    // Shown again after docking elsewhere: the place is given once more.
    static constexpr int kSettleCheckMs = 100;
    QTimer m_settleTimer;
    QRect m_settleTarget;
    void StartSettleCheck(const QRect& target);
    void SettleCheck();

    // A drag under way: the rectangle and cursor of its last step.
    bool m_moving = false;
    QRect m_moveRect;
    std::optional<QPoint> m_dragCursor;
};
