#pragma once

// Latticor's grid: the grid control with a virtual mode. In virtual mode the
// grid stores no cells; for every cell it draws, prints, measures or reads
// it asks its owner, through a callback with the owner's value when one is
// set, else through the display-information notification.

#include "outside/grid/gridctrl.h"

#include <QFont>
#include <functional>

namespace halv {

class CHalvGridCtrl : public CGridCtrl {
    Q_OBJECT
public:
    // Fills record.item for record.row and record.col; the value is the one
    // given with the callback.
    using CellCallback = std::function<bool(GridNotifyRecord& record, qintptr value)>;

    explicit CHalvGridCtrl(QWidget* parent = nullptr);

    void SetVirtualMode(bool on);
    bool GetVirtualMode() const { return m_virtual; }
    void SetCallbackFunc(CellCallback callback, qintptr value = 0);

    CGridCell* GetCell(int row, int col) override;
    QString GetItemText(int row, int col) override;
    void InvalidateRow(int row) { RedrawRow(row); }

private:
    // Asks the owner for a cell; the record starts with the region's look.
    GridNotifyRecord Request(int row, int col);

    bool m_virtual = false;
    CellCallback m_callback;
    qintptr m_callbackValue = 0;
    CGridCell m_scratch; // the cell last asked for
    QFont m_lastFont;
    int m_lastFontIndex = -1;
};

} // namespace halv
