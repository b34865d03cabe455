/*
 * Wraps a screen found by ScreenLayout and keeps one process-wide current monitor for the free
 * functions at the end. The screen is held by a QPointer, so a monitor that is unplugged turns
 * invalid and its rectangles become empty.
 */
#include "appbar/monitor.h"

#include "platform/appbarshell.h"
#include "platform/screenlayout.h"

using halv::ScreenLayout;

namespace {

CMonitor& current()
{
    // Built at first use, without a screen: until SetCurrent runs, the current monitor is invalid.
    static CMonitor monitor;
    return monitor;
}

} // namespace

CMonitor CMonitor::FromRect(const QRect& rect)
{
    return CMonitor(ScreenLayout::screenFor(rect));
}

CMonitor CMonitor::FromPoint(const QPoint& pt)
{
    return CMonitor(ScreenLayout::screenAt(pt));
}

CMonitor CMonitor::FromWindow(const QWidget* window)
{
    return CMonitor(ScreenLayout::screenOf(window));
}

QRect CMonitor::GetMonitorRect() const
{
    return m_screen ? m_screen->geometry() : QRect();
}

QRect CMonitor::GetWorkAreaRect() const
{
    return m_screen ? halv::AppBarShell::instance().workArea(m_screen) : QRect();
}

const CMonitor& CMonitor::Current()
{
    return current();
}

void CMonitor::SetCurrent(const CMonitor& monitor)
{
    // The assignment changes the object in place, so a reference obtained earlier from Current
    // sees the new monitor.
    current() = monitor;
}

QRect GetCurrentMonitorRect()
{
    return CMonitor::Current().GetMonitorRect();
}

bool IntersectsCurrentMonitor(const QRect& rect)
{
    const QRect monitor = GetCurrentMonitorRect();
    // Without a current monitor nothing intersects, and the result is false.
    return !monitor.isEmpty() && monitor.intersects(rect);
}
