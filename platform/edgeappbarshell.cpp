/*
 * Takes the screen's available geometry as work area; screen must be non-null.
 */
#include "platform/edgeappbarshell.h"

#include <QScreen>

namespace halv {

QRect EdgeAppBarShell::desktopWorkArea(QScreen* screen) const
{
    return screen->availableGeometry();
}

} // namespace halv
