/*
 * Tells an X11 window manager about app bars by writing properties on each bar's native window:
 * the dock type and the struts that keep a strip of the screen free. applyPlacement() writes both
 * and remembers the native id they went to, eventFilter() writes them again when Qt has made a new
 * native window, and barRemoved() takes them back. The atoms are fetched once in the constructor,
 * and without an X11 connection these steps do nothing.
 */
#include "platform/x11appbarshell.h"

#include "platform/screenlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace halv {

namespace {

// Null when there is no GUI application or Qt runs on a platform other than X11.
xcb_connection_t* x11Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t firstRoot(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : 0;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 creates a missing atom, so getting one does not show that the window manager knows the
    // feature; supported() looks in _NET_SUPPORTED for that. The call waits for the server's
    // reply.
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit items of a property; empty when it is missing.
std::vector<std::uint32_t> readProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property, xcb_atom_t type)
{
    std::vector<std::uint32_t> items;
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes, so 12 bytes make 3 items. The request above asks for at most
        // 4096 items, and a longer property is cut there.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

bool contains(const std::vector<std::uint32_t>& items, std::uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The bar's rectangle in the root window's pixels.
QRect nativeRect(const QWidget* window, const QRect& rect)
{
    // At a ratio of 1.5, a bar of 1920 by 32 at the origin becomes 2880 by 48.
    const qreal ratio = window ? window->devicePixelRatioF() : 1.0;
    return QRect(QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
                 QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
}

} // namespace

bool X11AppBarShell::supported()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const xcb_window_t root = firstRoot(connection);
    const auto check = readProperty(connection, root,
                                    internAtom(connection, "_NET_SUPPORTING_WM_CHECK"),
                                    XCB_ATOM_WINDOW);
    if (check.empty())
        return false;
    const auto supported = readProperty(connection, root, internAtom(connection, "_NET_SUPPORTED"),
                                        XCB_ATOM_ATOM);
    return contains(supported, internAtom(connection, "_NET_WM_STRUT_PARTIAL"))
           && contains(supported, internAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK"));
}

X11AppBarShell::X11AppBarShell() : m_connection(x11Connection())
{
    if (!m_connection)
        return;
    m_root = firstRoot(m_connection);
    m_windowType = atom("_NET_WM_WINDOW_TYPE");
    m_typeDock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    m_typeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    m_strut = atom("_NET_WM_STRUT");
    m_strutPartial = atom("_NET_WM_STRUT_PARTIAL");
}

std::uint32_t X11AppBarShell::atom(const char* name) const
{
    return internAtom(m_connection, name);
}

// Widths count from the root window's edges, not a monitor's, and starts and ends are inclusive.
// In a root of 1920 by 1080, a full-width top strip 32 high has bottom() 31, giving width 32,
// start 0 and end 1919; the same strip at the bottom starts at 1048, and 1080 - 1048 is again 32.
std::array<std::uint32_t, 12> X11AppBarShell::strutPartial(int edge, const QRect& strip,
                                                           const QSize& root)
{
    // left, right, top, bottom, then the start and end of each along its edge.
    std::array<std::uint32_t, 12> s{};
    if (strip.isEmpty())
        return s;
    // A negative value cast to unsigned would become a huge strut.
    const auto u = [](int v) { return std::uint32_t(std::max(0, v)); };
    switch (edge) {
    case ABE_LEFT:
        s[0] = u(strip.right() + 1);
        s[4] = u(strip.top());
        s[5] = u(strip.bottom());
        break;
    case ABE_RIGHT:
        s[1] = u(root.width() - strip.left());
        s[6] = u(strip.top());
        s[7] = u(strip.bottom());
        break;
    case ABE_TOP:
        s[2] = u(strip.bottom() + 1);
        s[8] = u(strip.left());
        s[9] = u(strip.right());
        break;
    case ABE_BOTTOM:
        s[3] = u(root.height() - strip.top());
        s[10] = u(strip.left());
        s[11] = u(strip.right());
        break;
    // An unknown edge leaves all zeros, which setStrut() treats as no strut.
    default:
        break;
    }
    return s;
}

QSize X11AppBarShell::rootSize() const
{
    const auto cookie = xcb_get_geometry(m_connection, m_root);
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(m_connection, cookie, nullptr);
    const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
    std::free(reply);
    return size;
}

QRect X11AppBarShell::desktopWorkArea(QScreen* screen) const
{
    // The window manager already took our strips out; give them back, so the
    // answer is the desktop's own.
    QRect area = screen->availableGeometry();
    for (const Bar& bar : bars()) {
        const QRect r = bar.reserved;
        if (r.isEmpty() || !r.intersects(screen->geometry()))
            continue;
        // The area grows only where it ends right at the strip, so a strip the window manager has
        // not taken out is not given back. A top strip covering 0 to 31 matches an area starting
        // at 32, which then starts at 0.
        if (bar.edge == int(ABE_LEFT) && area.left() == r.right() + 1)
            area.setLeft(r.left());
        else if (bar.edge == int(ABE_TOP) && area.top() == r.bottom() + 1)
            area.setTop(r.top());
        else if (bar.edge == int(ABE_RIGHT) && area.right() == r.left() - 1)
            area.setRight(r.right());
        else if (bar.edge == int(ABE_BOTTOM) && area.bottom() == r.top() - 1)
            area.setBottom(r.bottom());
    }
    return area;
}

bool X11AppBarShell::wantsDock(const Bar& bar) const
{
    // An auto-hide bar may reserve no strip and still has to be a dock.
    return !bar.reserved.isEmpty() || isAutoHideBar(bar.hwnd);
}

void X11AppBarShell::setDock(std::uint32_t window, bool dock)
{
    const std::uint32_t type = dock ? m_typeDock : m_typeNormal;
    // Writes only on a difference. A list of several types counts as different even if it contains
    // this one, and the single type replaces it.
    const auto current = readProperty(m_connection, window, m_windowType, XCB_ATOM_ATOM);
    if (current.size() == 1 && current.front() == type)
        return;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_windowType, XCB_ATOM_ATOM,
                        32, 1, &type);
}

void X11AppBarShell::setStrut(std::uint32_t window, const std::array<std::uint32_t, 12>& strut)
{
    const bool none = std::all_of(strut.begin(), strut.end(), [](std::uint32_t v) { return v == 0; });
    if (none) {
        xcb_delete_property(m_connection, window, m_strutPartial);
        xcb_delete_property(m_connection, window, m_strut);
        return;
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_strutPartial,
                        XCB_ATOM_CARDINAL, 32, 12, strut.data());
    // Older window managers know only the four widths.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_strut, XCB_ATOM_CARDINAL,
                        32, 4, strut.data());
}

std::uint32_t X11AppBarShell::nativeWindow(const Bar& bar)
{
    if (QWindow* window = bar.window->windowHandle())
        return std::uint32_t(window->winId());
    // QWidget::winId() creates the native window if there is none yet; barRemoved() checks for a
    // window handle first and so does not cause that.
    return std::uint32_t(bar.window->winId());
}

void X11AppBarShell::applyPlacement(const Bar& bar)
{
    if (!m_connection || !bar.window)
        return;
    const std::uint32_t window = nativeWindow(bar);
    setDock(window, wantsDock(bar));
    setStrut(window, strutPartial(bar.edge, nativeRect(bar.window, bar.reserved), rootSize()));
    // xcb may hold requests in its buffer until a flush, and no later reply is awaited here that
    // would send them.
    xcb_flush(m_connection);
    if (QWindow* handle = bar.window->windowHandle()) {
        // The filter and the connection are made once per QWindow, while the insert below runs
        // each time to record the current native id.
        if (!m_placed.contains(handle)) {
            handle->installEventFilter(this);
            connect(handle, &QObject::destroyed, this, [this, handle] { m_placed.remove(handle); });
        }
        m_placed.insert(handle, window);
    }
}

bool X11AppBarShell::eventFilter(QObject* watched, QEvent* event)
{
    // A window made anew comes up without the placement: give it back.
    if (event->type() == QEvent::Expose || event->type() == QEvent::Show) {
        const auto placed = m_placed.constFind(watched);
        if (placed != m_placed.constEnd()) {
            for (const Bar& bar : bars()) {
                // applyPlacement() stores the new id, so the next Expose finds both ids equal and
                // writes nothing. It also changes m_placed, so the break leaves before placed is
                // read again.
                if (bar.window && bar.window->windowHandle() == watched && nativeWindow(bar) != *placed) {
                    applyPlacement(bar);
                    break;
                }
            }
        }
    }
    return AppBarShell::eventFilter(watched, event);
}

void X11AppBarShell::barRemoved(const Bar& bar)
{
    if (!m_connection || !bar.window || !bar.window->windowHandle())
        return;
    const std::uint32_t window = nativeWindow(bar);
    setStrut(window, {});
    setDock(window, false);
    xcb_flush(m_connection);
    QWindow* handle = bar.window->windowHandle();
    handle->removeEventFilter(this);
    // With the entry gone, a later Expose does not put the placement back.
    m_placed.remove(handle);
}

void X11AppBarShell::barMoved(const Bar& bar)
{
    // Qt rewrites the window type when the window's flags change (always on
    // top); put the dock type back.
    if (!m_connection || !bar.window || !wantsDock(bar))
        return;
    // The strut is left alone, and setDock() writes nothing if the type is still right.
    setDock(nativeWindow(bar), true);
    xcb_flush(m_connection);
}

} // namespace halv
