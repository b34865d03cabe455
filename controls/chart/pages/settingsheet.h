#pragma once

// The chart's "Settings" sheet: General, Data, Upper Studies, Lower Studies
// and Colors, in that order; OK and Cancel only (no Apply, no close box).

#include "common/bkpropertysheet.h"
#include "controls/chart/pages/colorpage.h"
#include "controls/chart/pages/datasettingpage.h"
#include "controls/chart/pages/lowerstudiessettingpage.h"
#include "controls/chart/pages/settingpage.h"
#include "controls/chart/pages/settingsheetvalues.h"
#include "controls/chart/pages/upperstudiessettingpage.h"

namespace halv::chart {

class CSettingSheet : public CBkPropertySheet {
    Q_OBJECT
public:
    explicit CSettingSheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);

    // Every page's fields at once: filled before DoModal, read after OK.
    void SetValues(const SettingSheetValues& values);
    SettingSheetValues Values();

    CSettingPage m_generalPage;
    CDataSettingPage m_dataPage;
    CUpperStudiesSettingPage m_upperPage;
    CLowerStudiesSettingPage m_lowerPage;
    CColorPage m_colorPage;
};

} // namespace halv::chart
