#include "keeprectonscreen.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace halv {

namespace {

constexpr int kMinSide = 200;

// One axis: widen a small (or empty, or negative) [pos, pos + size) on both
// sides, cut one larger than the screen to it, then move it into
// [start, start + extent): it always ends wholly on the screen.
void keepOnAxis(int& pos, int& size, int start, int extent)
{
    if (size <= kMinSide) {
        const int grow = (kMinSide - size) / 2;
        pos -= grow;
        size += 2 * grow;
    }
    if (size > extent)
        size = std::max(extent, 1);
    if (pos < start)
        pos = start;
    else if (pos + size >= start + extent)
        pos = start + extent - size;
}

// The frame the window manager puts around a top-level window: the window's
// own once shown, else that of another shown window of the process, else a
// generous guess so that a title bar is never placed off the screen.
QMargins frameMargins(const QWidget* window)
{
    const auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (window->isVisible() && margins(window).top() > 0)
        return margins(window);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {}; // no window manager, no frame
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && margins(other).top() > 0)
            return margins(other);
    return QMargins(8, 32, 8, 8);
}

QRect workArea(const QPoint& near)
{
    const QScreen* screen = QGuiApplication::screenAt(near);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void KeepRectOnScreen(QRect& rect, const QRect& screen)
{
    int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    keepOnAxis(x, w, screen.x(), screen.width());
    keepOnAxis(y, h, screen.y(), screen.height());
    rect = QRect(x, y, w, h);
}

void KeepFrameOnScreen(QRect& rect, const QMargins& frame, const QRect& screen)
{
    QRect outer = rect.marginsAdded(frame);
    KeepRectOnScreen(outer, screen);
    rect = outer.marginsRemoved(frame);
}

void PlaceTopLevel(QWidget* window, const std::optional<QRect>& stored, const QSize& size)
{
    const QMargins frame = frameMargins(window);
    if (stored) {
        QRect rect = *stored;
        const QRect area = workArea(rect.center());
        if (area.isValid())
            KeepFrameOnScreen(rect, frame, area);
        window->setGeometry(rect);
        return;
    }
    if (window->isVisible()) {
        ResizeOnScreen(window, size);
        return;
    }
    // Cascaded from the last one placed, so that new windows never cover
    // each other exactly; back to the corner when the next would not fit.
    static int s_step = 0;
    const QRect area = workArea(QCursor::pos());
    if (!area.isValid()) {
        window->resize(size);
        return;
    }
    const int offset = std::max(frame.top(), 16);
    const QPoint origin = area.topLeft() + QPoint(frame.left() + offset, frame.top() + offset);
    QRect rect(origin + QPoint(offset, offset) * s_step, size);
    if (!area.contains(rect.marginsAdded(frame))) {
        s_step = 0;
        rect.moveTopLeft(origin);
    }
    ++s_step;
    KeepFrameOnScreen(rect, frame, area);
    window->setGeometry(rect);
}

void WidenOnScreen(QWidget* window, int width)
{
    if (!window || window->isMaximized() || window->isFullScreen() || width <= window->width())
        return;
    QRect rect = window->geometry();
    const QMargins frame = frameMargins(window);
    const QRect area = workArea(rect.center());
    rect.setWidth(width);
    if (area.isValid()) {
        rect.setWidth(std::min(width, area.width() - frame.left() - frame.right()));
        KeepFrameOnScreen(rect, frame, area);
    }
    window->setGeometry(rect);
}

void ResizeOnScreen(QWidget* window, const QSize& size)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    QRect rect(window->geometry().topLeft(), size);
    const QMargins frame = frameMargins(window);
    const QRect area = workArea(rect.center());
    if (area.isValid()) {
        rect.setWidth(std::min(size.width(), area.width() - frame.left() - frame.right()));
        rect.setHeight(std::min(size.height(), area.height() - frame.top() - frame.bottom()));
        KeepFrameOnScreen(rect, frame, area);
    }
    window->setGeometry(rect);
}

void KeepRectOnScreen(QRect& rect)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // nothing to keep it on
    KeepRectOnScreen(rect, screen->virtualGeometry());
}

} // namespace halv
