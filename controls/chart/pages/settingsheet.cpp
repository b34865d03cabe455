/*
 * Assembles the five settings pages into one sheet and copies a whole set of values into them and
 * back out.
 */
#include "controls/chart/pages/settingsheet.h"

namespace halv::chart {

CSettingSheet::CSettingSheet(const QString& caption, QWidget* parent, int selectPage)
    : CBkPropertySheet(caption, parent, selectPage)
{
    setObjectName(QStringLiteral("chartSettings"));
    // The order of these calls is the order of the pages, which selectPage counts on.
    AddPage(&m_generalPage);
    AddPage(&m_dataPage);
    AddPage(&m_upperPage);
    AddPage(&m_lowerPage);
    AddPage(&m_colorPage);
    ShowApplyButton(false);
    // Only OK and Cancel end the sheet: no close box, no resizing frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CSettingSheet::SetValues(const SettingSheetValues& values)
{
    m_generalPage.values() = values.general;
    m_dataPage.values() = values.data;
    m_upperPage.values() = values.upper;
    m_lowerPage.values() = values.lower;
    m_colorPage.values() = values.colors;
}

SettingSheetValues CSettingSheet::Values()
{
    // Filled by position, so the order must match the members of SettingSheetValues.
    return {m_generalPage.values(), m_dataPage.values(), m_upperPage.values(), m_lowerPage.values(),
            m_colorPage.values()};
}

} // namespace halv::chart
