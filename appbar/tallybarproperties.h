#pragma once

// The bar's "Properties" sheet: the Appearance page and the Advanced page,
// opened on the page that was active when it last closed. Apply hands the
// appearance to the bar; OK also takes the Advanced page's folder and writes
// it at once.

#include "appbar/bkpropappearance.h"
#include "platform/windowmessages.h"

#include <QString>
#include <memory>

class CPropAdvanced;
class QWidget;
namespace halv {
class CBkPropertySheet;
}

class TallybarProperties {
public:
    struct Input {
        AppearanceSettings appearance;
        int curPropPage = 0;          // "CurPropPage"
        QString myListsFolder;
        bool useColorPrinting = false; // ReadUseColorPrinting()
        halv::Hwnd notify = halv::kNoWindow; // gets WM_APPLY_APPEARANCE
    };

    TallybarProperties(QWidget* owner, const Input& input);
    ~TallybarProperties();

    // Runs the sheet modally; IDOK or IDCANCEL. The pages are gone when it
    // returns (the Advanced page stores its message-of-the-day switch then).
    int DoModal();

    // While the sheet is shown (null before DoModal builds it and after).
    halv::CBkPropertySheet* Sheet() const { return m_sheet.get(); }
    CBkPropAppearance* Appearance() const { return m_appearance.get(); }
    CPropAdvanced* Advanced() const { return m_advanced.get(); }

    // After DoModal: the page to reopen on, the folder (changed only by OK),
    // and the appearance as last applied.
    int CurPropPage() const { return m_curPropPage; }
    QString MyListsFolder() const { return m_folder; }
    const AppearanceSettings& AppearanceResult() const { return m_appearanceResult; }

private:
    std::unique_ptr<halv::CBkPropertySheet> m_sheet;
    std::unique_ptr<CBkPropAppearance> m_appearance;
    std::unique_ptr<CPropAdvanced> m_advanced;
    int m_curPropPage = 0;
    QString m_folder;
    AppearanceSettings m_appearanceResult;
};
