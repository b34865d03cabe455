#include "keeprectonscreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace halv {

namespace {

constexpr int kMinSide = 200;

// One axis: move [pos, pos + size) into [start, start + extent), then widen a
// small one on both sides. Widening comes after the move, so a small window
// at an edge may end up to 100 pixels beyond it.
void keepOnAxis(int& pos, int& size, int start, int extent)
{
    if (pos < start)
        pos = start;
    else if (pos + size >= start + extent)
        pos = start + extent - size;
    if (size <= kMinSide) {
        const int grow = (kMinSide - size) / 2;
        pos -= grow;
        size += 2 * grow;
    }
}

} // namespace

void KeepRectOnScreen(QRect& rect, const QRect& screen)
{
    int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    keepOnAxis(x, w, screen.x(), screen.width());
    keepOnAxis(y, h, screen.y(), screen.height());
    rect = QRect(x, y, w, h);
}

void KeepRectOnScreen(QRect& rect)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // nothing to keep it on
    KeepRectOnScreen(rect, screen->virtualGeometry());
}

} // namespace halv
