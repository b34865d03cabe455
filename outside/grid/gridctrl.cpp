// The grid's set-up, counts, sizes, scrolling and notifications; cells,
// selection and keys, editing, sizing, drawing and printing have files of
// their own.

#include "outside/grid/gridctrl.h"

#include "feedwire/suiteconstants.h"
#include "outside/grid/gridctrlparts.h"

#include <QEvent>
#include <QFontInfo>
#include <QScrollBar>

HALV_LOG_CATEGORY(lcGrid, "outside.grid")

namespace halv {

using namespace gridparts;

namespace {

constexpr int kDefaultMargin = 3;
constexpr unsigned kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// Applies to rows and columns alike. Positions are running sums kept in int: ten million rows of
// 22 pixels come to 220 million, well within it.
constexpr int kMaxCount = 10'000'000;
// Rows times columns at most while cells are stored; a virtual grid stores none.
constexpr qint64 kMaxStoredCells = 20'000'000;

} // namespace

// Entry 0 of the colour and font tables is filled here because a new cell's indices are all 0.
// Live repaint requests end in Invalidate through the callback given to m_livePaint.
CGridCtrl::CGridCtrl(QWidget* parent)
    : QAbstractScrollArea(parent), m_livePaint(kLivePaintMs, [this] { Invalidate(); })
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so painting has to cover all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);
    m_gridBk = palette().color(QPalette::Window);
    m_lineColour = palette().color(QPalette::Mid).lighter(125);

    QFont base = font();
    base.setPixelSize(QFontInfo(base).pixelSize());
    m_colours.push_back(QColor());
    FontEntry first;
    first.font = first.drawFont = base;
    first.metrics = QFontMetrics(base);
    m_fonts.push_back(first);
    m_fontIndex.insert(base, 0);
    // The same sum as a cell's own extent: a font 15 high gives rows of 22.
    m_defaultRowHeight = first.metrics.height() + 2 * kDefaultMargin + 1;
    // The region defaults need an explicit format and margin, since the unset values of a new cell
    // mean that the region's are used.
    for (CGridCell& d : m_defaults) {
        d.SetFormat(kDefaultFormat);
        d.SetMargin(kDefaultMargin);
    }
}

CGridCtrl::~CGridCtrl()
{
    // An open edit goes without its end: the cells are going too.
    if (m_edit) {
        // The filter goes first, so that deleting the editor cannot call back into a grid that is
        // being torn down.
        m_edit->removeEventFilter(this);
        delete m_edit;
    }
    // The pool's blocks go with it: the cells are only ended, not kept.
    for (Row& row : m_rows)
        for (CGridCell* cell : row.cells)
            if (cell)
                cell->~CGridCell();
}

int CGridCtrl::FontEntry::TextWidth(const QString& text) const
{
    constexpr qsizetype kMaxRemembered = 8192;
    if (const auto it = widths->constFind(text); it != widths->constEnd())
        return it.value();
    // The memory of widths is emptied as a whole when full, which bounds it while texts keep
    // changing; the next paint measures again.
    if (widths->size() >= kMaxRemembered)
        widths->clear();
    const int width = metrics.horizontalAdvance(text);
    widths->insert(text, width);
    return width;
}

// --- counts and sizes -------------------------------------------------------

bool CGridCtrl::CountsAllowed(int rows, int cols) const
{
    if (rows < 0 || cols < 0 || rows > kMaxCount || cols > kMaxCount)
        return false;
    // The product is taken in 64 bits: 100,000 by 100,000 would overflow an int. Exactly the limit
    // is still allowed, and a grid without storage skips this test.
    if (m_storage && qint64(rows) * cols > kMaxStoredCells) {
        qCWarning(lcGrid) << "refused" << rows << "x" << cols << "stored cells";
        return false;
    }
    return true;
}

// Runs after the counts have changed and brings everything that refers to a row or column back
// inside them. An edit in a removed cell is cancelled, a focus outside is dropped whole, and a
// selection is cut: rows 5 to 9 become 5 to 6 when 7 rows remain.
void CGridCtrl::ClampToCounts()
{
    const int rows = GetRowCount();
    const int cols = GetColumnCount();
    if (m_edit && (m_editCell.row >= rows || m_editCell.col >= cols))
        CancelEditing();
    m_fixedRows = qMin(m_fixedRows, rows);
    m_fixedCols = qMin(m_fixedCols, cols);
    if (m_focus.row >= rows || m_focus.col >= cols)
        m_focus = {};
    if (m_selection.IsValid()) {
        m_selection.maxRow = qMin(m_selection.maxRow, rows - 1);
        m_selection.maxCol = qMin(m_selection.maxCol, cols - 1);
        if (!m_selection.IsValid())
            m_selection = {};
    }
    NoteSizesChanged();
}

bool CGridCtrl::SetRowCount(int rows)
{
    if (!CountsAllowed(rows, GetColumnCount()))
        return false;
    // Rows that stay keep their heights and new ones get the default. A refused count has returned
    // before anything changed.
    m_rowHeights.resize(size_t(rows), m_defaultRowHeight);
    // These two lists may be shorter than the row count, so they are only cut here and not grown.
    if (m_spannedRows.size() > size_t(rows))
        m_spannedRows.resize(size_t(rows));
    if (m_pendingRows.size() > size_t(rows))
        m_pendingRows.resize(size_t(rows));
    if (m_storage) {
        // The rows hold plain pointers to their cells, so the cells of dropped rows are freed
        // before the resize forgets them.
        for (size_t r = size_t(rows); r < m_rows.size(); ++r)
            FreeCells(m_rows[r]);
        m_rows.resize(size_t(rows));
    }
    ClampToCounts();
    return true;
}

bool CGridCtrl::SetColumnCount(int cols)
{
    if (!CountsAllowed(GetRowCount(), cols))
        return false;
    m_colWidths.resize(size_t(cols), m_defaultColWidth);
    for (Row& row : m_rows) {
        // Cells past the new last column go before the row's data, which not every row has, is cut
        // to match.
        FreeCells(row, size_t(cols));
        if (row.data)
            row.data->resize(size_t(cols));
    }
    ClampToCounts();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0)
        return false;
    // A count that is too large is cut, not refused. Other methods index m_rowPos with
    // m_fixedRows, so it must not exceed the row count.
    m_fixedRows = qMin(rows, GetRowCount());
    NoteSizesChanged();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0)
        return false;
    m_fixedCols = qMin(cols, GetColumnCount());
    NoteSizesChanged();
    return true;
}

bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= GetRowCount() || height < 0)
        return false;
    // An unchanged height costs no new layout or repaint. A height of 0 is allowed and hides the
    // row, as GetCellRect then returns an empty rectangle.
    if (m_rowHeights[size_t(row)] != height) {
        m_rowHeights[size_t(row)] = height;
        NoteSizesChanged();
    }
    return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= GetColumnCount() || width < 0)
        return false;
    if (m_colWidths[size_t(col)] != width) {
        m_colWidths[size_t(col)] = width;
        NoteSizesChanged();
    }
    return true;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rowHeights[size_t(row)] : 0;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_colWidths[size_t(col)] : 0;
}

// Builds running sums with one entry more than there are rows or columns: heights 20, 22 and 18
// give 0, 20, 42 and 60. The last entry is the total, and entry i + 1 is where row i ends. The
// work waits until a position is needed, so a run of size changes costs one pass.
void CGridCtrl::UpdatePositions() const
{
    if (!m_positionsDirty)
        return;
    auto sums = [](const std::vector<int>& sizes, std::vector<int>& pos) {
        pos.resize(sizes.size() + 1);
        pos[0] = 0;
        for (size_t i = 0; i < sizes.size(); ++i)
            pos[i + 1] = pos[i] + sizes[i];
    };
    sums(m_rowHeights, m_rowPos);
    sums(m_colWidths, m_colPos);
    m_positionsDirty = false;
}

int CGridCtrl::GetFixedRowHeight() const
{
    UpdatePositions();
    return m_rowPos[size_t(m_fixedRows)];
}

int CGridCtrl::GetFixedColumnWidth() const
{
    UpdatePositions();
    return m_colPos[size_t(m_fixedCols)];
}

int CGridCtrl::GetVirtualHeight() const
{
    UpdatePositions();
    return m_rowPos.back();
}

int CGridCtrl::GetVirtualWidth() const
{
    UpdatePositions();
    return m_colPos.back();
}

int CGridCtrl::RowTop(int row) const
{
    UpdatePositions();
    const int y = m_rowPos[size_t(row)];
    // Fixed rows stay in place; the others move by the scroll offset rounded to whole rows.
    return row < m_fixedRows ? y : y - ScrollY();
}

int CGridCtrl::ColLeft(int col) const
{
    UpdatePositions();
    const int x = m_colPos[size_t(col)];
    // Columns scroll by the pixel, so the bar's value is used as it is.
    return col < m_fixedCols ? x : x - horizontalScrollBar()->value();
}

int CGridCtrl::RowAtY(int y) const
{
    UpdatePositions();
    if (y < 0)
        return -1;
    // Points over the fixed rows are looked up without the scroll offset. Below them it is added:
    // with 40 scrolled, y = 30 is looked up at 70.
    if (y < m_rowPos[size_t(m_fixedRows)])
        return indexAt(m_rowPos, 0, m_fixedRows, y);
    return indexAt(m_rowPos, m_fixedRows, GetRowCount(), y + ScrollY());
}

int CGridCtrl::ColAtX(int x) const
{
    UpdatePositions();
    if (x < 0)
        return -1;
    if (x < m_colPos[size_t(m_fixedCols)])
        return indexAt(m_colPos, 0, m_fixedCols, x);
    return indexAt(m_colPos, m_fixedCols, GetColumnCount(), x + horizontalScrollBar()->value());
}

// Rounds the bar's value down to the start of a row. With fixed rows 22 high and rows of 20, a
// value of 50 points at 72, inside the row that starts at 62, so the offset is 40. Row placement
// and hit testing both use this offset and so agree.
int CGridCtrl::ScrollY() const
{
    // Rows scroll whole: a row is never cut under the fixed rows.
    const int value = verticalScrollBar()->value();
    if (value <= 0)
        return 0;
    UpdatePositions();
    const int base = m_rowPos[size_t(m_fixedRows)];
    const int row = indexAt(m_rowPos, m_fixedRows, GetRowCount(), base + value);
    return row < 0 ? value : m_rowPos[size_t(row)] - base;
}

void CGridCtrl::NoteSizesChanged()
{
    // Marked even while drawing is off, so later position queries are right; the bars catch up in
    // SetRedraw.
    m_positionsDirty = true;
    if (m_allowDraw) {
        UpdateScrollBars();
        viewport()->update();
    }
}

void CGridCtrl::UpdateScrollBars()
{
    UpdatePositions();
    const QSize view = viewport()->size();
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    int maxY = qMax(0, GetVirtualHeight() - view.height());
    if (maxY > 0) {
        // Up to the start of a row, so the last row shows whole at the end.
        const int base = m_rowPos[size_t(m_fixedRows)];
        const int row = indexAt(m_rowPos, m_fixedRows, GetRowCount(), base + maxY);
        // Rounded up because ScrollY rounds down. With fixed rows of 22, ten rows of 20 and a view
        // 110 high, maxY is 112, which would snap back to 100 and cut the last row; the next row
        // start gives 120.
        if (row >= 0 && m_rowPos[size_t(row)] - base < maxY)
            maxY = m_rowPos[size_t(row) + 1] - base;
    }
    v->setRange(0, maxY);
    v->setPageStep(qMax(1, view.height() - fixedH));
    v->setSingleStep(qMax(1, m_defaultRowHeight));
    h->setRange(0, qMax(0, GetVirtualWidth() - view.width()));
    h->setPageStep(qMax(1, view.width() - fixedW));
    h->setSingleStep(qMax(1, m_defaultColWidth / 2));
}

// --- look -------------------------------------------------------------------

void CGridCtrl::SetGridLines(int lines)
{
    m_gridLines = lines & GVL_BOTH;
    Invalidate();
}

void CGridCtrl::SetGridLineColor(const QColor& colour)
{
    m_lineColour = colour;
    Invalidate();
}

void CGridCtrl::EnableScrollBars(int bar, bool enable)
{
    const Qt::ScrollBarPolicy policy = enable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (bar == SB_HORZ || bar == SB_BOTH)
        setHorizontalScrollBarPolicy(policy);
    if (bar == SB_VERT || bar == SB_BOTH)
        setVerticalScrollBarPolicy(policy);
}

void CGridCtrl::SetGridBkColor(const QColor& colour)
{
    m_gridBk = colour;
    Invalidate();
}

// Turning drawing off only sets the flag; turning it on catches up with bars and paint. Calls are
// not counted, so a single true ends any number of false ones.
void CGridCtrl::SetRedraw(bool allow, bool resetScrollBars)
{
    m_allowDraw = allow;
    if (allow) {
        if (resetScrollBars) {
            verticalScrollBar()->setValue(0);
            horizontalScrollBar()->setValue(0);
        }
        UpdateScrollBars();
        viewport()->update();
    }
}

void CGridCtrl::Invalidate()
{
    if (m_allowDraw)
        viewport()->update();
}

// For frequent updates: the request goes to m_livePaint instead of straight to the viewport. Its
// callback is Invalidate, which checks m_allowDraw again, so one that fires after drawing was
// turned off paints nothing.
void CGridCtrl::InvalidateLive()
{
    if (m_allowDraw)
        m_livePaint.Request();
}

void CGridCtrl::RedrawCell(int row, int col)
{
    if (!m_allowDraw || !ValidCell(row, col))
        return;
    const QRect r = GetCellRect(row, col);
    if (!r.isEmpty())
        viewport()->update(r);
}

void CGridCtrl::RedrawRow(int row)
{
    if (!m_allowDraw || row < 0 || row >= GetRowCount() || GetRowHeight(row) == 0)
        return;
    const int top = RowTop(row);
    viewport()->update(QRect(0, top, viewport()->width(), GetRowHeight(row)));
}

void CGridCtrl::RedrawColumn(int col)
{
    if (!m_allowDraw || col < 0 || col >= GetColumnCount() || GetColumnWidth(col) == 0)
        return;
    viewport()->update(QRect(ColLeft(col), 0, GetColumnWidth(col), viewport()->height()));
}

// Returns the whole cell, grid line included, in viewport coordinates, even when part of it lies
// under the fixed cells or past the edge. An empty rectangle means that nothing of it can be seen,
// and the drawing of spans relies on that.
QRect CGridCtrl::GetCellRect(int row, int col) const
{
    if (!ValidCell(row, col) || m_rowHeights[size_t(row)] == 0 || m_colWidths[size_t(col)] == 0)
        return {};
    const QRect cell(ColLeft(col), RowTop(row), m_colWidths[size_t(col)], m_rowHeights[size_t(row)]);
    // Scrolled cells hidden under the fixed ones do not count as visible.
    const int minX = col < m_fixedCols ? 0 : GetFixedColumnWidth();
    const int minY = row < m_fixedRows ? 0 : GetFixedRowHeight();
    const QRect area(minX, minY, viewport()->width() - minX, viewport()->height() - minY);
    if (!area.intersects(cell))
        return {};
    return cell;
}

CCellID CGridCtrl::GetCellFromPt(const QPoint& point) const
{
    const int row = RowAtY(point.y());
    const int col = ColAtX(point.x());
    if (row < 0 || col < 0)
        return {};
    return {row, col};
}

int CGridCtrl::GetScrollPos(int bar) const
{
    return bar == SB_VERT ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

void CGridCtrl::SetScrollPos(int bar, int pos)
{
    // The ranges are refreshed first, as a bar clamps a new value to the range it has at that
    // moment.
    UpdateScrollBars();
    (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->setValue(pos);
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!ValidCell(row, col))
        return;
    // This also brings m_rowPos and m_colPos up to date, which are read directly below.
    UpdateScrollBars();
    if (row >= m_fixedRows) {
        // Measured from the end of the fixed rows, the same origin as the bar's value. For a row
        // taller than the page the smaller value, its top, is used, so its start shows and not its
        // end.
        const int top = m_rowPos[size_t(row)] - GetFixedRowHeight();
        const int bottom = m_rowPos[size_t(row) + 1] - GetFixedRowHeight();
        const int page = viewport()->height() - GetFixedRowHeight();
        QScrollBar* v = verticalScrollBar();
        if (top < v->value())
            v->setValue(top);
        else if (bottom > v->value() + page)
            v->setValue(qMin(top, bottom - page));
    }
    // The same for columns; a cell in a fixed column never needs sideways scrolling.
    if (col >= m_fixedCols) {
        const int left = m_colPos[size_t(col)] - GetFixedColumnWidth();
        const int right = m_colPos[size_t(col) + 1] - GetFixedColumnWidth();
        const int page = viewport()->width() - GetFixedColumnWidth();
        QScrollBar* h = horizontalScrollBar();
        if (left < h->value())
            h->setValue(left);
        else if (right > h->value() + page)
            h->setValue(qMin(left, right - page));
    }
}

// The first and last scrolling row in view, a partly visible last row included. Both are -1 when
// there are no scrolling rows or the fixed ones fill the viewport.
std::pair<int, int> CGridCtrl::VisibleRows() const
{
    UpdatePositions();
    const int fixedH = GetFixedRowHeight();
    if (GetRowCount() <= m_fixedRows || viewport()->height() <= fixedH)
        return {-1, -1};
    const int scroll = ScrollY();
    const int first = indexAt(m_rowPos, m_fixedRows, GetRowCount(), fixedH + scroll);
    if (first < 0)
        return {-1, -1};
    int last = indexAt(m_rowPos, m_fixedRows, GetRowCount(), viewport()->height() - 1 + scroll);
    // The rows end above the bottom of the viewport, so the last row of all is the last one in
    // view.
    if (last < 0)
        last = GetRowCount() - 1;
    return {first, last};
}

// --- notifications ----------------------------------------------------------

GridNotifyRecord CGridCtrl::SendMessageToParent(int row, int col, int code)
{
    GridNotifyRecord record;
    record.code = code;
    record.senderId = m_id;
    record.row = row;
    record.col = col;
    record.item.row = row;
    record.item.col = col;
    emit notify(record);
    // Handed back after the signal has been emitted, so the caller reads it once directly
    // connected slots have run.
    return record;
}

void CGridCtrl::SendCacheHint()
{
    const auto [first, last] = VisibleRows();
    // Sent only when the first visible row changes; a resize that merely shows more rows at the
    // bottom sends no hint.
    if (first < 0 || first == m_lastCacheFirst)
        return;
    m_lastCacheFirst = first;
    GridNotifyRecord record;
    record.code = GVN_ODCACHEHINT;
    record.senderId = m_id;
    record.row = first;
    record.col = 0;
    record.item.row = last; // the last row about to be shown
    emit notify(record);
}

// --- events -----------------------------------------------------------------

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page steps and greatest scroll values depend on the viewport's size.
    UpdateScrollBars();
}

void CGridCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The grid's own font is entry 0: every cell without a font of its own
    // follows it, and the default row height with it.
    QFont base = font();
    base.setPixelSize(QFontInfo(base).pixelSize());
    FontEntry& entry = m_fonts[0];
    // The old font's key is removed before the entry is overwritten, or a lookup of that font
    // would still lead to entry 0.
    m_fontIndex.remove(entry.font);
    entry = FontEntry();
    entry.font = entry.drawFont = base;
    entry.metrics = QFontMetrics(base);
    m_fontIndex.insert(base, 0);
    // Symbol fonts draw in the base font's family, so they follow the change, and widths
    // remembered from the old family are dropped.
    for (size_t i = 1; i < m_fonts.size(); ++i)
        if (m_fonts[i].symbol) {
            m_fonts[i].drawFont.setFamily(base.family());
            m_fonts[i].metrics = QFontMetrics(m_fonts[i].drawFont);
            m_fonts[i].widths->clear();
        }
    // Applies only while the data region uses entry 0. An unset margin reads as -1 and counts as
    // 0. Rows that already exist keep their heights.
    if (m_defaults[Data].FontIndex() == 0)
        m_defaultRowHeight = entry.metrics.height() + 2 * qMax(0, m_defaults[Data].GetMargin()) + 1;
    Invalidate();
}

void CGridCtrl::scrollContentsBy(int, int)
{
    // The open edit is ended before its cell moves away from under the editor.
    if (m_edit)
        EndEditing();
    // The distances are ignored and everything is repainted: fixed cells stay put and rows move in
    // whole steps, so shifting the old picture by those distances would not match.
    viewport()->update();
}

} // namespace halv
