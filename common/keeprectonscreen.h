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

// Places a top-level window. A stored client rectangle is kept on the work
// area of its screen, frame included. Without one, a window already shown
// keeps its place and takes the size; a new one is cascaded from the last.
void PlaceTopLevel(QWidget* window, const std::optional<QRect>& stored, const QSize& size);

// Widens a window that is not maximized to the given client width, capped by
// its work area and kept wholly on it, frame included. Never narrows it.
void WidenOnScreen(QWidget* window, int width);

} // namespace halv
