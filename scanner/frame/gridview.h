#pragma once

#include <QWidget>
#include <vector>

namespace halv {
class CHalvGridCtrl;
struct GridNotifyRecord;
} // namespace halv

namespace halv::scan {

class CMarketScanDoc;

// The result grid: one row per rank, one column per displayed field, in
// virtual mode: the grid keeps no texts and asks the document for each cell.
class CGridView : public QWidget {
    Q_OBJECT
public:
    explicit CGridView(CMarketScanDoc* doc, QWidget* parent = nullptr);

    // Scan field table columns, in display order.
    const std::vector<int>& DisplayedColumns() const { return m_columns; }
    void AddDisplayedColumn(int column);
    void RemoveDisplayedColumn(int column);
    void RefreshColumns();

    bool GetCellText(GridNotifyRecord& record) const;
    // The print dialog with its scalings, then the rows; says so when there are none.
    void PrintGrid();
    CHalvGridCtrl* Grid() const { return m_grid; }

private:
    void OnRowChanged(const QString& symbol);

    CMarketScanDoc* m_pDoc;
    CHalvGridCtrl* m_grid;
    std::vector<int> m_columns;
};

} // namespace halv::scan
