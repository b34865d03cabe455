// Painting the visible cells, the locked edges and rows drawn as one cell.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

#include <QPainter>
#include <QScrollBar>

namespace halv {

using namespace gridparts;

namespace {

constexpr int kDividerWidth = 2; // between locked and scrolled columns

} // namespace

// --- painting ---------------------------------------------------------------

void CGridCtrl::DrawFixedEdges(QPainter& painter, const QRect& rect)
{
    const QPen old = painter.pen();
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.setPen(old);
}

void CGridCtrl::DrawSpannedRow(QPainter& painter, int row, const std::vector<int>& colList, int top, int height,
                               bool hLines, bool vLines)
{
    if (m_edit && m_editCell.row == row)
        return; // the edit covers the row
    // From the spanning cell, or the first column after it in view when it
    // is scrolled out, to the last column in view; the region's clip keeps
    // each part to its own side of the locked columns.
    int left = -1;
    for (int col : colList)
        if (col >= kSpanColumn) {
            left = ColLeft(col);
            break;
        }
    CGridCell* cell = GetCell(row, kSpanColumn);
    if (left < 0 || !cell)
        return;
    const int right = ColLeft(colList.back()) + m_colWidths[size_t(colList.back())];
    const QRect rect = QRect(left, top, right - left, height).adjusted(0, 0, vLines ? -1 : 0, hLines ? -1 : 0);
    cell->Draw(painter, *this, row, kSpanColumn, rect, true);
}

void CGridCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    DrawGrid(painter);
}

void CGridCtrl::DrawGrid(QPainter& painter)
{
    UpdatePositions();
    const QSize view = viewport()->size();
    painter.fillRect(QRect(QPoint(0, 0), view), m_gridBk);
    if (!m_storage)
        SendCacheHint();
    const int rows = GetRowCount();
    const int cols = GetColumnCount();
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();

    // Rows and columns in view: the fixed ones, then the scrolled ones.
    auto shown = [](const std::vector<int>& pos, const std::vector<int>& sizes, int fixed, int count, int scroll,
                    int fixedExtent, int viewExtent) {
        std::vector<int> out;
        for (int i = 0; i < fixed; ++i)
            if (sizes[size_t(i)] > 0 && pos[size_t(i)] < viewExtent)
                out.push_back(i);
        int first = indexAt(pos, fixed, count, fixedExtent + scroll);
        if (first >= 0)
            for (int i = first; i < count && pos[size_t(i)] - scroll < viewExtent; ++i)
                if (sizes[size_t(i)] > 0)
                    out.push_back(i);
        return out;
    };
    const int scrollY = ScrollY();
    const int scrollX = horizontalScrollBar()->value();
    const std::vector<int> rowList = shown(m_rowPos, m_rowHeights, m_fixedRows, rows, scrollY, fixedH, view.height());
    const std::vector<int> colList = shown(m_colPos, m_colWidths, m_fixedCols, cols, scrollX, fixedW, view.width());
    if (rowList.empty() || colList.empty())
        return;
    for (int row : rowList)
        EnsureRow(row);
    const int right = qMin(view.width(), ColLeft(colList.back()) + m_colWidths[size_t(colList.back())]);
    const int bottom = qMin(view.height(), RowTop(rowList.back()) + m_rowHeights[size_t(rowList.back())]);
    const bool hLines = m_gridLines & GVL_HORZ;
    const bool vLines = m_gridLines & GVL_VERT;

    // Four regions, each clipped so scrolled cells pass under fixed ones.
    for (int region = 0; region < 4; ++region) {
        const bool fixedRowPart = region & 1;
        const bool fixedColPart = region & 2;
        const QRect clip(fixedColPart ? 0 : fixedW, fixedRowPart ? 0 : fixedH,
                         fixedColPart ? fixedW : right - fixedW, fixedRowPart ? fixedH : bottom - fixedH);
        if (clip.width() <= 0 || clip.height() <= 0)
            continue;
        painter.setClipRect(clip);
        // Lines first: a cell drawn across its neighbours covers them.
        // Headers draw their own edges.
        const bool fixedPart = fixedRowPart || fixedColPart;
        if (hLines && !fixedPart)
            for (int row : rowList)
                if (row >= m_fixedRows)
                    painter.fillRect(QRect(clip.left(), RowTop(row) + m_rowHeights[size_t(row)] - 1, clip.width(), 1),
                                     m_lineColour);
        if (vLines && !fixedPart)
            for (int col : colList)
                if (col >= m_fixedCols)
                    painter.fillRect(QRect(ColLeft(col) + m_colWidths[size_t(col)] - 1, clip.top(), 1, clip.height()),
                                     m_lineColour);
        for (int row : rowList) {
            if ((row < m_fixedRows) != fixedRowPart)
                continue;
            const int top = RowTop(row);
            const int height = m_rowHeights[size_t(row)];
            const bool spanned = IsRowSpanned(row);
            bool spanDrawn = false;
            for (int col : colList) {
                if ((col < m_fixedCols) != fixedColPart)
                    continue;
                if (spanned && col >= kSpanColumn) {
                    if (!std::exchange(spanDrawn, true))
                        DrawSpannedRow(painter, row, colList, top, height, hLines, vLines);
                    continue;
                }
                CGridCell* cell = GetCell(row, col);
                if (!cell)
                    continue;
                QRect rect(ColLeft(col), top, m_colWidths[size_t(col)], height);
                if (!fixedPart)
                    rect.adjust(0, 0, vLines ? -1 : 0, hLines ? -1 : 0);
                cell->Draw(painter, *this, row, col, rect, true);
            }
        }
    }
    painter.setClipping(false);
    // The edge between locked and scrolled columns, so that a locked value
    // never reads as one with the scrolled value beside it.
    if (m_fixedCols > 0 && fixedW > 0 && fixedW < right && colList.back() >= m_fixedCols)
        painter.fillRect(QRect(fixedW - 1, 0, kDividerWidth, bottom), palette().color(QPalette::Shadow));
    // The focus cell's frame.
    if (m_focus.IsValid() && hasFocus() && !m_edit) {
        const QRect r = GetCellRect(m_focus.row, m_focus.col);
        if (!r.isEmpty() && !IsCellFixed(m_focus.row, m_focus.col)) {
            painter.setClipRect(QRect(fixedW, fixedH, right - fixedW, bottom - fixedH));
            painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
}

} // namespace halv
