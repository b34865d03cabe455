/*
 * Builds the settings sheet without an Apply button and creates its three column pages at once,
 * but puts them into the sheet only when AddColumnPages is called, so that other pages can go
 * first.
 */
#include "controls/timesales/window/settingspropsheet.h"

namespace halv::timesales {

namespace {

const char* const kColumnPageCaptions[3] = {"Tick Column Order", "Minute Column Order", "Daily/Weekly Column Order"};

} // namespace

CSettingsPropSheet::CSettingsPropSheet(QWidget* parent) : CBkPropertySheet(QStringLiteral("Settings"), parent)
{
    ShowApplyButton(false);
    for (size_t v = 0; v < m_columnPages.size(); ++v)
        m_columnPages[v] = std::make_unique<CColumnsDlg>(QString::fromLatin1(kColumnPageCaptions[v]));
}

void CSettingsPropSheet::AddColumnPages()
{
    for (auto& page : m_columnPages)
        AddPage(page.get());
}

} // namespace halv::timesales
