#pragma once

// The desktop's side of application bars: bars register with it, ask where
// they may dock, reserve a strip of the work area, claim an edge for
// auto-hiding, and hear (by their callback message) when the desktop around
// them changes. Calls and numbers follow the platform's application-bar
// messages, so a bar ported one to one keeps its logic.
//
// One shell per process, chosen by the Qt platform: a dock window with a
// reserved strut on X11 window managers that support it, a frameless window
// at the edge without a reservation elsewhere, and a recording fake on the
// offscreen platform.

#include "platform/windowmessages.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class QScreen;

namespace halv {

// Messages to the shell.
inline constexpr MsgId ABM_NEW = 0x0;
inline constexpr MsgId ABM_REMOVE = 0x1;
inline constexpr MsgId ABM_QUERYPOS = 0x2;
inline constexpr MsgId ABM_SETPOS = 0x3;
inline constexpr MsgId ABM_GETSTATE = 0x4;
inline constexpr MsgId ABM_GETTASKBARPOS = 0x5;
inline constexpr MsgId ABM_ACTIVATE = 0x6;
inline constexpr MsgId ABM_GETAUTOHIDEBAR = 0x7;
inline constexpr MsgId ABM_SETAUTOHIDEBAR = 0x8;
inline constexpr MsgId ABM_WINDOWPOSCHANGED = 0x9;

// Notifications: wParam of the bar's callback message.
inline constexpr WParam ABN_STATECHANGE = 0x0;
inline constexpr WParam ABN_POSCHANGED = 0x1;
inline constexpr WParam ABN_FULLSCREENAPP = 0x2;
inline constexpr WParam ABN_WINDOWARRANGE = 0x3;

// Edges.
inline constexpr unsigned ABE_LEFT = 0;
inline constexpr unsigned ABE_TOP = 1;
inline constexpr unsigned ABE_RIGHT = 2;
inline constexpr unsigned ABE_BOTTOM = 3;

// Bits of ABM_GETSTATE: the desktop panel's own settings.
inline constexpr unsigned ABS_AUTOHIDE = 0x1;
inline constexpr unsigned ABS_ALWAYSONTOP = 0x2;

struct AppBarData {
    Hwnd hWnd = kNoWindow;      // receives the notifications
    QWidget* window = nullptr;  // the bar's top-level window
    MsgId uCallbackMessage = 0; // posted with an ABN_* in wParam
    unsigned uEdge = 0;         // ABE_*
    QRect rc;                   // screen pixels; adjusted by QUERYPOS and SETPOS
    LParam lParam = 0;
};

class AppBarShell : public QObject {
    Q_OBJECT
public:
    // The process's shell, made on first use for the running Qt platform.
    static AppBarShell& instance();
    // The shell for a Qt platform name: "xcb" (X11, when the window manager
    // supports docks and struts), "offscreen"/"minimal" (recording), or any
    // other (edge placement only).
    static std::unique_ptr<AppBarShell> create(const QString& platformName);

    ~AppBarShell() override;

    virtual QString backendName() const = 0;

    // One call of the shell; the result is the message's answer (TRUE/FALSE,
    // a state, or a bar's handle as a number for ABM_GETAUTOHIDEBAR).
    virtual LResult message(MsgId msg, AppBarData& data);

    // The screen's work area as bars see it: the desktop's, less the strips
    // our bars reserve, except that of the bar given.
    QRect workArea(QScreen* screen, Hwnd except = kNoWindow) const;
    // ABM_GETSTATE's answer.
    unsigned taskbarState() const { return m_taskbarState; }

    // Posts the notification to every registered bar but one.
    void notifyAll(WParam notification, LParam lParam = 0, Hwnd except = kNoWindow);

    bool isRegistered(Hwnd bar) const;
    Hwnd autoHideBar(unsigned edge) const;
    // The strip a bar reserves; empty when none.
    QRect reservedRect(Hwnd bar) const;
    int barCount() const { return int(m_bars.size()); }

protected:
    struct Bar {
        Hwnd hwnd = kNoWindow;
        QPointer<QWidget> window;
        MsgId callback = 0;
        int edge = -1;
        QRect reserved;
    };

    AppBarShell();

    // The work area the desktop offers the screen, before our own bars.
    virtual QRect desktopWorkArea(QScreen* screen) const = 0;
    // Whether this shell takes reserved strips out of the work area.
    virtual bool reservesSpace() const = 0;
    // The bar's reservation or auto-hide claim changed.
    virtual void applyPlacement(const Bar& bar) { Q_UNUSED(bar); }
    virtual void barRemoved(const Bar& bar) { Q_UNUSED(bar); }
    virtual void barActivated(const Bar& bar) { Q_UNUSED(bar); }
    virtual void barMoved(const Bar& bar) { Q_UNUSED(bar); }
    // Delivers one notification; posted, as the bar may be busy.
    virtual void notify(const Bar& bar, WParam notification, LParam lParam);

    // Changes ABM_GETSTATE's answer; bars hear ABN_STATECHANGE.
    void setTaskbarState(unsigned state);
    // Tells the bars when a screen's work area changed under them.
    void checkWorkAreas();

    Bar* find(Hwnd bar);
    const Bar* find(Hwnd bar) const;
    bool isAutoHideBar(Hwnd bar) const;
    const std::vector<Bar>& bars() const { return m_bars; }

private:
    void watchScreen(QScreen* screen);
    void clipToWorkArea(AppBarData& data) const;

    std::vector<Bar> m_bars;
    Hwnd m_autoHide[4]{};
    unsigned m_taskbarState = ABS_ALWAYSONTOP;
    QList<QRect> m_lastWorkAreas;
};

// The platform's spelling: one call of the process's shell.
inline LResult SHAppBarMessage(MsgId msg, AppBarData* data)
{
    return data ? AppBarShell::instance().message(msg, *data) : 0;
}

} // namespace halv
