#pragma once

// The view of the watch list: the document laid out in the grid. Row 0 holds
// the column names, column 0 the row numbers; annotation rows span the row.
// A 250 ms timer refreshes the symbols the frame queued; the document's cache
// of texts and states keeps unchanged cells from being written again.

#include "platform/windowhandle.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

namespace halv {

class CQuoteboardDoc;
class CQuoteboardGrid;

class CQuoteboardView : public QWidget {
    Q_OBJECT
public:
    explicit CQuoteboardView(CQuoteboardDoc& document, QWidget* parent = nullptr);
    ~CQuoteboardView() override;

    CQuoteboardGrid& Grid() { return *m_grid; }
    CQuoteboardDoc& Document() { return m_document; }
    Hwnd GetSafeHwnd() const { return m_window.hwnd(); }

    void ResetView();
    void RebuildGrid();
    void FormatAllCells();
    void SetCellText(int row, int column, const QString& text, int state);
    void SetCellState(int row, int column, int state);
    // The next SetCellState of the cell applies its colours again.
    void ForceCellState(int row, int column);
    void ShowAnnotationRow(int row, const QString& text);
    void ClearAnnotationRow(int row);
    void ClearRow(int row);
    void ClearGrid();
    void AppendRow(bool rebuild);
    void EnsureRows();
    int LastUsedRow() const;
    void RefreshAllSymbols();
    void AutoSizeColumns();
    bool IsEditingCell(int row, int column) const;

    // For the export: the names of grid columns 1 to the last shown one (a
    // hidden column leaves an empty name), the shown user columns' names, and
    // rows 1 to the last used one, their cells joined by tab, each ended by LF.
    struct ExportData {
        QStringList names;
        QStringList userColumns;
        QString text;
    };
    ExportData GetExportData();

    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool IsDirty() const { return m_dirty; }
    void SetShowShading(bool on) { m_showShading = on; }
    bool ShowShading() const { return m_showShading; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    int WantedRows() const;
    int CachedColumns() const;
    bool IsAnnotationRow(int row) const;
    void ApplyColours(int row, int column, int state);

    CQuoteboardDoc& m_document;
    CQuoteboardGrid* m_grid;
    WindowHandle m_window;
    // Per shown column and colour kind: the grid's colour indices of cells
    // without their own settings (-1 until first used).
    std::vector<std::array<std::pair<int, int>, 5>> m_colourCache;
    bool m_dirty = false;
    bool m_showShading = true;
};

} // namespace halv
