#pragma once

// A grid cell that draws across the cells to its right in its row: the cell
// of grid column 1 owns the span, the cells it covers are read-only and
// draw their owner, so the text shows from whichever of them is in view.

#include "outside/grid/gridcell.h"

namespace halv {

class CGridCellSpan : public CGridCell {
    HALV_GRID_CELL(CGridCellSpan)
public:
    CGridCellSpan() = default;

    // Makes this cell, column 1 of row, cover the next count cells of the
    // row. False when one of them already spans or is covered: the cells
    // before it stay covered. The column is not used.
    bool SetSpan(CGridCtrl& grid, int row, int column, int count);

    int GetSpan() const { return IsCovered() ? 0 : int(Extra() & kValueMask); }
    bool IsCovered() const { return Extra() & kCoveredBit; }
    // For a covered cell: the column of the cell that covers it (same row).
    int OwnerColumn() const { return IsCovered() ? int(Extra() & kValueMask) : -1; }

    bool Draw(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk) override;
    bool PrintCell(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect) override;
    QSize GetCellExtent(CGridCtrl& grid, int row, int col) override;
    void OnEndEdit() override;

private:
    static constexpr unsigned kCoveredBit = 0x8000;
    static constexpr unsigned kValueMask = 0x7FFF;

    bool DrawCovered(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk);
    // The owner's drawing from rect to the last covered cell in view.
    void DrawAcross(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect);
};

} // namespace halv
