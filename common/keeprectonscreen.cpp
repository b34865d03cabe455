#include "keeprectonscreen.h"

#include "common/workareaguard.h"
#include "platform/desktopclients.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace halv {

namespace {

constexpr int kMinSide = 200;
// The place a window was given by PlaceTopLevel.
constexpr char kPlacedAt[] = "halvPlacedAt";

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

// Where the other open windows sit (client top left): this process's, and,
// where the window manager lists them, every program's.
QList<QPoint> takenPlaces(const QWidget* window)
{
    QList<QPoint> taken;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if (other != window && other->isVisible() && !other->isMinimized()
            && (type == Qt::Window || type == Qt::Dialog)) {
            taken.append(other->geometry().topLeft());
            // The window manager may have moved it a little from where it
            // was put: where it was put counts too.
            const QVariant placed = other->property(kPlacedAt);
            if (placed.isValid())
                taken.append(placed.toPoint());
        }
    }
    const quintptr own = window->testAttribute(Qt::WA_WState_Created) ? quintptr(window->internalWinId()) : 0;
    for (const DesktopClient& client : DesktopClients())
        if (!own || client.window != own)
            taken.append(client.rect.topLeft());
    return taken;
}

// A place is taken when an open window sits less than a cascade step from
// it on both axes: one put there would cover that window's title bar. The
// window manager and the frames of other programs move windows a few pixels
// from where they were put, so an exact match is not enough.
bool isTaken(const QList<QPoint>& taken, const QPoint& place, int step)
{
    return std::any_of(taken.begin(), taken.end(), [&](const QPoint& p) {
        return std::abs(p.x() - place.x()) < step && std::abs(p.y() - place.y()) < step;
    });
}

bool fits(const QRect& rect, const QMargins& frame, const QRect& area)
{
    return area.contains(rect.marginsAdded(frame));
}

} // namespace

QMargins ExpectedFrameMargins(const QWidget* window)
{
    return frameMargins(window);
}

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
    // Its title bar stays out from under a bar docked later.
    WorkAreaGuard::Install(window);
    const QMargins frame = frameMargins(window);
    if (window->isVisible() && !stored) {
        ResizeOnScreen(window, size);
        return;
    }
    const int offset = std::max(frame.top(), 16);
    const QList<QPoint> taken = takenPlaces(window);
    if (stored) {
        QRect rect = *stored;
        const QRect area = workArea(rect.center());
        if (area.isValid()) {
            KeepFrameOnScreen(rect, frame, area);
            // Its own place, unless an open window sits there or near it
            // (two of a kind share one): then the nearest free step beside it.
            for (int k = 1; isTaken(taken, rect.topLeft(), offset) && k < 32; ++k) {
                bool moved = false;
                for (const int sign : {1, -1}) {
                    const QRect next = rect.translated(QPoint(offset, offset) * (sign * k));
                    if (fits(next, frame, area) && !isTaken(taken, next.topLeft(), offset)) {
                        rect = next;
                        moved = true;
                        break;
                    }
                }
                if (moved)
                    break;
            }
        }
        window->setGeometry(rect);
        window->setProperty(kPlacedAt, rect.topLeft());
        return;
    }
    // Cascaded from the last one placed; back to the corner when the next
    // would not fit, and past every place an open window already has, so
    // that a new window never covers another exactly. Each return to the
    // corner starts the run a little further right.
    static int s_step = 0;
    static int s_shift = 0;
    const QRect area = workArea(QCursor::pos());
    if (!area.isValid()) {
        window->resize(size);
        return;
    }
    const QPoint origin = area.topLeft() + QPoint(frame.left() + offset, frame.top() + offset);
    QRect rect(origin, size);
    // A screen full of windows leaves no free place: then the first one no
    // open window has exactly.
    std::optional<QRect> crowded;
    bool found = false;
    for (int tries = 0; tries < 256 && !found; ++tries) {
        QRect next(origin + QPoint(s_shift, 0) + QPoint(offset, offset) * s_step, size);
        if (!fits(next, frame, area)) {
            if (s_step == 0 && s_shift == 0)
                break; // too big to cascade at all
            s_step = 0;
            s_shift = (s_shift + offset / 3) % (offset * 4);
            continue;
        }
        ++s_step;
        rect = next;
        found = !isTaken(taken, next.topLeft(), offset);
        if (!found && !crowded && !taken.contains(next.topLeft()))
            crowded = next;
    }
    if (!found && crowded)
        rect = *crowded;
    KeepFrameOnScreen(rect, frame, area);
    window->setGeometry(rect);
    window->setProperty(kPlacedAt, rect.topLeft());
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
