#pragma once

// Pulls a saved window rectangle back onto the virtual desktop (all screens
// together) and gives it at least about 200 x 200 pixels; one larger than the
// screen is cut to it, so that it always ends wholly on the screen.

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace halv {

// Against the virtual desktop of the running application.
void KeepRectOnScreen(QRect& rect);
// Against the given screen rectangle.
void KeepRectOnScreen(QRect& rect, const QRect& screen);
// The same for a window's client rectangle, so that the frame around it (the
// margins) stays on the screen too.
void KeepFrameOnScreen(QRect& rect, const QMargins& frame, const QRect& screen);

// The frame the window manager puts around a top-level window: its own once
// shown, else that of another shown window of the process, else a generous
// guess, so that a title bar is never placed off the screen.
QMargins ExpectedFrameMargins(const QWidget* window);

// Places a top-level window. A stored client rectangle is kept on the work
// area of its screen, frame included. Without one, a window already shown
// takes the size where it is, moved only as far as its frame must be to stay
// on the work area; a new one is cascaded from the last. A new place is
// never that of an open window (of this program, or on X11 of any) nor less
// than a cascade step from it, where it would cover its title bar: a stored
// one moves a cascade step beside it, the cascade steps past it.
// The window's title bar is kept in the work area from then on
// (common/workareaguard.h).
void PlaceTopLevel(QWidget* window, const std::optional<QRect>& stored, const QSize& size);

// Widens a window that is not maximized to the given client width, capped by
// its work area and kept wholly on it, frame included. Never narrows it.
void WidenOnScreen(QWidget* window, int width);

// Gives a window that is not maximized the client size, capped by its work
// area and kept wholly on it, frame included: a window that grows near the
// bottom moves up rather than past the screen's edge.
void ResizeOnScreen(QWidget* window, const QSize& size);

} // namespace halv
