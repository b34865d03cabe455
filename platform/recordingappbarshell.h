#pragma once

// The shell on the offscreen platform: keeps the bookkeeping of a real one
// (registrations, reserved strips taken out of the work area, one auto-hide
// bar per edge) and records every call and notification, so tests can
// assert what a bar asked of the desktop.

#include "platform/appbarshell.h"

#include <vector>

namespace halv {

struct AppBarCall {
    MsgId msg = 0;
    Hwnd hwnd = kNoWindow;
    unsigned edge = 0;
    QRect rcIn;  // as the bar passed it
    QRect rcOut; // as the shell left it
    LParam lParam = 0;
    LResult result = 0;
};

struct AppBarNotice {
    Hwnd hwnd = kNoWindow;
    WParam notification = 0;
    LParam lParam = 0;
};

class RecordingAppBarShell : public AppBarShell {
    Q_OBJECT
public:
    RecordingAppBarShell() = default;

    QString backendName() const override { return QStringLiteral("recording"); }
    LResult message(MsgId msg, AppBarData& data) override;

    const std::vector<AppBarCall>& calls() const { return m_calls; }
    std::vector<AppBarCall> callsOf(MsgId msg) const;
    const std::vector<AppBarNotice>& notices() const { return m_notices; }
    void clear();

    // The work area the desktop offers every screen; a null rectangle means
    // the screen's available geometry.
    void setDesktopWorkArea(const QRect& area);

    // What the desktop would do: change its panel's settings, open or close
    // a full-screen window, move its panel.
    void simulateTaskbarState(unsigned state) { setTaskbarState(state); }
    void simulateFullScreenApp(bool opening) { notifyAll(ABN_FULLSCREENAPP, opening ? 1 : 0); }
    void simulateTaskbarMoved() { notifyAll(ABN_POSCHANGED); }

protected:
    QRect desktopWorkArea(QScreen* screen) const override;
    bool reservesSpace() const override { return true; }
    void notify(const Bar& bar, WParam notification, LParam lParam) override;

private:
    std::vector<AppBarCall> m_calls;
    std::vector<AppBarNotice> m_notices;
    QRect m_workArea;
};

} // namespace halv
