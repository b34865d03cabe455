/*
 * Maps points and rectangles to screens: the nearest overloads work on a plain list of rectangles
 * and return an index, and the QScreen look-ups feed them the application's screens and turn that
 * index back into a pointer. Nothing is cached, so each call works from the current screen
 * arrangement.
 */
#include "platform/screenlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace halv {

namespace {

// Squared distance from pt to the nearest point of rect (0 inside).
qint64 distance2(const QRect& rect, const QPoint& pt)
{
    // QRect's right() is the last pixel inside, so x 1925 against a screen spanning 0 to 1919
    // gives 6.
    const qint64 dx = pt.x() < rect.left() ? rect.left() - pt.x()
                      : pt.x() > rect.right() ? pt.x() - rect.right() : 0;
    const qint64 dy = pt.y() < rect.top() ? rect.top() - pt.y()
                      : pt.y() > rect.bottom() ? pt.y() - rect.bottom() : 0;
    return dx * dx + dy * dy;
}

// Squared distance between two rectangles that do not overlap.
qint64 distance2(const QRect& a, const QRect& b)
{
    // Widening before subtracting keeps far-apart coordinates from overflowing int.
    const qint64 dx = std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

int ScreenLayout::nearest(const QList<QRect>& screens, const QPoint& pt)
{
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 d = distance2(screens[i], pt);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int ScreenLayout::nearest(const QList<QRect>& screens, const QRect& rect)
{
    if (rect.isEmpty())
        return nearest(screens, rect.topLeft());
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect common = screens[i] & rect;
        const qint64 area = qint64(common.width()) * common.height();
        // A 400 by 300 window at x 1800 over two 1920-wide screens side by side shares 36000 and
        // 84000 pixels, so the second wins; equal areas keep the earlier index.
        if (!common.isEmpty() && area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 d = distance2(screens[i], rect);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QList<QRect> ScreenLayout::screenRects()
{
    QList<QRect> rects;
    for (QScreen* screen : QGuiApplication::screens())
        rects.append(screen->geometry());
    return rects;
}

QScreen* ScreenLayout::screenAt(const QPoint& pt)
{
    const int i = nearest(screenRects(), pt);
    // The index holds here because screenRects() lists the screens in this same order.
    return i < 0 ? nullptr : QGuiApplication::screens().at(i);
}

QScreen* ScreenLayout::screenFor(const QRect& rect)
{
    const int i = nearest(screenRects(), rect);
    return i < 0 ? nullptr : QGuiApplication::screens().at(i);
}

QScreen* ScreenLayout::screenOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    // Needs a top-level window: a child widget's geometry() is relative to its parent, not to the
    // desktop.
    return screenFor(window->geometry());
}

} // namespace halv
