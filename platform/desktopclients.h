#pragma once

// Where the desktop's top-level windows are, those of other programs
// included, so that a new window can be kept off the place of an open one.

#include <QList>
#include <QRect>

namespace halv {

struct DesktopClient {
    quintptr window = 0; // the native window, as QWidget::winId() gives it
    QRect rect;          // the client rectangle in root pixels, frame excluded
};

// The windows the window manager lists on X11; empty on any other platform
// or without a window manager.
QList<DesktopClient> DesktopClients();

} // namespace halv
