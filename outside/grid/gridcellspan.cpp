/*
 * Lets the text of one cell run over its neighbours in the row by turning them into covered cells
 * that point back to it. The subclass's 16 bits hold either the owner's count of covered cells or,
 * with the top bit set, the owner's column. On screen an owner paints its whole span, and a
 * covered cell has the owner paint the same span clipped to its own rectangle. On the page only
 * the owner draws.
 */
#include "outside/grid/gridcellspan.h"

#include "outside/grid/gridctrl.h"

#include <QPainter>

namespace halv {

bool CGridCellSpan::SetSpan(CGridCtrl& grid, int row, int /*column*/, int count)
{
    // A covered cell cannot own a span, as both uses share the same bits.
    if (IsCovered())
        return false;
    // The clamp keeps the count out of the top bit, which would mark this cell as covered.
    SetExtra(unsigned(qBound(0, count, int(kValueMask))));
    if (count < 1)
        return true;
    // The owner sits in column 1, so a count of 3 covers columns 2, 3 and 4.
    for (int c = 2; c <= count + 1; ++c) {
        CGridCell* cell = grid.GetCell(row, c);
        if (!cell)
            continue;
        if (dynamic_cast<CGridCellSpan*>(cell))
            return false;
        CGridCellSpan* covered = grid.SetCellType<CGridCellSpan>(row, c);
        covered->SetState(covered->GetState() | GVIS_READONLY);
        // The low bits name the owner's column, 1, which OwnerColumn reads back.
        covered->SetExtra(kCoveredBit | 1u);
    }
    return true;
}

void CGridCellSpan::DrawAcross(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect)
{
    QRect r = rect;
    const int left = rect.left();
    // Cells out of view or of zero width give an empty rectangle, so the last visible one sets the
    // right edge. With columns 50 wide from 0 and a span of 2, r ends up as 100 to 149, then loses
    // its grid line and is stretched back to 0.
    for (int k = 1; k <= GetSpan(); ++k) {
        const QRect next = grid.GetCellRect(row, col + k);
        if (!next.isEmpty())
            r = next;
    }
    r.adjust(0, 0, -1, -1);
    r.setLeft(left);
    DrawContents(painter, grid, row, col, r, true, false);
}

bool CGridCellSpan::Draw(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk)
{
    if (IsEditing())
        return false;
    if (IsCovered()) {
        // The owner draws across the row; this cell only shows its own part.
        painter.save();
        painter.setClipRect(grid.GetCellRect(row, col), Qt::IntersectClip);
        const bool drawn = DrawCovered(painter, grid, row, col, rect, eraseBk);
        painter.restore();
        return drawn;
    }
    // Draw gets the cell without its grid line, while DrawAcross expects the full cell and takes
    // that pixel off itself.
    DrawAcross(painter, grid, row, col, rect.adjusted(0, 0, 1, 1));
    return true;
}

bool CGridCellSpan::DrawCovered(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk)
{
    const int ownerCol = OwnerColumn();
    auto* owner = dynamic_cast<CGridCellSpan*>(grid.GetCell(row, ownerCol));
    if (owner && !owner->IsEditing()) {
        const QRect ownerRect = grid.GetCellRect(row, ownerCol);
        if (!ownerRect.isEmpty()) {
            owner->DrawAcross(painter, grid, row, ownerCol, ownerRect);
            return true;
        }
        // The owner is scrolled out: the first covered cell in view
        // gives the left edge.
        for (int c = ownerCol + 1; c <= ownerCol + owner->GetSpan(); ++c) {
            const QRect r = grid.GetCellRect(row, c);
            if (!r.isEmpty()) {
                owner->DrawAcross(painter, grid, row, ownerCol, r);
                return true;
            }
        }
        return false;
    }
    if (owner)
        return false; // the owner's edit covers the row
    // Without a spanning cell in the owner's column this one draws its own text like a plain cell.
    return CGridCell::Draw(painter, grid, row, col, rect, eraseBk);
}

bool CGridCellSpan::PrintCell(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect)
{
    // A covered cell puts nothing on the page, yet reports success.
    if (IsCovered())
        return true;
    for (int c = col + 1; c <= col + GetSpan() - 1; ++c)
        rect.setRight(rect.right() + grid.GetColumnWidth(c));
    DrawContents(painter, grid, row, col, rect, true, true);
    return true;
}

QSize CGridCellSpan::GetCellExtent(CGridCtrl&, int, int)
{
    // Asking for no room keeps a long spanning text from widening its column when columns are
    // fitted.
    return {0, 0};
}

void CGridCellSpan::OnEndEdit()
{
    // Ending an edit drops the owner's span, so it draws in its own column only. A covered cell
    // keeps its bits, which name its owner.
    if (!IsCovered())
        SetExtra(0);
    CGridCell::OnEndEdit();
}

} // namespace halv
