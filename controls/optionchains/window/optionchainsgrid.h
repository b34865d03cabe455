#pragma once

// A grid of the chain: pages numbered across the calls and the puts grid, a
// typed sort on up to three header names, Ctrl+C of the selected rows'
// first column, the cell last clicked, and column widths that follow the
// twin grid.

#include "outside/grid/gridctrl.h"

#include <QStringList>

namespace halv::optionchains {

class COptionChainsGrid : public CGridCtrl {
    Q_OBJECT
public:
    explicit COptionChainsGrid(QWidget* parent = nullptr);

    // Sorts the data rows by the named header columns (most significant
    // first, three at most); an order of "A" is ascending, anything else
    // descending. Cells and row heights move with their rows.
    void SortColumn(const QStringList& columns, const QStringList& orders);
    void ShowRow(int row);
    void HideRow(int row);
    // The first row of the selection, -1 without one.
    int GetFirstSelectedRow() const;

    int ClickedRow() const { return m_clickedRow; }
    int ClickedColumn() const { return m_clickedColumn; }

    // The other chain grid, given every width this grid's user changes.
    void SetTwin(COptionChainsGrid* twin) { m_twin = twin; }
    COptionChainsGrid* Twin() const { return m_twin; }
    // Set while the grid handles a context menu or a double click, so the
    // window learns where they came from.
    bool InContextMenu() const { return m_contextMenuMarker != 0; }
    bool InDoubleClick() const { return m_doubleClickMarker != 0; }
    // Copies changed widths to the twin and tells the window (code -18).
    void SyncTwinWidths();

    // The clipboard text of a copy: column 0 of each selected row, each
    // followed by CR LF.
    QString SelectedRowsText();

protected:
    // One print job's page numbering; the subclasses set it and print.
    int PrintPages(int totalPages, int pagesBefore, QPainter& painter, PrintInfo& info);

    void PrintHeader(QPainter& painter, PrintInfo& info, const QRect& rect) override;
    void PrintFooter(QPainter& painter, PrintInfo& info, const QRect& rect) override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int CompareRows(int a, int b) const;
    int CompareToPivot(int row, const QString* const pivot[3]) const;
    void QuickSort(int lo, int hi);
    QString& CellText(int row, int col) const;

    int m_clickedRow = 0;
    int m_clickedColumn = 0;
    int m_totalPages = 0;
    int m_pageCounter = 0;
    bool m_sortAscending[3] = {true, true, true};
    int m_sortKeyColumn[3] = {-1, -1, -1};
    int m_sortKeyType[3] = {};
    int m_sortKeyCount = 0;

    COptionChainsGrid* m_twin = nullptr;
    int m_contextMenuMarker = 0;
    int m_doubleClickMarker = 0;
};

} // namespace halv::optionchains
