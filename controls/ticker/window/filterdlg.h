#pragma once

// The ticker's "Set Filter Conditions and Scope": the shared filter dialog
// with one more button, "Clear ALL filter conditions".

#include "controls/listdialogs/filtersearchdlg.h"

namespace halv::ticker {

class CFilterDlg : public CFilterSearchDlg {
    Q_OBJECT
public:
    explicit CFilterDlg(QWidget* owner = nullptr);

    // Clear Columns, Clear Operators and Clear Values, in this order.
    void OnClearAll();
};

} // namespace halv::ticker
