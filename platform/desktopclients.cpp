/*
 * Asks the X server for the window manager's client list and returns each window with its
 * rectangle in root coordinates. It goes from the root window of the first screen to the list
 * property, then to two requests per window for size and place. A step that fails before the
 * windows are known gives an empty list.
 */
#include "platform/desktopclients.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

namespace halv {

namespace {

// Null without an application object, or when the application does not run on X11.
xcb_connection_t* x11Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

} // namespace

QList<DesktopClient> DesktopClients()
{
    QList<DesktopClient> rects;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return rects;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return rects;
    const xcb_window_t root = screens.data->root;
    static const char kName[] = "_NET_CLIENT_LIST";
    // The 1 asks for the atom only if it already exists, so where nobody has defined the name the
    // reply is XCB_ATOM_NONE and the search ends here.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (clientList == XCB_ATOM_NONE)
        return rects;
    std::vector<xcb_window_t> windows;
    // The length is counted in 32-bit units, so at most 4096 windows are read.
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (list && list->format == 32) {
        const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        // The value length is in bytes and an id takes four: 12 bytes are 3 windows.
        windows.assign(data, data + xcb_get_property_value_length(list) / 4);
    }
    std::free(list);
    // All asked at once, then the answers read: one round trip, not one per window.
    std::vector<xcb_get_geometry_cookie_t> sizes;
    std::vector<xcb_translate_coordinates_cookie_t> places;
    for (xcb_window_t w : windows) {
        sizes.push_back(xcb_get_geometry(connection, w));
        // A window's own geometry is relative to its parent, which may be the window manager's
        // frame. Translating its corner 0,0 to the root gives the place on the desktop.
        places.push_back(xcb_translate_coordinates(connection, w, root, 0, 0));
    }
    // Both replies are fetched for each window even if the first is an error, so that no answer is
    // left waiting on the connection; free accepts the null ones.
    for (size_t i = 0; i < windows.size(); ++i) {
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(connection, sizes[i], nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(connection, places[i], nullptr);
        // A window gone in between answers with an error: it is left out.
        if (size && place)
            rects.append({quintptr(windows[i]), QRect(place->dst_x, place->dst_y, size->width, size->height)});
        std::free(size);
        std::free(place);
    }
    return rects;
}

} // namespace halv
