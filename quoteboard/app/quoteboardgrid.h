#pragma once

// The watch list's grid: the grid control with the typing state the view
// needs, so that a refresh never overwrites a cell the user is typing in,
// and the list's own keys: whole rows and columns move with the arrows,
// formulas open as their text, Return moves down, and a column resized by
// the mouse has its width stored.

#include "outside/grid/gridctrl.h"

#include <vector>

namespace halv {

class CQuoteboardView;

class CQuoteboardGrid : public CGridCtrl {
    Q_OBJECT
public:
    explicit CQuoteboardGrid(CQuoteboardView* view, QWidget* parent = nullptr);

    bool IsTyping() const { return m_typing; }
    void SetTyping(bool typing) { m_typing = typing; }
    CCellID RememberedCell() const { return m_remembered; }
    // Sets the focus cell and remembers it.
    void SetRememberedFocus(int row, int col);
    // The grid's own end of an edit: the text goes into the cell.
    void StoreEditedText(int row, int col, const QString& text) { CGridCtrl::OnEndEditCell(row, col, text); }

    bool IsWholeRowsSelected() const;
    bool IsWholeColumnsSelected() const;
    void SelectWholeRow(int row);
    void SelectWholeColumn(int col);

protected:
    void OnEndEditCell(int row, int col, const QString& text) override;
    void PrepareRow(int row) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ArrowOnWholeRows(int key);
    bool ArrowOnWholeColumns(int key);
    void ShrinkToRemembered();
    // Return with MovementOnReturnKey: one row down in the same column.
    void MoveDownOnReturn();

    CQuoteboardView* m_view;
    bool m_typing = false;
    CCellID m_remembered;
    std::vector<int> m_widthsAtPress;
    // Dragging a row by its number or a column by its name.
    bool m_rowDrag = false;
    bool m_columnDrag = false;
    bool m_dragging = false;
    CCellID m_dragSource;
    int m_dragTarget = -1;
};

} // namespace halv
