/*
 * Builds the settings sheet from pages it holds as members, added in tab order.
 */
#include "controls/ticker/pages/settingspropsheet.h"

namespace halv::ticker {

CSettingsPropSheet::CSettingsPropSheet(QWidget* parent) : CBkPropertySheet(QStringLiteral("Settings"), parent)
{
    AddPage(&m_general);
    AddPage(&m_colors);
    AddPage(&m_speed);
    ShowApplyButton(false);
}

} // namespace halv::ticker
