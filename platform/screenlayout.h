#pragma once

// Which screen a point, a rectangle or a window belongs to, always falling
// back to the nearest screen, as the desktop's own monitor look-ups do.

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace halv {

class ScreenLayout {
public:
    // Index into screens of the one holding pt, else the nearest; -1 when
    // there is none.
    static int nearest(const QList<QRect>& screens, const QPoint& pt);
    // The screen sharing the largest area with rect, else the nearest.
    static int nearest(const QList<QRect>& screens, const QRect& rect);

    // The same over the application's screens; nullptr without screens.
    static QScreen* screenAt(const QPoint& pt);
    static QScreen* screenFor(const QRect& rect);
    static QScreen* screenOf(const QWidget* window);

    static QList<QRect> screenRects();
};

} // namespace halv
