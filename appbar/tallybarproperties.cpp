/*
 * Builds the two-page sheet in the constructor, runs it once in DoModal, and copies the pages'
 * values into plain members before the widgets are destroyed. Those members start as the input, so
 * the result accessors hold usable values even if DoModal never runs. A second DoModal finds no
 * sheet and returns IDCANCEL.
 */
#include "appbar/tallybarproperties.h"

#include "appbar/propadvanced.h"
#include "common/bkpropertysheet.h"
#include "platform/dialogs.h"

TallybarProperties::TallybarProperties(QWidget* owner, const Input& input)
    : m_curPropPage(input.curPropPage), m_folder(input.myListsFolder),
      m_appearanceResult(input.appearance)
{
    m_sheet = std::make_unique<halv::CBkPropertySheet>(QStringLiteral("Properties"), owner, input.curPropPage);
    m_sheet->setObjectName(QStringLiteral("Properties"));
    m_appearance = std::make_unique<CBkPropAppearance>();
    m_appearance->SetSettings(input.appearance);
    m_appearance->SetNotifyWindow(input.notify);
    m_advanced = std::make_unique<CPropAdvanced>();
    m_advanced->SetUseColorPrinting(input.useColorPrinting);
    m_advanced->SetFolder(input.myListsFolder);
    m_sheet->AddPage(m_appearance.get());
    m_sheet->AddPage(m_advanced.get());
    m_sheet->resize(420, 380);
}

// The header only forward-declares the sheet and the Advanced page, and unique_ptr needs their
// complete types to delete them.
TallybarProperties::~TallybarProperties() = default;

int TallybarProperties::DoModal()
{
    if (!m_sheet)
        return halv::IDCANCEL;
    const int result = m_sheet->DoModal();
    m_curPropPage = m_sheet->LastActivePage();
    // Taken after Cancel too, because Apply may already have handed the appearance to the bar.
    m_appearanceResult = m_appearance->Settings();
    if (result == halv::IDOK) {
        m_folder = m_advanced->Folder();
        CPropAdvanced::SetMyListsFolder(m_folder);
    }
    // The page windows end with the sheet.
    m_sheet.reset();
    m_appearance.reset();
    m_advanced.reset();
    return result;
}
