// Column dividers and auto-sizing rows and columns to what their cells show.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

namespace halv {

using namespace gridparts;

// --- sizing -----------------------------------------------------------------

int CGridCtrl::ColumnDividerAt(const QPoint& point) const
{
    // Dividers can be caught in the fixed rows only, so a grid without them offers none.
    if (RowAtY(point.y()) < 0 || RowAtY(point.y()) >= m_fixedRows)
        return -1;
    // The last shown column whose right edge is within reach.
    int found = -1;
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (m_colWidths[size_t(col)] == 0)
            continue;
        const int right = ColLeft(col) + m_colWidths[size_t(col)];
        // A scrolled column whose right edge lies under the fixed columns has no visible divider
        // to catch.
        if (col >= m_fixedCols && right <= GetFixedColumnWidth())
            continue;
        // A later match replaces an earlier one: with a range of 3 and edges at 100 and 102, a
        // point at 101 takes the second column. The break below relies on edges growing with the
        // column.
        if (qAbs(point.x() - right) <= m_captureRange)
            found = col;
        if (right - m_captureRange > point.x())
            break;
    }
    return found;
}

bool CGridCtrl::AutoSizeColumn(int col, int type)
{
    if (col < 0 || col >= GetColumnCount())
        return false;
    // GVS_DEFAULT and GVS_BOTH match neither test and so measure all rows.
    int from = 0;
    int to = GetRowCount() - 1;
    if (type == GVS_HEADER)
        to = m_fixedRows - 1;
    else if (type == GVS_DATA)
        from = m_fixedRows;
    int width = 0;
    for (int row = from; row <= to; ++row) {
        EnsureRow(row);
        // A spanned row is left out from kSpanColumn on, as its text has several columns to spread
        // over.
        if (CGridCell* cell = col < kSpanColumn || !IsRowSpanned(row) ? ReadCell(row, col) : nullptr)
            width = qMax(width, cell->GetCellExtent(*this, row, col).width());
    }
    // With nothing to measure the width stays; a width of 0 would count as hidden.
    if (width <= 0)
        return false;
    return SetColumnWidth(col, width);
}

void CGridCtrl::AutoSizeColumns(int type)
{
    // The former value is restored, so drawing the caller had switched off stays off.
    const bool allow = m_allowDraw;
    m_allowDraw = false;
    for (int col = 0; col < GetColumnCount(); ++col)
        AutoSizeColumn(col, type);
    SetRedraw(allow);
}

bool CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    EnsureRow(row);
    int height = 0;
    for (int col = 0; col < GetColumnCount(); ++col)
        if (CGridCell* cell = ReadCell(row, col))
            height = qMax(height, cell->GetCellExtent(*this, row, col).height());
    if (height <= 0)
        return false;
    return SetRowHeight(row, height);
}

void CGridCtrl::AutoSizeRows()
{
    const bool allow = m_allowDraw;
    m_allowDraw = false;
    for (int row = 0; row < GetRowCount(); ++row)
        AutoSizeRow(row);
    SetRedraw(allow);
}

void CGridCtrl::AutoSize(int type)
{
    // Columns go first, so that heights are measured at the final widths.
    AutoSizeColumns(type);
    AutoSizeRows();
}

} // namespace halv
