#include "controls/depth/pages/colorstatic.h"

#include <QMouseEvent>

namespace halv::depth {

CColorStatic::CColorStatic(QWidget* parent, std::uint32_t colorref) : CColorSwatch(parent, colorref)
{
    setCursor(Qt::PointingHandCursor);
}

void CColorStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// The second click of a double click is a click of its own, not the swatch's chooser.
void CColorStatic::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace halv::depth
