#pragma once

// "General" of the ticker's settings: direction, font size, the line format
// and whether prices are forced to decimals.

#include "common/propertypage.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace halv::ticker {

class CGeneralPage : public PropertyPage {
    Q_OBJECT
public:
    // The line formats in the page's order.
    enum LineFormat { FourLines, ThreeLines, TwoLines, SpecialTwoLines };

    explicit CGeneralPage(QWidget* parent = nullptr);

    int m_decimal = 1;
    int m_largeFonts = 0;
    int m_lines = 4;
    int m_appState = 1;
    int m_direction = 2;

    void OnInitPage() override;
    bool OnApply() override;

    // The layout a font size and line format give, and its number of lines.
    static int AppStateFor(bool largeFonts, LineFormat format) { return (largeFonts ? 5 : 1) + format; }
    static int LinesFor(LineFormat format);

private:
    QRadioButton* Radio(int id) const;

    std::array<QRadioButton*, 8> m_radios{}; // 211 to 218
    std::array<QButtonGroup*, 3> m_groups{}; // direction, fonts, line format
    QCheckBox* m_forceDecimal = nullptr;     // 240
};

} // namespace halv::ticker
