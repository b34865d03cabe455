#pragma once

// Pulls a saved window rectangle back onto the virtual desktop (all screens
// together) and gives it at least about 200 x 200 pixels.

#include <QRect>

namespace halv {

// Against the virtual desktop of the running application.
void KeepRectOnScreen(QRect& rect);
// Against the given screen rectangle.
void KeepRectOnScreen(QRect& rect, const QRect& screen);

} // namespace halv
