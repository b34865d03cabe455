#include "controls/snapquote/spreadsheet.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace halv::snapquote {

void CSpreadSheet::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit rightButtonUp(event->globalPosition().toPoint());
    CGridCtrl::mouseReleaseEvent(event);
}

void CSpreadSheet::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu comes with the button release.
    event->accept();
}

} // namespace halv::snapquote
