#pragma once

// The shell where the desktop offers no docks or reservations (Wayland, or
// an X11 window manager without struts): the bar is a frameless window
// that places itself at the edge; nothing of the work area is reserved, so
// other windows may lie under it.

#include "platform/appbarshell.h"

namespace halv {

class EdgeAppBarShell : public AppBarShell {
    Q_OBJECT
public:
    EdgeAppBarShell() = default;

    QString backendName() const override { return QStringLiteral("edge"); }

protected:
    QRect desktopWorkArea(QScreen* screen) const override;
    bool reservesSpace() const override { return false; }
};

} // namespace halv
