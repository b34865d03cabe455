/*
 * Assembles the settings sheet in its constructor: two pages are members and live as long as the
 * sheet, while the greeks page is borrowed through a pointer.
 */
#include "controls/optionchains/window/settingspropsheet.h"

#include "controls/optionchains/engine/chaincommandconstants.h"

namespace halv::optionchains {

CSettingsPropSheet::CSettingsPropSheet(QWidget* parent, PropertyPage* greeksPage)
    : CBkPropertySheet(QString::fromLatin1(kSettingsCaption), parent, 0),
      m_columnsPage(QString::fromLatin1(kColumnOrderCaption))
{
    ShowApplyButton(false);
    AddPage(&m_generalPage);
    if (greeksPage)
        AddPage(greeksPage);
    AddPage(&m_columnsPage);
}

} // namespace halv::optionchains
