#pragma once

// "Settings" of the ticker: General, Colors, and Adjust Speed and
// Smoothness, without an Apply button.

#include "common/bkpropertysheet.h"
#include "controls/ticker/pages/adjustspeedcoursenessdlg.h"
#include "controls/ticker/pages/colorspage.h"
#include "controls/ticker/pages/generalpage.h"

namespace halv::ticker {

class CSettingsPropSheet : public CBkPropertySheet {
    Q_OBJECT
public:
    explicit CSettingsPropSheet(QWidget* parent = nullptr);

    CGeneralPage m_general;
    CColorsPage m_colors;
    CAdjustSpeedCoursenessDlg m_speed;
};

} // namespace halv::ticker
