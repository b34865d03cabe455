#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace halvtest {

// An X server of the test's own (Xvfb on a display number it picks itself)
// with the openbox window manager, and a look at it from outside: window
// properties, the work area and screenshots. Mouse and keys go in through the
// XTEST extension, as a user's devices send them. Both programs end with it.
class X11Desktop {
public:
    explicit X11Desktop(const QSize& screen = QSize(1280, 800));
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Starts both and waits, with a limit, until the window manager runs.
    bool start(QString* error);
    QString display() const { return m_display; }
    QSize screenSize() const { return m_screen; }
    // The environment for a Qt program on this display.
    QProcessEnvironment environment() const;

    // The current desktop's work area (_NET_WORKAREA).
    QRect workArea();
    // The viewable top-level window of the process with this title; 0 if none.
    std::uint32_t findWindow(qint64 pid, const QString& title);
    // Every viewable top-level window of the programs on the display (menus
    // included), with the process it belongs to; unmanaged ones first, then
    // the managed ones as they are stacked, bottom to top.
    struct Client {
        std::uint32_t window = 0;
        qint64 pid = 0;
        QString title;
        QString type;
        // Past the window manager, as menus and tool tips are; Qt marks its
        // menus as normal windows, so this is what tells them apart.
        bool unmanaged = false;
        bool operator==(const Client&) const = default;
    };
    std::vector<Client> clients();
    QString title(std::uint32_t window);
    // The window with the frame the window manager put around it.
    QRect frameGeometry(std::uint32_t window);

    // The window the window manager holds active (_NET_ACTIVE_WINDOW).
    std::uint32_t activeWindow();
    // No program holds the pointer grabbed (a menu that is closing may still).
    bool pointerFree();

    // Input through XTEST; each call returns once the server has taken it.
    bool hasXTest() const { return m_xtest; }
    void moveTo(const QPoint& at);
    void click(const QPoint& at, int button = 1);
    // Moves a window's frame as a pager does (_NET_MOVERESIZE_WINDOW).
    void moveFrame(std::uint32_t window, const QPoint& to);
    // A key by its keysym, with Control or Alt held when asked.
    void key(std::uint32_t keysym, bool control = false, bool alt = false);
    // Types printable ASCII text, with Shift where the keyboard needs it.
    bool type(const QString& text);
    // _NET_WM_STRUT_PARTIAL: twelve values, or none when unset.
    std::vector<std::uint32_t> strutPartial(std::uint32_t window);
    // The name of the window's _NET_WM_WINDOW_TYPE, empty when unset.
    QString windowType(std::uint32_t window);
    // The names in the window's _NET_WM_STATE, as the window manager set them.
    QStringList states(std::uint32_t window);
    // Where the window is, in root pixels.
    QRect geometry(std::uint32_t window);
    QImage screenshot();

    // The root's colour, where no window is.
    static constexpr std::uint32_t kDesktopColour = 0x3b6e8f;
    static constexpr std::uint32_t kReturn = 0xff0d, kEscape = 0xff1b, kDown = 0xff54, kHome = 0xff50,
                                   kEnd = 0xff57, kF4 = 0xffc1, kTab = 0xff09;

private:
    bool keycodeFor(std::uint32_t keysym, std::uint8_t* code, bool* shift);
    void fake(std::uint8_t type, std::uint8_t detail, const QPoint& at = {});
    void sync();
    std::uint32_t atom(const char* name);
    std::vector<std::uint32_t> property(std::uint32_t window, const char* name, std::uint32_t type);
    QString text(std::uint32_t window, const char* name, std::uint32_t type);
    QString atomName(std::uint32_t atom);

    QSize m_screen;
    QString m_display;
    QString m_home;
    QProcess m_server;
    QProcess m_windowManager;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_xtest = false;
};

} // namespace halvtest
