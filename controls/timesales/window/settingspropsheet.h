#pragma once

// "Settings" of the time-and-sales window: pages added in front (General,
// Colors) and the three column pages, one per view.

#include "controls/listdialogs/columnsdlg.h"

#include "common/bkpropertysheet.h"

#include <array>

namespace halv::timesales {

class CSettingsPropSheet : public CBkPropertySheet {
    Q_OBJECT
public:
    explicit CSettingsPropSheet(QWidget* parent = nullptr);

    // After the pages in front are added.
    void AddColumnPages();
    CColumnsDlg& ColumnPage(int view) { return *m_columnPages[size_t(view)]; }

private:
    std::array<std::unique_ptr<CColumnsDlg>, 3> m_columnPages;
};

} // namespace halv::timesales
