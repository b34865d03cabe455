/*
 * Keeps the register of app bars, windows that reserve space at a screen edge, and answers their
 * ABM_ messages. message changes m_bars and m_autoHide, calls hooks such as applyPlacement and
 * barRemoved, and posts ABN_POSCHANGED to the other bars when reserved space changes. workArea
 * takes the reservations off the desktop area, while checkWorkAreas looks for changes that come
 * from the screens. create picks the implementation by platform name, and instance shares one
 * object across the application.
 */
#include "platform/appbarshell.h"

#include "platform/edgeappbarshell.h"
#include "platform/recordingappbarshell.h"
#include "platform/screenlayout.h"
#include "platform/x11appbarshell.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace halv {

AppBarShell& AppBarShell::instance()
{
    // Owned by the application object, so it goes before the screens do.
    static QPointer<AppBarShell> shell;
    // The QPointer turns null when the application object deletes the shell, so a later call makes
    // a new one instead of using a dangling pointer.
    if (!shell) {
        shell = create(QGuiApplication::platformName()).release();
        shell->setParent(QCoreApplication::instance());
    }
    return *shell;
}

std::unique_ptr<AppBarShell> AppBarShell::create(const QString& platformName)
{
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return std::make_unique<RecordingAppBarShell>();
    // An xcb session without that support falls through to EdgeAppBarShell, as other platform
    // names do.
    if (platformName == QLatin1String("xcb") && X11AppBarShell::supported())
        return std::make_unique<X11AppBarShell>();
    return std::make_unique<EdgeAppBarShell>();
}

AppBarShell::AppBarShell()
{
    // Without a GUI application there are no screens to watch, and the qGuiApp connections below
    // would have no valid sender.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        checkWorkAreas();
    });
    // The screen is still listed while the signal runs.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, &AppBarShell::checkWorkAreas); });
}

AppBarShell::~AppBarShell() = default;

void AppBarShell::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &AppBarShell::checkWorkAreas);
    connect(screen, &QScreen::geometryChanged, this, &AppBarShell::checkWorkAreas);
}

void AppBarShell::checkWorkAreas()
{
    // Compared without our own bars, so a bar's own reservation coming back
    // from the window manager does not make it move again.
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        // Two rectangles go in for each screen, so adding or removing a screen changes the list as
        // well.
        areas.append(screen->geometry());
        areas.append(desktopWorkArea(screen));
    }
    if (areas == m_lastWorkAreas)
        return;
    // The first pass records a baseline and notifies nobody.
    const bool first = m_lastWorkAreas.isEmpty();
    m_lastWorkAreas = areas;
    if (!first)
        notifyAll(ABN_POSCHANGED);
}

LResult AppBarShell::message(MsgId msg, AppBarData& data)
{
    switch (msg) {
    case ABM_NEW: {
        // A window registers once: a second ABM_NEW returns 0 and leaves the first entry, its
        // callback included, as it was.
        if (data.hWnd == kNoWindow || find(data.hWnd))
            return 0;
        Bar bar;
        bar.hwnd = data.hWnd;
        bar.window = data.window;
        bar.callback = data.uCallbackMessage;
        m_bars.push_back(bar);
        // Takes the baseline if there is none yet, so that the next screen change has something to
        // be compared with and gets reported.
        if (m_lastWorkAreas.isEmpty())
            checkWorkAreas();
        return 1;
    }
    case ABM_REMOVE: {
        Bar* bar = find(data.hWnd);
        if (!bar)
            return 0;
        // The copy is needed because erase moves later entries down, after which bar would point
        // at another entry or past the end.
        const Bar gone = *bar;
        m_bars.erase(m_bars.begin() + (bar - m_bars.data()));
        for (Hwnd& owner : m_autoHide) {
            if (owner == gone.hwnd)
                owner = kNoWindow;
        }
        barRemoved(gone);
        if (!gone.reserved.isEmpty() && reservesSpace())
            notifyAll(ABN_POSCHANGED, 0, gone.hwnd);
        return 1;
    }
    case ABM_QUERYPOS:
        if (!find(data.hWnd))
            return 0;
        clipToWorkArea(data);
        return 1;
    case ABM_SETPOS: {
        Bar* bar = find(data.hWnd);
        if (!bar)
            return 0;
        if (!data.rc.isEmpty())
            clipToWorkArea(data);
        const QRect before = bar->reserved;
        // An empty rectangle gives up the reservation, and so does one that clipping has left
        // empty; the bar itself stays registered.
        bar->reserved = data.rc.isEmpty() ? QRect() : data.rc;
        bar->edge = bar->reserved.isEmpty() ? -1 : int(data.uEdge);
        applyPlacement(*bar);
        // The others hear of a real change only, so a bar that answers a notice by setting the
        // same place again sets off no further round.
        if (before != bar->reserved && reservesSpace())
            notifyAll(ABN_POSCHANGED, 0, bar->hwnd);
        return 1;
    }
    case ABM_GETSTATE:
        return LResult(m_taskbarState);
    case ABM_GETTASKBARPOS:
        // No panel of ours to report.
        data.rc = QRect();
        return 0;
    case ABM_ACTIVATE:
        if (const Bar* bar = find(data.hWnd))
            barActivated(*bar);
        return 1;
    case ABM_WINDOWPOSCHANGED:
        if (const Bar* bar = find(data.hWnd))
            barMoved(*bar);
        return 1;
    case ABM_GETAUTOHIDEBAR:
        if (data.uEdge > ABE_BOTTOM)
            return 0;
        return LResult(m_autoHide[data.uEdge]);
    case ABM_SETAUTOHIDEBAR: {
        if (data.uEdge > ABE_BOTTOM || data.hWnd == kNoWindow)
            return 0;
        Hwnd& owner = m_autoHide[data.uEdge];
        if (data.lParam) {
            // One auto-hide bar per edge; a claim of a window that is gone
            // no longer counts.
            if (owner != kNoWindow && owner != data.hWnd && isWindow(owner))
                return 0;
            owner = data.hWnd;
        } else {
            // An edge can be given up only by the window that holds it.
            if (owner != data.hWnd)
                return 0;
            owner = kNoWindow;
        }
        if (const Bar* bar = find(data.hWnd))
            applyPlacement(*bar);
        return 1;
    }
    default:
        return 0;
    }
}

void AppBarShell::clipToWorkArea(AppBarData& data) const
{
    QScreen* screen = ScreenLayout::screenFor(data.rc);
    // The bar's own reservation is left out, so asking again for the place it holds does not push
    // it aside. A rectangle wholly outside the area becomes empty.
    if (screen)
        data.rc &= workArea(screen, data.hWnd);
}

QRect AppBarShell::workArea(QScreen* screen, Hwnd except) const
{
    if (!screen)
        return {};
    QRect area = desktopWorkArea(screen);
    if (!reservesSpace())
        return area;
    for (const Bar& bar : m_bars) {
        // The overlap test also leaves out bars that sit on other screens.
        if (bar.hwnd == except || bar.reserved.isEmpty() || !bar.reserved.intersects(area))
            continue;
        switch (bar.edge) {
        case ABE_LEFT:
            // A left bar over x 0 to 59 moves an area starting at 0 to 60. Taking the larger value
            // keeps the innermost edge when several bars share a side.
            area.setLeft(std::max(area.left(), bar.reserved.right() + 1));
            break;
        case ABE_TOP:
            area.setTop(std::max(area.top(), bar.reserved.bottom() + 1));
            break;
        case ABE_RIGHT:
            area.setRight(std::min(area.right(), bar.reserved.left() - 1));
            break;
        case ABE_BOTTOM:
            area.setBottom(std::min(area.bottom(), bar.reserved.top() - 1));
            break;
        default:
            break;
        }
    }
    return area;
}

void AppBarShell::notifyAll(WParam notification, LParam lParam, Hwnd except)
{
    // Looping over a copy keeps the iteration valid if m_bars changes while the notices go out.
    const std::vector<Bar> bars = m_bars;
    for (const Bar& bar : bars) {
        if (bar.hwnd != except)
            notify(bar, notification, lParam);
    }
}

void AppBarShell::notify(const Bar& bar, WParam notification, LParam lParam)
{
    postMessage(bar.hwnd, bar.callback, notification, lParam);
}

void AppBarShell::setTaskbarState(unsigned state)
{
    if (state == m_taskbarState)
        return;
    m_taskbarState = state;
    notifyAll(ABN_STATECHANGE);
}

bool AppBarShell::isRegistered(Hwnd bar) const
{
    return find(bar) != nullptr;
}

Hwnd AppBarShell::autoHideBar(unsigned edge) const
{
    // The bound keeps a wrong edge number from indexing past the array.
    return edge <= ABE_BOTTOM ? m_autoHide[edge] : kNoWindow;
}

bool AppBarShell::isAutoHideBar(Hwnd bar) const
{
    for (Hwnd owner : m_autoHide) {
        if (owner == bar)
            return true;
    }
    return false;
}

QRect AppBarShell::reservedRect(Hwnd bar) const
{
    const Bar* found = find(bar);
    return found ? found->reserved : QRect();
}

AppBarShell::Bar* AppBarShell::find(Hwnd bar)
{
    for (Bar& b : m_bars) {
        // The pointer leads into the vector, so it must not be used after a bar has been added or
        // removed.
        if (b.hwnd == bar)
            return &b;
    }
    return nullptr;
}

const AppBarShell::Bar* AppBarShell::find(Hwnd bar) const
{
    // Casting const away is sound because the other overload changes nothing.
    return const_cast<AppBarShell*>(this)->find(bar);
}

} // namespace halv
