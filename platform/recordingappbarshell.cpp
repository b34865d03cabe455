/*
 * Records each message and notification around the base shell's own handling, and lets a test
 * replace the work area.
 */
#include "platform/recordingappbarshell.h"

#include <QScreen>

namespace halv {

LResult RecordingAppBarShell::message(MsgId msg, AppBarData& data)
{
    AppBarCall call;
    call.msg = msg;
    call.hwnd = data.hWnd;
    call.edge = data.uEdge;
    call.rcIn = data.rc;
    call.lParam = data.lParam;
    // The base may rewrite data.rc, so rcIn is copied before and rcOut after.
    call.result = AppBarShell::message(msg, data);
    call.rcOut = data.rc;
    m_calls.push_back(call);
    return call.result;
}

std::vector<AppBarCall> RecordingAppBarShell::callsOf(MsgId msg) const
{
    std::vector<AppBarCall> found;
    for (const AppBarCall& call : m_calls) {
        if (call.msg == msg)
            found.push_back(call);
    }
    return found;
}

// A work area set by the test stays in force.
void RecordingAppBarShell::clear()
{
    m_calls.clear();
    m_notices.clear();
}

void RecordingAppBarShell::setDesktopWorkArea(const QRect& area)
{
    m_workArea = area;
    checkWorkAreas();
}

QRect RecordingAppBarShell::desktopWorkArea(QScreen* screen) const
{
    // Clipped to the screen; where the two do not overlap the result is empty.
    if (!m_workArea.isNull())
        return m_workArea & screen->geometry();
    return screen->availableGeometry();
}

void RecordingAppBarShell::notify(const Bar& bar, WParam notification, LParam lParam)
{
    // Recorded first, so notices raised during delivery follow it.
    m_notices.push_back({bar.hwnd, notification, lParam});
    AppBarShell::notify(bar, notification, lParam);
}

} // namespace halv
