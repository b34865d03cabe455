#pragma once

// The "Colors" page of the depth settings sheet: the 25 colour pairs in a
// list drawn in their own colours, two swatches for the chosen pair, the
// close-colour rule, and the defaults. Works on copies until OK.

#include "common/propertypage.h"
#include "controls/depth/engine/l2settings.h"

#include <array>

class QGroupBox;
class QListWidget;
class QRadioButton;

namespace halv::depth {

class CColorStatic;

class CL2ColorPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CL2ColorPage(CL2Settings& settings, QWidget* parent = nullptr);

    void OnInitPage() override;
    void OnOK() override;

    void OnSelectItem();
    void OnBackgroundColor();
    void OnForegroundColor();
    void OnRestoreDefaults();

    QListWidget* List() const { return m_list; }
    const std::array<ColorRef, kColorCount>& BackgroundCopy() const { return m_background; }
    const std::array<ColorRef, kColorCount>& ForegroundCopy() const { return m_foreground; }

private:
    void PickColor(CColorStatic* swatch, std::array<ColorRef, kColorCount>& copies);
    void PaintItems();

    CL2Settings& m_settings;
    std::array<ColorRef, kColorCount> m_background;
    std::array<ColorRef, kColorCount> m_foreground;
    int m_radio;
    QListWidget* m_list = nullptr;
    QGroupBox* m_selection = nullptr;
    CColorStatic* m_foregroundSwatch = nullptr;
    CColorStatic* m_backgroundSwatch = nullptr;
    QRadioButton* m_closeAll = nullptr;
    QRadioButton* m_closeMakers = nullptr;
};

} // namespace halv::depth
