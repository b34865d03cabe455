#pragma once

// The grid control: a custom-painted scroll area over rows of cell objects.
// Fixed rows and columns stay put while the rest scrolls; a height or width
// of 0 hides a row or column. Cells are edited in place, selected by cell,
// row or column, columns are sized at their dividers, and the grid prints
// every row across pages with the header row repeated. Notifications reach
// the owner as one record through notify().

#include "outside/grid/gridcell.h"
#include "outside/grid/griddefs.h"
#include "platform/livepace.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>


class QPagedPaintDevice;
class QPrinter;

namespace halv {

class CGridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    // One printing job's state, shared by the begin, page and end steps; a
    // caller that prints several grids into one document passes the same
    // device and page counter to each.
    struct PrintInfo {
        QPagedPaintDevice* device = nullptr;
        int fromPage = 1;
        int toPage = 0;      // set by OnBeginPrinting: the grid's page count
        int currentPage = 1;
        int pagesStarted = 0; // pages begun on the device so far
        bool continuePrinting = true;
        QRect pageRect;      // the printable page, in device pixels
    };

    // A font entry of the grid's table.
    struct FontEntry {
        QFont font;       // as the cell was given it
        QFont drawFont;   // what is drawn ("Symbol" has no face here)
        QFontMetrics metrics{QFont()};
        bool symbol = false;
        // Widths of texts drawn lately: measuring is most of a cell's cost,
        // and a grid shows the same texts again and again.
        int TextWidth(const QString& text) const;
        mutable std::shared_ptr<QHash<QString, int>> widths = std::make_shared<QHash<QString, int>>();
    };

    enum class MouseMode { Nothing, Selecting, SizingColumn, SizingRow };

    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // Counts. Out-of-range values do nothing; fixed counts are clamped to
    // the row and column counts.
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    int GetRowCount() const { return int(m_rowHeights.size()); }
    int GetColumnCount() const { return int(m_colWidths.size()); }
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int cols);
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }

    // Sizes in pixels; 0 hides.
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    void SetDefaultRowHeight(int height) { m_defaultRowHeight = qMax(0, height); }
    void SetDefaultColumnWidth(int width) { m_defaultColWidth = qMax(0, width); }
    int GetDefaultRowHeight() const { return m_defaultRowHeight; }
    // Whether the user may drag a row or column down to nothing.
    void SetAllowRowHide(bool allow) { m_allowRowHide = allow; }
    void SetAllowColumnHide(bool allow) { m_allowColHide = allow; }
    bool GetAllowRowHide() const { return m_allowRowHide; }
    bool GetAllowColumnHide() const { return m_allowColHide; }
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;

    // Look.
    void SetGridLines(int lines);
    int GetGridLines() const { return m_gridLines; }
    void SetGridLineColor(const QColor& colour);
    void EnableScrollBars(int bar, bool enable = true);
    // The colour outside the cells.
    void SetGridBkColor(const QColor& colour);
    QColor GetGridBkColor() const { return m_gridBk; }
    void SetTrackFocusCell(bool track) { m_trackFocus = track; }

    // Drawing off and on; redraws.
    void SetRedraw(bool allow, bool resetScrollBars = false);
    bool IsRedrawAllowed() const { return m_allowDraw; }
    void RedrawCell(int row, int col);
    void RedrawRow(int row);
    void RedrawColumn(int col);
    void Invalidate();
    // For live data (kLivePaintMs): the whole grid is painted at once when
    // the last live paint is that old, else once when it is, with what the
    // last write left.
    void InvalidateLive();

    // The cell's rectangle in the viewport, including its grid line; empty
    // when the cell is not visible.
    QRect GetCellRect(int row, int col) const;
    bool IsCellVisible(int row, int col) const { return !GetCellRect(row, col).isEmpty(); }
    // The cell under a viewport point; invalid outside the cells.
    CCellID GetCellFromPt(const QPoint& point) const;
    int GetScrollPos(int bar) const;
    void SetScrollPos(int bar, int pos);
    void EnsureVisible(int row, int col);
    // The first and last non-fixed rows drawn now (-1 when none).
    std::pair<int, int> VisibleRows() const;

    // Cells. GetCell is null out of range; a subclass without stored cells
    // answers with a cell it filled for the moment.
    virtual CGridCell* GetCell(int row, int col);
    // The cell when one was made; null for a cell never written (which
    // looks as a new one), so that asking makes nothing.
    CGridCell* FindCell(int row, int col);
    // The default cell of the data, fixed-row, fixed-column or corner region.
    CGridCell* GetDefaultCell(bool fixedRow, bool fixedCol);
    const CGridCell& DefaultCellFor(int row, int col) const;
    // A region's default look; invalid colours are the grid's own. The data
    // region's font sets the default row height.
    void SetDefaultColours(bool fixedRow, bool fixedCol, const QColor& bk, const QColor& fg);
    void SetDefaultFont(bool fixedRow, bool fixedCol, const QFont& font);
    // Turns a cell into another type, keeping its look; null out of range.
    template <class T>
    T* SetCellType(int row, int col);

    bool SetItemText(int row, int col, const QString& text);
    virtual QString GetItemText(int row, int col);
    // An invalid colour means the grid's own.
    bool SetItemBkColour(int row, int col, const QColor& colour = QColor());
    bool SetItemFgColour(int row, int col, const QColor& colour = QColor());
    QColor GetItemBkColour(int row, int col);
    QColor GetItemFgColour(int row, int col);
    bool SetItemFont(int row, int col, const QFont& font);
    QFont GetItemFont(int row, int col);
    bool SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemFormat(int row, int col);
    bool SetItemMargin(int row, int col, int margin);
    bool SetItemData(int row, int col, qintptr data);
    qintptr GetItemData(int row, int col) const;
    // Read-only, selected, focused, fixed; selected and focused follow the
    // grid's selection.
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col);
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsEditable() const { return m_editable; }
    bool IsCellEditable(int row, int col);
    bool IsCellFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    // Exchanges two rows' cells, item data and heights.
    bool SwapRows(int row1, int row2);
    // A row drawn as one cell: the cell of kSpanColumn across it, to the
    // last column. The cells it covers are not drawn, printed, measured or
    // edited, and none is made for it (comment rows of a long list).
    static constexpr int kSpanColumn = 1;
    void SetRowSpanned(int row, bool spanned);
    bool IsRowSpanned(int row) const
    {
        return row >= 0 && size_t(row) < m_spannedRows.size() && m_spannedRows[size_t(row)];
    }
    // A row whose cells the owner makes when the row is first used: the
    // grid calls PrepareRow once before any cell of it is read or written,
    // drawn, printed, measured or edited (a long list opens without making
    // a cell for every row).
    void SetRowPending(int row, bool pending = true);
    bool IsRowPending(int row) const
    {
        return row >= 0 && size_t(row) < m_pendingRows.size() && m_pendingRows[size_t(row)];
    }
    // The end of the columns that may hold a cell of the row (made, or fixed
    // and so made on a state write): the columns from here on read blank and
    // a walk that writes nothing new over a wide row can stop here. Prepares
    // a pending row first.
    int CellColumnEnd(int row);

    // A font as the suite describes one: face, height in pixels (negative
    // as a character height), weight 400 or 700, and the three flags.
    static QFont MakeFont(const QString& face, int height, int weight = kFontWeightNormal,
                          bool italic = false, bool underline = false, bool strikeOut = false);
    // The text a cell shows: the "Symbol" face's arrows and bullet as such.
    static QString DisplayText(const QString& text, bool symbolFace);

    // Selection.
    CCellID GetFocusCell() const { return m_focus; }
    void SetFocusCell(int row, int col);
    CCellRange GetSelectedCellRange() const { return m_selection; }
    void SetSelectedRange(const CCellRange& range, bool forceRedraw = true);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRedraw = true);
    bool IsCellSelected(int row, int col) const;
    void SetListMode(bool on) { m_listMode = on; }
    bool GetListMode() const { return m_listMode; }
    // A click on a fixed row selects the column; on a fixed column, the row.
    void SetFixedRowSelection(bool on) { m_fixedRowSelection = on; }
    void SetFixedColumnSelection(bool on) { m_fixedColSelection = on; }
    bool GetFixedRowSelection() const { return m_fixedRowSelection; }
    bool GetFixedColumnSelection() const { return m_fixedColSelection; }
    // The header's sort marker; -1 for none.
    void SetSortColumn(int col);
    int GetSortColumn() const { return m_sortColumn; }
    void SetSortAscending(bool ascending);
    bool GetSortAscending() const { return m_sortAscending; }

    // In-place editing.
    bool EditCell(int row, int col, const QString& initialText = QString());
    // Ends an open edit, keeping its text.
    void EndEditing();
    bool IsEditing() const { return m_edit != nullptr; }
    CCellID EditingCell() const { return m_editCell; }
    QLineEdit* InPlaceEdit() const { return m_edit; }

    // Column sizing and auto-size.
    int GetResizeCaptureRange() const { return m_captureRange; }
    MouseMode GetMouseMode() const { return m_mouseMode; }
    bool IsSizing() const { return m_mouseMode == MouseMode::SizingColumn || m_mouseMode == MouseMode::SizingRow; }
    // Whether the viewport point lies on a column divider in a fixed row.
    int ColumnDividerAt(const QPoint& point) const;
    bool AutoSizeColumn(int col, int type = GVS_DEFAULT);
    void AutoSizeColumns(int type = GVS_DEFAULT);
    bool AutoSizeRow(int row);
    void AutoSizeRows();
    void AutoSize(int type = GVS_DEFAULT);

    // Printing. Fixed scale: the grid's own size times the factor; else its
    // whole width fitted to the page.
    void SetPrintFixedScale(bool fixed) { m_printFixedScale = fixed; }
    bool GetPrintFixedScale() const { return m_printFixedScale; }
    void SetPrintScaleFactor(double factor);
    double GetPrintScaleFactor() const { return m_printScale; }
    // Cell colours printed, or black on white with grey headers.
    void SetPrintColours(bool colours) { m_printColours = colours; }
    bool GetPrintColours() const { return m_printColours; }
    void SetPrintTitle(const QString& title) { m_printTitle = title; }
    QString GetPrintTitle() const { return m_printTitle; }
    // Prints every page on the printer; false when it cannot start, a page
    // cannot start or the document does not end.
    bool Print(QPrinter* printer);
    virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info);
    virtual void OnPrint(QPainter& painter, PrintInfo& info);
    virtual void OnEndPrinting(QPainter& painter, PrintInfo& info);
    // Page steps for a caller that drives the printing: a new device page
    // unless it is the first; EndPage answers 1 while printing may go on.
    static bool StartPage(PrintInfo& info);
    static int EndPage(PrintInfo& info);
    // The grid's font as it prints in a page's header and footer.
    QFont PageFont(const QPainter& painter, bool bold) const;

    // For cells: their resolved look.
    QColor CellBackColour(const CGridCell& cell, int row, int col, bool printing) const;
    QColor CellTextColour(const CGridCell& cell, int row, int col, bool printing) const;
    const FontEntry& CellFont(const CGridCell& cell, int row, int col) const;
    unsigned CellFormat(const CGridCell& cell, int row, int col) const;
    int CellMargin(const CGridCell& cell, int row, int col) const;
    const FontEntry& FontAt(int index) const { return m_fonts[size_t(index)]; }
    // Table indices for a colour or font (0 for an invalid colour).
    int ColourIndex(const QColor& colour);
    int FontIndex(const QFont& font);

signals:
    // Every notification to the owner; a display-information request is
    // answered by filling record.item before the slot returns.
    void notify(halv::GridNotifyRecord& record);

protected:
    // Sends a notification to the owner and returns the record it filled.
    virtual GridNotifyRecord SendMessageToParent(int row, int col, int code);
    // The end of an in-place edit: the cell's own end, then the text stored.
    virtual void OnEndEditCell(int row, int col, const QString& text);
    // Page header and footer, in device pixels.
    virtual void PrintHeader(QPainter& painter, PrintInfo& info, const QRect& rect);
    virtual void PrintFooter(QPainter& painter, PrintInfo& info, const QRect& rect);

    // Called once for a row set pending, before any of its cells is used:
    // a grid that makes its cells or gives them their look only when they
    // are needed does it here. Any row may be asked for, in any order.
    virtual void PrepareRow(int /*row*/) {}

    // Whether rows hold cell objects; a grid that asks for every cell sets
    // this off before it has rows.
    void SetCellStorage(bool on);
    bool HasCellStorage() const { return m_storage; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Draws every visible cell.
    void DrawGrid(QPainter& painter);

private:
    // Room for any cell type; SetCellType builds the new type in place.
    struct alignas(CGridCell) CellSlot {
        unsigned char bytes[sizeof(CGridCell)];
    };
    // The grid's cells, made in blocks: a list's open makes hundreds of
    // thousands of them, and one allocation each was most of its cost. A
    // cell keeps its address until it is freed (a span turns its neighbours
    // while it is being set); freed slots are used again, and the blocks
    // stay until the grid goes.
    class CellPool {
    public:
        CellPool() = default;
        CellPool(const CellPool&) = delete;
        CellPool& operator=(const CellPool&) = delete;
        CGridCell* Make();
        void Free(CGridCell* cell) noexcept;

    private:
        static constexpr size_t kBlockCells = 1024;
        std::vector<std::unique_ptr<CellSlot[]>> m_blocks;
        // Freed slots, taken again last first; a stack of addresses rather
        // than a chain through the slots, whose every step would wait for memory.
        std::vector<CellSlot*> m_free;
        size_t m_usedInLast = kBlockCells; // slots of the last block handed out
        size_t m_live = 0;
    };
    struct Row {
        // A cell is made on its first write, so a wide grid costs only the
        // cells its owner touches; null where none is made. The pool owns
        // the cells: a row that goes frees them through FreeCells.
        std::vector<CGridCell*> cells;
        std::unique_ptr<std::vector<qintptr>> data; // item data, when any is set
    };

    // Frees the row's cells from column from on.
    void FreeCells(Row& row, size_t from = 0);
    // PrepareRow for a pending row, once.
    void EnsureRow(int row)
    {
        if (IsRowPending(row)) {
            m_pendingRows[size_t(row)] = false;
            PrepareRow(row);
        }
    }
    bool ValidCell(int row, int col) const
    {
        return row >= 0 && col >= 0 && row < GetRowCount() && col < GetColumnCount();
    }
    // The cell to write, made when it is not there yet.
    CGridCell* StoredCell(int row, int col);
    // The cell to read: a blank one where nothing was written; the owner's
    // answer when cells are not stored.
    // Never written through: cell types ask for a mutable cell to measure.
    CGridCell* ReadCell(int row, int col);
    bool CountsAllowed(int rows, int cols) const;
    // Fixed counts, focus, selection and an open edit within the counts.
    void ClampToCounts();
    void UpdatePositions() const;
    int ScrollY() const;        // the vertical scroll, at a row's start
    int RowTop(int row) const;  // viewport y; scrolled rows move
    int ColLeft(int col) const; // viewport x
    int RowAtY(int y) const;    // -1 outside
    int ColAtX(int x) const;
    void UpdateScrollBars();
    void NoteSizesChanged();
    void SelectAt(const CCellID& cell, bool extend);
    void MoveFocus(int dRow, int dCol, bool extend, bool page = false, bool home = false, bool end = false);
    void ApplySelection(const CCellRange& range, const CCellID& focus);
    void CancelEditing();
    void FinishEdit(bool keep);
    void SendCacheHint();
    void DrawFixedEdges(QPainter& painter, const QRect& rect);
    // Printing layout.
    struct PrintLayout {
        double scale = 1.0;               // grid pixels to device pixels
        std::vector<std::pair<int, int>> rowPages; // first and last data row per page
        std::vector<std::pair<int, int>> colBands; // first and last scrolled column per band
        QRect header, body, footer;       // device pixels
    };
    void PrintRows(QPainter& painter, int fromRow, int toRow, int fromCol, int toCol, QPoint origin);
    void DrawSpannedRow(QPainter& painter, int row, const std::vector<int>& colList, int top, int height,
                        bool hLines, bool vLines);

    int m_id = 0;
    CellPool m_cellPool;
    std::vector<Row> m_rows;
    std::vector<int> m_rowHeights;
    std::vector<bool> m_spannedRows; // by row, as far as one was set
    std::vector<bool> m_pendingRows; // by row, as far as one was set
    std::vector<int> m_colWidths;
    mutable std::vector<int> m_rowPos; // prefix sums
    mutable std::vector<int> m_colPos;
    mutable bool m_positionsDirty = true;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_defaultRowHeight = 0;
    int m_defaultColWidth = 64;
    bool m_allowRowHide = false;
    bool m_allowColHide = false;
    bool m_storage = true;

    CGridCell m_defaults[4]; // data, fixed row, fixed column, corner
    CGridCell m_blank;       // stands in for a cell never written
    std::vector<QColor> m_colours; // 0: default
    QHash<QRgb, int> m_colourIndex;
    std::vector<FontEntry> m_fonts; // 0: the grid's font
    QHash<QFont, int> m_fontIndex;

    int m_gridLines = GVL_BOTH;
    QColor m_gridBk;
    QColor m_lineColour;
    bool m_allowDraw = true;
    LivePace m_livePaint;
    bool m_trackFocus = true;

    CCellID m_focus;
    CCellRange m_selection;
    CCellID m_anchor;
    bool m_listMode = false;
    bool m_fixedRowSelection = true;
    bool m_fixedColSelection = true;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_editable = true;

    QPointer<QLineEdit> m_edit;
    CCellID m_editCell;
    bool m_ending = false;

    MouseMode m_mouseMode = MouseMode::Nothing;
    int m_captureRange = 3;
    int m_sizingCol = -1;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    int m_lastCacheFirst = -1;

    bool m_printFixedScale = false;
    double m_printScale = 1.0;
    bool m_printColours = true;
    QString m_printTitle;
    PrintLayout m_print;

    friend class CGridCell;
};

template <class T>
T* CGridCtrl::SetCellType(int row, int col)
{
    static_assert(std::is_base_of_v<CGridCell, T>, "a grid cell type");
    static_assert(sizeof(T) == sizeof(CGridCell), "cell types keep the base's size");
    CGridCell* old = StoredCell(row, col);
    if (!old)
        return nullptr;
    if (T* same = dynamic_cast<T*>(old); same && typeid(*old) == typeid(T))
        return same;
    CGridCell look;
    look.CopyLook(*old);
    void* where = old;
    old->~CGridCell();
    T* cell = new (where) T;
    cell->CopyLook(look);
    return cell;
}

} // namespace halv
