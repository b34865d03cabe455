/*
 * Gives the list its cell cache and leaves cell access to that model.
 */
#include "controls/depth/window/quicklistctrl.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace halv::depth {

CQuickListCtrl::CQuickListCtrl(QWidget* parent) : CNBEListCtrl(parent), m_model(new CQuickListModel(this))
{
    setModel(m_model);
}

} // namespace halv::depth
