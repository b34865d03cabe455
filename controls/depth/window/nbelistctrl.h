#pragma once

// A report-style list of the depth window: full-row selection, no row
// numbers, columns the user can drag and resize, compact rows.

#include <QTableView>

namespace halv::depth {

class CNBEListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CNBEListCtrl(QWidget* parent = nullptr);
    void SetGridLines(bool on) { setShowGrid(on); }
    // Sets each shown column to fit its contents and its header.
    void AutoSizeColumns();
};

} // namespace halv::depth
