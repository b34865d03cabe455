#pragma once

// The view of the watch list: the document laid out in the grid. Row 0 holds
// the column names, column 0 the row numbers; annotation rows span the row.
// A 250 ms timer refreshes the symbols the frame queued; the document's cache
// of texts and states keeps unchanged cells from being written again.

#include "outside/grid/griddefs.h"
#include "platform/windowhandle.h"

#include <QHash>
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
    // Colours the "News" and "Latest Headline" cells again: grey while the
    // document's headlines are stale, their own colours otherwise.
    void ShowHeadlineColumns();
    void RebuildGrid();
    // Row heights and column widths now; each row's cells get their look
    // through FormatRow, when the grid first needs it.
    void FormatAllCells();
    void FormatRow(int row);
    // The grid's first use of a row since the rebuild: the cells a rebuild
    // left to be made (a plain symbol or empty row), then their look.
    void PrepareRow(int row);
    void SetCellText(int row, int column, const QString& text, int state);
    void SetCellState(int row, int column, int state);
    // The next SetCellState of the cell applies its colours again.
    void ForceCellState(int row, int column);
    void ShowAnnotationRow(int row, const QString& text);
    void ClearAnnotationRow(int row);
    // The row's symbol (its watch and alerts when it stood nowhere else),
    // note, formulas or annotation go, then its cells are emptied.
    void ClearRow(int row);
    // Empties the row's cells only.
    void ClearRowCells(int row);
    void ClearCell(int row, int column);
    void ClearGrid();

    // Typing: the end of an in-place edit of (row, column), then the text
    // committed into the focus cell's row as symbol, annotation or formula.
    void EndCellEdit(int row, int column, const QString& typed);
    void CommitCellText(const QString& oldText, const QString& newText);
    void MoveRowOrColumn(int from, int to, bool isColumn);
    void DeleteColumn(int position);
    // Shows the named column at the position (the insert dialog's choice).
    void InsertColumnNamed(int position, const QString& name, bool replace);

    // Copy and paste texts: tab-separated cells, rows ended by "\r\n".
    QString GetRangeText(const CCellRange& range) const;
    QString GetSelectionText() const;
    QString GetRowQuoteText() const;
    // For the export: the names of columns 1 to the last shown one (empty
    // for a hidden one), the shown user columns' names, and rows 1 to the
    // last used one as tab-separated shown texts, each ended by "\n".
    void GetExportData(QStringList& names, QStringList& userNames, QString& text) const;
    void PasteText(const QString& text);
    void AppendRow(bool rebuild);
    void EnsureRows();
    // Adds rows up to the count, the last one hidden as the entry row.
    void GrowRows(int rows);
    int LastUsedRow() const;
    void RefreshAllSymbols();
    // Each shown column to fit what it shows. A new list has no values yet:
    // with roomForValues its columns keep at least the width they were
    // given, so that the first prices fit.
    void AutoSizeColumns(bool roomForValues = false);
    bool IsEditingCell(int row, int column) const;
    // The row-number column, when shown, at least as wide as the largest
    // row number it shows; the list's own width is kept when wider.
    void FitRowNumbers();


    // Timer 1027 of the auto sort.
    void SetAutoSortTimer(unsigned ms);
    void KillAutoSortTimer();

    void SetDirty(bool dirty) { m_dirty = dirty; }
    bool IsDirty() const { return m_dirty; }
    void SetShowShading(bool on) { m_showShading = on; }
    bool ShowShading() const { return m_showShading; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LResult WindowProc(MsgId msg, WParam wParam, LParam lParam);
    void RefreshDirty(); // the queued symbols, a slice at a time
    int WantedRows() const;
    int CachedColumns() const;
    // Where a walk clearing a row's cells can stop.
    int CellColumnEnd(int row);
    bool IsAnnotationRow(int row) const;
    // annotation: whether the row is an annotation row; -1 when the caller
    // does not know (a rebuild knows it for every cell of a row).
    void StoreCellState(int row, int column, int state, int annotation);
    void StoreCellText(int row, int column, const QString& text, int state, int annotation);
    void ApplyColours(int row, int column, int state, bool annotation);
    // A grid column showing "News" or "Latest Headline".
    bool IsHeadlineColumn(int column) const;
    // The text both in the grid cell and in the document's cache.
    void WriteCell(int row, int column, const QString& text);
    void SetFormula(int row, int column, const QString& text);
    void Message(const QString& text);
    int SymbolPosition() const;
    // The grid's cells of every row are taken as another's at the next
    // rebuild: after the columns changed places under them.
    void ForgetRowTexts();

    CQuoteboardDoc& m_document;
    CQuoteboardGrid* m_grid;
    WindowHandle m_window;
    // Per shown column and colour kind: the grid's colour indices of cells
    // without their own settings (-1 until first used).
    std::vector<std::array<std::pair<int, int>, 5>> m_colourCache;
    // What FormatAllCells saw, for the rows given their look later.
    struct CellLook {
        int font = -1;
        unsigned format = 0;
    };
    struct FormatColumn {
        int id;
        QString name;
        bool arrows;
        CellLook shared[2]; // first found for other rows and symbol rows
        bool quote = false; // the feed's in symbol rows: read-only there
    };
    static constexpr unsigned char kFormatPending = 1;
    static constexpr unsigned char kFormatAnnotation = 2; // the header row too
    static constexpr unsigned char kFormatSymbolRow = 4;
    static constexpr unsigned char kCellsPending = 8; // made by MakeRowCells
    static constexpr unsigned char kCellsMoved = 16;  // holding another row's texts
    // A row the rebuild wrote only into the document's caches: its cells as
    // the rebuild would have written them (row number, symbol, colours,
    // read-only quote cells). No cell of it was used since, so nothing
    // written later is lost.
    void MakeRowCells(int row);
    std::vector<FormatColumn> m_formatColumns;
    std::vector<QString> m_pendingSymbols; // by row, of rows with cells pending
    int m_pendingSymbolColumn = -1;
    QHash<QString, int> m_formatFonts;
    std::vector<unsigned char> m_rowFormat; // by row; 0 once formatted
    std::vector<QString> m_rowSymbols;      // by row: whose texts the grid's cells hold
    bool m_formatEllipsis = true;
    bool m_formatDefaultAlignment = true;
    bool m_dirty = false;
    bool m_slicePosted = false; // the next slice of a long refresh is queued
    bool m_showShading = true;
};

} // namespace halv
