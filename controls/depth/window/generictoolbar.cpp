/*
 * Sets up a fixed, icon-only tool bar that docks at the top edge and cannot be floated.
 */
#include "controls/depth/window/generictoolbar.h"

namespace halv::depth {

CGenericToolbar::CGenericToolbar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setIconSize(QSize(16, 15));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFloatable(false);
    setAllowedAreas(Qt::TopToolBarArea);
}

} // namespace halv::depth
