#pragma once

// "Settings" of the chain window, without Apply: the general page, the
// greeks page and the column order page, in this order. The sheet lives on
// the stack of the settings command; every opening starts from the window.

#include "controls/optionchains/window/generalpage.h"

#include "common/bkpropertysheet.h"
#include "controls/listdialogs/columnsdlg.h"

namespace halv::optionchains {

class CSettingsPropSheet : public CBkPropertySheet {
    Q_OBJECT
public:
    // greeksPage: the greeks page of the command, kept by the caller and
    // placed between the other two; none leaves the sheet with two pages.
    explicit CSettingsPropSheet(QWidget* parent = nullptr, PropertyPage* greeksPage = nullptr);

    CGeneralPage m_generalPage;
    CColumnsDlg m_columnsPage;
};

} // namespace halv::optionchains
