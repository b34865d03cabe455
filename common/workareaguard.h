#pragma once

// Keeps a top-level window's title bar inside the work area that docked bars
// leave. A window manager places a new window within the work area, but a
// window already open when a bar reserves its strip stays where it is, and
// one restored from maximized goes back to that place: under the bar, with
// its title bar hidden and no way to move it. The guard moves such a window
// just far enough, when the work area changes and when the window is shown
// or restored. A window the user drags is left where it is dropped.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace halv {

class WorkAreaGuard : public QObject {
    Q_OBJECT
public:
    // Watches the window (once; the guard lives as its child).
    static void Install(QWidget* window);

    // Where the frame goes so that its title bar is inside the area: the
    // frame moved down or right past a strip at the top or left, up or left
    // from beyond the bottom or right. Its size never changes.
    static QRect KeepTitleBarIn(const QRect& frame, int titleHeight, const QRect& area);
    // Where the guard moves the frame; none when it stays: inside already,
    // or larger than the area both ways. Such a window is one the window
    // manager is maximizing or restoring, and Qt may hear of its new state
    // before its new size or after it. Moved then, the window manager takes
    // that place and the maximized size for the one it restores to, and the
    // window stays over the whole area.
    static std::optional<QPoint> MoveTo(const QRect& frame, int titleHeight, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WorkAreaGuard(QWidget* window);
    void WatchScreen();
    void Keep();
    // Moves that follow a show or a restore are the window manager's: the
    // guard checks them for a moment.
    void CheckForAWhile();

    QWidget* m_window;
    QElapsedTimer m_checking;
    QObject* m_screenLink = nullptr;
};

} // namespace halv
