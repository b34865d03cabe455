/*
 * Runs a private X display for the tests and acts on it as a user at the screen would. Starting
 * brings up the server, opens one xcb connection to it and then starts the window manager, and the
 * queries and input calls rely on that connection, so start() must have succeeded before them.
 * Queries ask the server anew on each call and keep no copy of window state. Input is built from
 * single faked events, each followed by a round trip, so one call's events are with the server
 * before the next call begins.
 */
#include "x11desktop.h"

#include "support/testenv.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace halvtest {

namespace {

// Asks the process to end and gives it 5 seconds, then kills it and waits up to 5 more. A process
// that never started or has already ended is left alone, so this also works after a start that
// failed halfway.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

X11Desktop::X11Desktop(const QSize& screen) : m_screen(screen) {}

X11Desktop::~X11Desktop()
{
    // The window manager goes first, while it still has a display to close down on. The test's own
    // connection follows, and the server they both depend on ends last.
    stop(m_windowManager);
    if (m_connection)
        xcb_disconnect(m_connection);
    stop(m_server);
}

// Returns false with the reason in error at the first step that fails. Whatever was running by
// then keeps running until the destructor stops it.
bool X11Desktop::start(QString* error)
{
    auto fail = [&](const QString& why) {
        *error = why;
        return false;
    };
    for (const char* program : {"Xvfb", "openbox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return fail(QStringLiteral("%1 is not installed; scripts/deps.sh installs it").arg(program));

    // The server picks a free display itself and tells its number on stdout.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // The default screen gives "1280x800x24"; screenshot() counts on the four bytes a pixel that
    // this depth is stored in.
    const QString size = QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    size, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The number may arrive in pieces, so the output is gathered until a newline shows that it is
    // complete. The wait also ends when the server exits, hence the second look for the newline.
    QByteArray out;
    if (!QTest::qWaitFor([&] {
            out += m_server.readAllStandardOutput();
            return out.contains('\n') || m_server.state() == QProcess::NotRunning;
        }, halvtest::kWaitLimitMs) || !out.contains('\n'))
        return fail(QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError()));
    // An output of "99" and a newline becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());

    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error has to be asked for; the
    // destructor frees the object in both cases.
    m_connection = xcb_connect(m_display.toLatin1().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return fail(QStringLiteral("cannot reach the X server on ") + m_display);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_test_get_version_reply_t* xtest =
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr);
    m_xtest = xtest != nullptr;
    std::free(xtest);
    // A desktop colour, so that the screenshots show where windows end.
    const std::uint32_t background = kDesktopColour;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &background);
    // A new background does not repaint what is already shown. Clearing with width and height 0
    // covers the whole root and paints it.
    xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
    xcb_flush(m_connection);

    // Openbox keeps its files under the test's own folder.
    m_home = tempRoot() + QStringLiteral("/openbox");
    QDir().mkpath(m_home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // A running process is not enough: the window manager must have announced itself on the root
    // and set a work area, since callers read both kinds of property. An early exit ends the wait
    // at once, and the state is checked again to tell the two outcomes apart.
    if (!QTest::qWaitFor([&] {
            return (!property(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty()
                    && workArea().isValid())
                   || m_windowManager.state() == QProcess::NotRunning;
        }, halvtest::kWaitLimitMs) || m_windowManager.state() == QProcess::NotRunning)
        return fail(QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_windowManager.readAll()));
    return true;
}

// The platform is set outright so that a setting inherited from the developer's session cannot
// send the program to another display system.
QProcessEnvironment X11Desktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// there is no reply.
std::uint32_t X11Desktop::atom(const char* name)
{
    const auto cookie = xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const std::uint32_t a = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Reads a property made of 32-bit items. An unset property, another type or a window that is gone
// all give an empty list, so callers check the size before they index.
std::vector<std::uint32_t> X11Desktop::property(std::uint32_t window, const char* name, std::uint32_t type)
{
    std::vector<std::uint32_t> items;
    // The length is counted in 4-byte units, so at most 1024 items are read and the rest is cut
    // off.
    const auto cookie = xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes for format 32: four numbers are 16 bytes, and 16 / 4 gives
        // 4 items.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The counterpart of property() for 8-bit data, with the same limit of 4096 bytes. The value has
// no closing zero, so its length is passed along.
QString X11Desktop::text(std::uint32_t window, const char* name, std::uint32_t type)
{
    QString value;
    const auto cookie = xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (reply && reply->format == 8)
        value = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// Fewer than four values give a null rectangle, which start() takes as "not ready yet".
QRect X11Desktop::workArea()
{
    const auto area = property(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

// The title must match exactly; with several matches the first in the order of clients() wins.
std::uint32_t X11Desktop::findWindow(qint64 pid, const QString& title)
{
    for (const Client& c : clients())
        if (c.pid == pid && c.title == title)
            return c.window;
    return 0;
}

std::vector<X11Desktop::Client> X11Desktop::clients()
{
    // Frames and menus are the root's children; a framed client is one deeper.
    std::vector<Client> found;
    // Two rounds: the root's children, then their children. The server lists children bottom to
    // top, which gives the result its stacking order.
    std::vector<xcb_window_t> level{m_root};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
            // A window can vanish between two requests; it is then passed over and the others
            // still count.
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        for (xcb_window_t w : next) {
            // A window without a process id, such as a bare frame, is not reported, but it stays
            // in next so that the second round still finds the client inside it.
            const auto owner = property(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (owner.empty())
                continue;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
            // Viewable means that the window and all its ancestors are mapped, so a client in a
            // hidden frame does not count.
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            const bool unmanaged = attributes && attributes->override_redirect;
            std::free(attributes);
            if (viewable)
                found.push_back({w, qint64(owner.front()), title(w), windowType(w), unmanaged});
        }
        level = std::move(next);
    }
    return found;
}

// Only _NET_WM_NAME is read; a window without it has an empty title.
QString X11Desktop::title(std::uint32_t window)
{
    return text(window, "_NET_WM_NAME", atom("UTF8_STRING"));
}

QRect X11Desktop::frameGeometry(std::uint32_t window)
{
    const QRect client = geometry(window);
    const auto extents = property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL); // left, right, top, bottom
    if (extents.size() < 4 || client.isNull())
        return client;
    // The property's order differs from that of adjusted(). Extents 1, 1, 20, 5 around a 300x200
    // client at (100, 100) give a 302x225 frame at (99, 80).
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

std::uint32_t X11Desktop::activeWindow()
{
    const auto active = property(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active.front();
}

// Finds out by trying: the server refuses the grab while another program holds one. A grab that
// succeeds is given back at once, and sync() makes sure it is gone before any input follows.
bool X11Desktop::pointerFree()
{
    xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(
        m_connection,
        xcb_grab_pointer(m_connection, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool free = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    if (free) {
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        sync();
    }
    return free;
}

// The server handles a connection's requests in order, so a reply to this harmless question proves
// that the earlier ones were taken. It does not tell whether other programs have reacted to them
// yet.
void X11Desktop::sync()
{
    xcb_flush(m_connection);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// The detail is a keycode or a button number, and 0 for a motion to an absolute place. The
// position counts only for motion; buttons and keys act where the pointer and the focus already
// are.
void X11Desktop::fake(std::uint8_t type, std::uint8_t detail, const QPoint& at)
{
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                        std::int16_t(at.x()), std::int16_t(at.y()), 0);
    sync();
}

void X11Desktop::moveTo(const QPoint& at)
{
    fake(XCB_MOTION_NOTIFY, 0, at);
}

// Waits up to 5 seconds for the pointer to be free, then clicks even if it is not. The move comes
// first because the press carries no position.
void X11Desktop::click(const QPoint& at, int button)
{
    // A click while a closing menu still holds the pointer would go to it.
    (void)QTest::qWaitFor([this] { return pointerFree(); }, 5000);
    moveTo(at);
    fake(XCB_BUTTON_PRESS, std::uint8_t(button));
    fake(XCB_BUTTON_RELEASE, std::uint8_t(button));
}

void X11Desktop::moveFrame(std::uint32_t window, const QPoint& to)
{
    // As a pager asks it: the window manager moves the frame's top left
    // corner there (north-west gravity), whatever the work area.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_MOVERESIZE_WINDOW");
    // 1 is north-west gravity, bits 8 and 9 say that x and y are given, and 2 in bits 12 and up
    // names a pager as the source: 0x2301 together. The bits for width and height stay unset, so
    // the size is kept.
    event.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    event.data.data32[1] = std::uint32_t(to.x());
    event.data.data32[2] = std::uint32_t(to.y());
    // The message goes to the root with these two masks because that is where a window manager
    // listens for such requests.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    sync();
}

// Finds the key that gives a keysym, and whether it needs Shift. On false, code and shift are left
// as they were.
bool X11Desktop::keycodeFor(std::uint32_t keysym, std::uint8_t* code, bool* shift)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, std::uint8_t(count)), nullptr);
    if (!map)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    bool found = false;
    // The table holds per keysyms for each keycode: level 0 plain, level 1 with Shift. All keys
    // are tried plain first, so Shift is used only when needed. With first 8 and per 7, a match at
    // i 30, level 1 is entry 211 and gives keycode 38 with Shift.
    for (int level = 0; level < std::min(per, 2) && !found; ++level)
        for (int i = 0; i < count && !found; ++i)
            if (syms[i * per + level] == keysym) {
                *code = std::uint8_t(first + i);
                *shift = level == 1;
                found = true;
            }
    std::free(map);
    return found;
}

void X11Desktop::key(std::uint32_t keysym, bool control, bool alt)
{
    std::uint8_t code = 0, controlCode = 0, shiftCode = 0, altCode = 0;
    bool shift = false, unused = false;
    // All codes are looked up before anything is pressed, so a missing one sends no input at all
    // and leaves no modifier held down. These are the left Control, Shift and Alt keys.
    if (!keycodeFor(keysym, &code, &shift) || !keycodeFor(0xffe3, &controlCode, &unused)
        || !keycodeFor(0xffe1, &shiftCode, &unused) || !keycodeFor(0xffe9, &altCode, &unused))
        return;
    if (alt)
        fake(XCB_KEY_PRESS, altCode);
    if (control)
        fake(XCB_KEY_PRESS, controlCode);
    if (shift)
        fake(XCB_KEY_PRESS, shiftCode);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    if (shift)
        fake(XCB_KEY_RELEASE, shiftCode);
    if (control)
        fake(XCB_KEY_RELEASE, controlCode);
    if (alt)
        fake(XCB_KEY_RELEASE, altCode);
}

// Stops at the first character it cannot type; those before it have already been sent. Empty text
// gives true.
bool X11Desktop::type(const QString& text)
{
    for (const QChar c : text) {
        // Printable ASCII keysyms are the characters themselves.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
        std::uint8_t code = 0;
        bool shift = false;
        // Looked up here as well because key() gives up without telling its caller.
        if (!keycodeFor(c.unicode(), &code, &shift))
            return false;
        key(c.unicode());
    }
    return true;
}

std::vector<std::uint32_t> X11Desktop::strutPartial(std::uint32_t window)
{
    return property(window, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
}

QString X11Desktop::atomName(std::uint32_t atom)
{
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
    QString name;
    if (reply)
        name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// The property may list several types in order of preference; only the first is returned.
QString X11Desktop::windowType(std::uint32_t window)
{
    const auto type = property(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    return type.empty() ? QString() : atomName(type.front());
}

QStringList X11Desktop::states(std::uint32_t window)
{
    QStringList names;
    for (const std::uint32_t state : property(window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        names << atomName(state);
    return names;
}

// The server gives a position relative to the parent, which for a framed window is the frame, so
// the window's own corner is translated to the root instead. If either reply is missing the
// rectangle is null, which frameGeometry() checks for.
QRect X11Desktop::geometry(std::uint32_t window)
{
    xcb_get_geometry_reply_t* size =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    QRect r;
    if (size && at)
        r = QRect(at->dst_x, at->dst_y, size->width, size->height);
    std::free(size);
    std::free(at);
    return r;
}

QImage X11Desktop::screenshot()
{
    const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                      std::uint16_t(m_screen.width()), std::uint16_t(m_screen.height()), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
    QImage image;
    // At 1280x800 this asks for 4,096,000 bytes; with less, or no reply, the image stays null. The
    // QImage only points into the reply, so it must be copied before the reply is freed.
    if (reply && xcb_get_image_data_length(reply) >= m_screen.width() * m_screen.height() * 4)
        image = QImage(xcb_get_image_data(reply), m_screen.width(), m_screen.height(), m_screen.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}

} // namespace halvtest
