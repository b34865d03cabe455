#include "outside/grid/gridctrl.h"
#include "platform/logcategory.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

HALV_LOG_CATEGORY(lcGrid, "outside.grid")

namespace halv {

namespace {

constexpr int kDefaultMargin = 3;
constexpr int kDividerWidth = 2; // between locked and scrolled columns
constexpr unsigned kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
// Screen pixels per inch that the grid's own sizes are taken to be in when
// printed, so a page looks the same on every screen.
constexpr double kScreenDpi = 96.0;
constexpr int kMaxCount = 10'000'000;
// Rows times columns at most while cells are stored; a virtual grid stores none.
constexpr qint64 kMaxStoredCells = 20'000'000;

enum Region { Data = 0, FixedRow = 1, FixedCol = 2, Corner = 3 };

} // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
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
    m_defaultRowHeight = first.metrics.height() + 2 * kDefaultMargin + 1;
    for (CGridCell& d : m_defaults) {
        d.SetFormat(kDefaultFormat);
        d.SetMargin(kDefaultMargin);
    }
}

CGridCtrl::~CGridCtrl()
{
    // An open edit goes without its end: the cells are going too.
    if (m_edit) {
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
    if (m_storage && qint64(rows) * cols > kMaxStoredCells) {
        qCWarning(lcGrid) << "refused" << rows << "x" << cols << "stored cells";
        return false;
    }
    return true;
}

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
    m_rowHeights.resize(size_t(rows), m_defaultRowHeight);
    if (m_spannedRows.size() > size_t(rows))
        m_spannedRows.resize(size_t(rows));
    if (m_storage) {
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
    return row < m_fixedRows ? y : y - ScrollY();
}

int CGridCtrl::ColLeft(int col) const
{
    UpdatePositions();
    const int x = m_colPos[size_t(col)];
    return col < m_fixedCols ? x : x - horizontalScrollBar()->value();
}

namespace {

// The index whose span [pos[i], pos[i+1]) holds v, among first..last-1.
int indexAt(const std::vector<int>& pos, int first, int last, int v)
{
    if (first >= last || v < pos[size_t(first)] || v >= pos[size_t(last)])
        return -1;
    auto it = std::upper_bound(pos.begin() + first, pos.begin() + last + 1, v);
    return int(it - pos.begin()) - 1;
}

} // namespace

int CGridCtrl::RowAtY(int y) const
{
    UpdatePositions();
    if (y < 0)
        return -1;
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
    UpdateScrollBars();
    (bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar())->setValue(pos);
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!ValidCell(row, col))
        return;
    UpdateScrollBars();
    if (row >= m_fixedRows) {
        const int top = m_rowPos[size_t(row)] - GetFixedRowHeight();
        const int bottom = m_rowPos[size_t(row) + 1] - GetFixedRowHeight();
        const int page = viewport()->height() - GetFixedRowHeight();
        QScrollBar* v = verticalScrollBar();
        if (top < v->value())
            v->setValue(top);
        else if (bottom > v->value() + page)
            v->setValue(qMin(top, bottom - page));
    }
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
    if (last < 0)
        last = GetRowCount() - 1;
    return {first, last};
}

// --- cells ------------------------------------------------------------------

void CGridCtrl::SetCellStorage(bool on)
{
    m_storage = on;
    if (!on) {
        for (Row& row : m_rows)
            FreeCells(row);
        m_rows.clear();
    }
    else
        SetRowCount(GetRowCount());
}

CGridCell* CGridCtrl::StoredCell(int row, int col)
{
    if (!m_storage || !ValidCell(row, col))
        return nullptr;
    auto& cells = m_rows[size_t(row)].cells;
    if (cells.size() <= size_t(col)) {
        // Room for a few more at once: owners write a row left to right.
        constexpr size_t kFirstRoom = 8;
        const size_t room = std::max({size_t(col) + 1, cells.size() * 2, kFirstRoom});
        cells.resize(std::min(room, size_t(GetColumnCount())), nullptr);
    }
    CGridCell*& cell = cells[size_t(col)];
    if (!cell)
        cell = m_cellPool.Make();
    // SetCellType may have built another type in the slot since.
    return std::launder(cell);
}

void CGridCtrl::FreeCells(Row& row, size_t from)
{
    if (row.cells.size() <= from)
        return;
    for (size_t c = from; c < row.cells.size(); ++c)
        if (row.cells[c])
            m_cellPool.Free(row.cells[c]);
    row.cells.resize(from);
}

CGridCell* CGridCtrl::CellPool::Make()
{
    CellSlot* slot = nullptr;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        if (m_usedInLast == kBlockCells) {
            m_blocks.push_back(std::make_unique_for_overwrite<CellSlot[]>(kBlockCells));
            m_usedInLast = 0;
        }
        slot = &m_blocks.back()[m_usedInLast++];
    }
    ++m_live;
    return new (slot->bytes) CGridCell;
}

void CGridCtrl::CellPool::Free(CGridCell* cell) noexcept
{
    // Any cell type: SetCellType may have built a subclass in the slot.
    cell->~CGridCell();
    if (--m_live > 0) {
        m_free.push_back(reinterpret_cast<CellSlot*>(cell));
        return;
    }
    // Every slot is free: the blocks stay for the grid's next fill (handing
    // them back and asking again cost more than the fill), their slots taken
    // in address order as a fill walks them best. They go with the grid.
    m_free.clear();
    for (size_t b = m_blocks.size(); b-- > 0;) {
        const size_t used = b + 1 == m_blocks.size() ? m_usedInLast : kBlockCells;
        for (size_t i = used; i-- > 0;)
            m_free.push_back(&m_blocks[b][i]);
    }
}

CGridCell* CGridCtrl::ReadCell(int row, int col)
{
    if (!ValidCell(row, col))
        return nullptr;
    if (!m_storage)
        return GetCell(row, col);
    const auto& cells = m_rows[size_t(row)].cells;
    if (size_t(col) < cells.size() && cells[size_t(col)])
        return std::launder(cells[size_t(col)]);
    return &m_blank;
}

CGridCell* CGridCtrl::GetCell(int row, int col)
{
    return StoredCell(row, col);
}

CGridCell* CGridCtrl::FindCell(int row, int col)
{
    if (!m_storage)
        return GetCell(row, col);
    CGridCell* cell = ReadCell(row, col);
    return cell == &m_blank ? nullptr : cell;
}

CGridCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol)
{
    return &m_defaults[(fixedRow ? FixedRow : 0) | (fixedCol ? FixedCol : 0)];
}

const CGridCell& CGridCtrl::DefaultCellFor(int row, int col) const
{
    return m_defaults[(row < m_fixedRows ? FixedRow : 0) | (col < m_fixedCols ? FixedCol : 0)];
}

void CGridCtrl::SetDefaultColours(bool fixedRow, bool fixedCol, const QColor& bk, const QColor& fg)
{
    CGridCell* cell = GetDefaultCell(fixedRow, fixedCol);
    cell->SetBackIndex(ColourIndex(bk));
    cell->SetTextIndex(ColourIndex(fg));
    Invalidate();
}

void CGridCtrl::SetDefaultFont(bool fixedRow, bool fixedCol, const QFont& font)
{
    CGridCell* cell = GetDefaultCell(fixedRow, fixedCol);
    cell->SetFontIndex(FontIndex(font));
    if (!fixedRow && !fixedCol)
        m_defaultRowHeight = m_fonts[size_t(cell->FontIndex())].metrics.height() + 2 * qMax(0, cell->GetMargin()) + 1;
    Invalidate();
}

bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    // No text where none was: nothing to make.
    if (text.isEmpty() && ReadCell(row, col) == &m_blank)
        return true;
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetText(text);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col)
{
    const CGridCell* cell = ReadCell(row, col);
    return cell ? cell->GetText() : QString();
}

int CGridCtrl::ColourIndex(const QColor& colour)
{
    if (!colour.isValid())
        return 0;
    const QRgb rgb = colour.rgba();
    if (auto it = m_colourIndex.constFind(rgb); it != m_colourIndex.constEnd())
        return it.value();
    if (int(m_colours.size()) <= CGridCell::kMaxIndex) {
        m_colours.push_back(colour);
        m_colourIndex.insert(rgb, int(m_colours.size()) - 1);
        return int(m_colours.size()) - 1;
    }
    // A full table: the nearest colour it holds.
    static bool warned = false;
    if (!warned) {
        qCWarning(lcGrid) << "grid colour table full; using the nearest colour";
        warned = true;
    }
    int best = 1;
    int bestDistance = INT_MAX;
    for (size_t i = 1; i < m_colours.size(); ++i) {
        const QColor& c = m_colours[i];
        const int d = qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

int CGridCtrl::FontIndex(const QFont& given)
{
    QFont font = given;
    if (font.pixelSize() <= 0)
        font.setPixelSize(qMax(1, int(font.pointSizeF() * logicalDpiY() / 72.0 + 0.5)));
    if (auto it = m_fontIndex.constFind(font); it != m_fontIndex.constEnd())
        return it.value();
    if (int(m_fonts.size()) > CGridCell::kMaxIndex) {
        qCWarning(lcGrid) << "grid font table full; using the grid's font for" << font.family();
        return 0;
    }
    FontEntry entry;
    entry.font = font;
    entry.drawFont = font;
    // No "Symbol" face here: its arrows and bullet are drawn as characters
    // of the grid's own face.
    entry.symbol = font.family().compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    if (entry.symbol)
        entry.drawFont.setFamily(m_fonts[0].font.family());
    entry.metrics = QFontMetrics(entry.drawFont);
    m_fonts.push_back(entry);
    m_fontIndex.insert(font, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

QFont CGridCtrl::MakeFont(const QString& face, int height, int weight, bool italic, bool underline, bool strikeOut)
{
    QFont f(face);
    f.setPixelSize(qMax(1, qAbs(height)));
    f.setWeight(weight >= kFontWeightBold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

QString CGridCtrl::DisplayText(const QString& text, bool symbolFace)
{
    if (!symbolFace)
        return text;
    QString out = text;
    for (QChar& ch : out) {
        switch (ch.unicode()) {
        case 0xAD: ch = QChar(0x2191); break; // up arrow
        case 0xAF: ch = QChar(0x2193); break; // down arrow
        case 0xB7: ch = QChar(0x2022); break; // bullet
        default: break;
        }
    }
    return out;
}

bool CGridCtrl::SetItemBkColour(int row, int col, const QColor& colour)
{
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetBackIndex(ColourIndex(colour));
    return true;
}

bool CGridCtrl::SetItemFgColour(int row, int col, const QColor& colour)
{
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetTextIndex(ColourIndex(colour));
    return true;
}

QColor CGridCtrl::GetItemBkColour(int row, int col)
{
    CGridCell* cell = ReadCell(row, col);
    return cell ? m_colours[size_t(cell->BackIndex())] : QColor();
}

QColor CGridCtrl::GetItemFgColour(int row, int col)
{
    CGridCell* cell = ReadCell(row, col);
    return cell ? m_colours[size_t(cell->TextIndex())] : QColor();
}

bool CGridCtrl::SetItemFont(int row, int col, const QFont& font)
{
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetFontIndex(FontIndex(font));
    return true;
}

QFont CGridCtrl::GetItemFont(int row, int col)
{
    CGridCell* cell = ReadCell(row, col);
    if (!cell)
        return {};
    return CellFont(*cell, row, col).font;
}

bool CGridCtrl::SetItemFormat(int row, int col, unsigned format)
{
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetFormat(format);
    return true;
}

unsigned CGridCtrl::GetItemFormat(int row, int col)
{
    CGridCell* cell = ReadCell(row, col);
    return cell ? CellFormat(*cell, row, col) : 0;
}

bool CGridCtrl::SetItemMargin(int row, int col, int margin)
{
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    cell->SetMargin(margin);
    return true;
}

bool CGridCtrl::SetItemData(int row, int col, qintptr data)
{
    if (!m_storage || !ValidCell(row, col))
        return false;
    Row& r = m_rows[size_t(row)];
    if (!r.data)
        r.data = std::make_unique<std::vector<qintptr>>(size_t(GetColumnCount()), 0);
    (*r.data)[size_t(col)] = data;
    return true;
}

qintptr CGridCtrl::GetItemData(int row, int col) const
{
    if (!m_storage || !ValidCell(row, col) || !m_rows[size_t(row)].data)
        return 0;
    return (*m_rows[size_t(row)].data)[size_t(col)];
}

bool CGridCtrl::SetItemState(int row, int col, unsigned state)
{
    // A plain state where none was set: nothing to make.
    if ((state & ~(GVIS_SELECTED | GVIS_FOCUSED)) == 0 && ReadCell(row, col) == &m_blank)
        return true;
    CGridCell* cell = StoredCell(row, col);
    if (!cell)
        return false;
    // Selection and focus belong to the grid's selection, not the cell.
    cell->SetState((state & ~(GVIS_SELECTED | GVIS_FOCUSED)) | (cell->GetState() & GVIS_EDITING));
    return true;
}

unsigned CGridCtrl::GetItemState(int row, int col)
{
    CGridCell* cell = ReadCell(row, col);
    if (!cell)
        return 0;
    unsigned state = cell->GetState();
    if (IsCellFixed(row, col))
        state |= GVIS_FIXED;
    if (IsCellSelected(row, col))
        state |= GVIS_SELECTED;
    if (m_focus == CCellID{row, col})
        state |= GVIS_FOCUSED;
    return state;
}

bool CGridCtrl::IsCellEditable(int row, int col)
{
    if (!m_editable || !m_storage || !ValidCell(row, col) || IsCellFixed(row, col))
        return false;
    if (GetRowHeight(row) == 0 || GetColumnWidth(col) == 0)
        return false;
    if (col > kSpanColumn && IsRowSpanned(row))
        return false;
    const CGridCell* cell = ReadCell(row, col);
    return cell && !cell->IsReadOnly();
}

void CGridCtrl::SetRowSpanned(int row, bool spanned)
{
    if (row < 0 || row >= GetRowCount() || IsRowSpanned(row) == spanned)
        return;
    if (m_spannedRows.size() <= size_t(row))
        m_spannedRows.resize(size_t(GetRowCount()), false);
    m_spannedRows[size_t(row)] = spanned;
}

bool CGridCtrl::SwapRows(int row1, int row2)
{
    if (row1 < 0 || row2 < 0 || row1 >= GetRowCount() || row2 >= GetRowCount())
        return false;
    if (row1 == row2)
        return true;
    if (m_storage)
        std::swap(m_rows[size_t(row1)], m_rows[size_t(row2)]);
    std::swap(m_rowHeights[size_t(row1)], m_rowHeights[size_t(row2)]);
    if (IsRowSpanned(row1) != IsRowSpanned(row2)) {
        const bool first = IsRowSpanned(row1);
        SetRowSpanned(row1, !first);
        SetRowSpanned(row2, first);
    }
    NoteSizesChanged();
    return true;
}

QColor CGridCtrl::CellBackColour(const CGridCell& cell, int row, int col, bool printing) const
{
    const bool fixed = IsCellFixed(row, col);
    if (printing && !m_printColours)
        return fixed ? QColor(0xE4, 0xE4, 0xE4) : QColor(Qt::white);
    if (!printing && !fixed && IsCellSelected(row, col) && !(m_focus == CCellID{row, col}))
        return palette().color(QPalette::Active, QPalette::Highlight);
    int index = cell.BackIndex();
    if (index == 0)
        index = DefaultCellFor(row, col).BackIndex();
    QColor c = index ? m_colours[size_t(index)]
                     : palette().color(fixed ? QPalette::Button : QPalette::Base);
    if (!printing && fixed && m_trackFocus && m_focus.IsValid() && (row >= m_fixedRows) != (col >= m_fixedCols)
        && (row == m_focus.row || col == m_focus.col))
        c = c.darker(112);
    return c;
}

QColor CGridCtrl::CellTextColour(const CGridCell& cell, int row, int col, bool printing) const
{
    const bool fixed = IsCellFixed(row, col);
    if (printing && !m_printColours)
        return Qt::black;
    if (!printing && !fixed && IsCellSelected(row, col) && !(m_focus == CCellID{row, col}))
        return palette().color(QPalette::Active, QPalette::HighlightedText);
    int index = cell.TextIndex();
    if (index == 0)
        index = DefaultCellFor(row, col).TextIndex();
    return index ? m_colours[size_t(index)] : palette().color(fixed ? QPalette::ButtonText : QPalette::Text);
}

const CGridCtrl::FontEntry& CGridCtrl::CellFont(const CGridCell& cell, int row, int col) const
{
    int index = cell.FontIndex();
    if (index == 0)
        index = DefaultCellFor(row, col).FontIndex();
    return m_fonts[size_t(index)];
}

unsigned CGridCtrl::CellFormat(const CGridCell& cell, int row, int col) const
{
    return cell.HasFormat() ? cell.GetFormat() : DefaultCellFor(row, col).GetFormat();
}

int CGridCtrl::CellMargin(const CGridCell& cell, int row, int col) const
{
    const int m = cell.GetMargin();
    return m >= 0 ? m : qMax(0, DefaultCellFor(row, col).GetMargin());
}

// --- selection --------------------------------------------------------------

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    return m_selection.InRange(row, col);
}

void CGridCtrl::SetFocusCell(int row, int col)
{
    CCellID cell = ValidCell(row, col) ? CCellID{row, col} : CCellID{};
    if (cell == m_focus)
        return;
    m_focus = cell;
    Invalidate();
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool forceRedraw)
{
    CCellRange r = range;
    if (r.IsValid()) {
        r.minRow = qBound(0, r.minRow, GetRowCount() - 1);
        r.maxRow = qBound(0, r.maxRow, GetRowCount() - 1);
        r.minCol = qBound(0, r.minCol, GetColumnCount() - 1);
        r.maxCol = qBound(0, r.maxCol, GetColumnCount() - 1);
        if (GetRowCount() == 0 || GetColumnCount() == 0)
            r = {};
    } else {
        r = {};
    }
    m_selection = r;
    if (forceRedraw)
        Invalidate();
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRedraw)
{
    SetSelectedRange(CCellRange{minRow, minCol, maxRow, maxCol}, forceRedraw);
}

void CGridCtrl::SetSortColumn(int col)
{
    m_sortColumn = col >= 0 && col < GetColumnCount() ? col : -1;
    Invalidate();
}

void CGridCtrl::SetSortAscending(bool ascending)
{
    m_sortAscending = ascending;
    Invalidate();
}

void CGridCtrl::ApplySelection(const CCellRange& range, const CCellID& focus)
{
    const CCellRange before = m_selection;
    m_selection = range;
    m_focus = focus;
    Invalidate();
    if (!(before == m_selection))
        SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
}

void CGridCtrl::SelectAt(const CCellID& cell, bool extend)
{
    if (!cell.IsValid())
        return;
    const int lastRow = GetRowCount() - 1;
    const int lastCol = GetColumnCount() - 1;
    const bool inFixedRow = cell.row < m_fixedRows;
    const bool inFixedCol = cell.col < m_fixedCols;
    if (inFixedRow && inFixedCol) {
        if (m_fixedRowSelection && m_fixedColSelection && lastRow >= m_fixedRows && lastCol >= m_fixedCols)
            ApplySelection({m_fixedRows, m_fixedCols, lastRow, lastCol}, {m_fixedRows, m_fixedCols});
        return;
    }
    if (inFixedRow) {
        if (!m_fixedRowSelection || lastRow < m_fixedRows)
            return;
        int from = cell.col;
        if (extend && m_anchor.IsValid())
            from = m_anchor.col;
        else
            m_anchor = {m_fixedRows, cell.col};
        ApplySelection({m_fixedRows, qMin(from, cell.col), lastRow, qMax(from, cell.col)}, {m_fixedRows, cell.col});
        return;
    }
    if (inFixedCol) {
        if (!m_fixedColSelection || lastCol < m_fixedCols)
            return;
        int from = cell.row;
        if (extend && m_anchor.IsValid())
            from = m_anchor.row;
        else
            m_anchor = {cell.row, m_fixedCols};
        ApplySelection({qMin(from, cell.row), m_fixedCols, qMax(from, cell.row), lastCol}, {cell.row, m_fixedCols});
        return;
    }
    if (!extend || !m_anchor.IsValid())
        m_anchor = cell;
    CCellRange range{qMin(m_anchor.row, cell.row), qMin(m_anchor.col, cell.col), qMax(m_anchor.row, cell.row),
                     qMax(m_anchor.col, cell.col)};
    if (m_listMode) {
        range.minCol = m_fixedCols;
        range.maxCol = lastCol;
    }
    ApplySelection(range, cell);
}

void CGridCtrl::MoveFocus(int dRow, int dCol, bool extend, bool page, bool home, bool end)
{
    const int rows = GetRowCount();
    const int cols = GetColumnCount();
    if (rows <= m_fixedRows || cols <= m_fixedCols)
        return;
    CCellID cell = m_focus.IsValid() ? m_focus : CCellID{m_fixedRows, m_fixedCols};
    cell.row = qMax(cell.row, m_fixedRows);
    cell.col = qMax(cell.col, m_fixedCols);
    auto visibleRow = [&](int r) { return m_rowHeights[size_t(r)] > 0; };
    auto visibleCol = [&](int c) { return m_colWidths[size_t(c)] > 0; };
    auto step = [](int from, int d, int lo, int hi, auto visible) {
        int at = from;
        for (int i = from + d; i >= lo && i <= hi; i += d)
            if (visible(i)) {
                at = i;
                break;
            }
        return at;
    };
    if (home || end) {
        if (dRow) { // Ctrl: rows
            const int target = home ? m_fixedRows : rows - 1;
            cell.row = visibleRow(target) ? target : step(target, home ? 1 : -1, m_fixedRows, rows - 1, visibleRow);
        } else {
            const int target = home ? m_fixedCols : cols - 1;
            cell.col = visibleCol(target) ? target : step(target, home ? 1 : -1, m_fixedCols, cols - 1, visibleCol);
        }
    } else if (page) {
        const int pageRows = qMax(1, (viewport()->height() - GetFixedRowHeight()) / qMax(1, m_defaultRowHeight) - 1);
        for (int i = 0; i < pageRows; ++i)
            cell.row = step(cell.row, dRow, m_fixedRows, rows - 1, visibleRow);
    } else {
        if (dRow)
            cell.row = step(cell.row, dRow, m_fixedRows, rows - 1, visibleRow);
        if (dCol)
            cell.col = step(cell.col, dCol, m_fixedCols, cols - 1, visibleCol);
    }
    SelectAt(cell, extend);
    EnsureVisible(cell.row, cell.col);
}

// --- editing ----------------------------------------------------------------

bool CGridCtrl::EditCell(int row, int col, const QString& initialText)
{
    if (m_edit)
        EndEditing();
    if (!IsCellEditable(row, col))
        return false;
    EnsureVisible(row, col);
    CGridCell* cell = StoredCell(row, col);
    const QRect rect = GetCellRect(row, col);
    if (!cell || rect.isEmpty())
        return false;
    m_editCell = {row, col};
    m_focus = m_editCell;
    auto* edit = new QLineEdit(viewport());
    edit->setObjectName(QStringLiteral("InPlaceEdit"));
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(highlight); padding: 0 1px; }"));
    edit->setFont(CellFont(*cell, row, col).drawFont);
    const unsigned format = CellFormat(*cell, row, col);
    edit->setAlignment((format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    edit->setText(initialText.isNull() ? cell->GetText() : initialText);
    if (initialText.isNull())
        edit->selectAll();
    edit->setGeometry(rect.adjusted(0, 0, -1, -1));
    edit->installEventFilter(this);
    cell->SetState(cell->GetState() | GVIS_EDITING);
    m_edit = edit;
    edit->show();
    edit->setFocus();
    return true;
}

void CGridCtrl::EndEditing()
{
    FinishEdit(true);
}

void CGridCtrl::CancelEditing()
{
    FinishEdit(false);
}

void CGridCtrl::FinishEdit(bool keep)
{
    if (!m_edit || m_ending)
        return;
    m_ending = true;
    QLineEdit* edit = m_edit;
    const QString text = edit->text();
    const CCellID at = m_editCell;
    m_edit = nullptr;
    m_editCell = {};
    edit->removeEventFilter(this);
    edit->hide();
    edit->deleteLater();
    if (CGridCell* cell = StoredCell(at.row, at.col)) {
        if (keep)
            OnEndEditCell(at.row, at.col, text);
        else
            cell->SetState(cell->GetState() & ~GVIS_EDITING);
    }
    if (CGridCell* cell = StoredCell(at.row, at.col))
        cell->SetState(cell->GetState() & ~GVIS_EDITING);
    m_ending = false;
    if (hasFocus() || !QApplication::focusWidget())
        setFocus();
    Invalidate();
}

void CGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    if (CGridCell* cell = StoredCell(row, col)) {
        cell->OnEndEdit();
        cell->SetText(text);
    }
    RedrawCell(row, col);
}

bool CGridCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                EndEditing();
                return true;
            case Qt::Key_Escape:
                CancelEditing();
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Tab:
                EndEditing();
                MoveFocus(key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0,
                          key->key() == Qt::Key_Tab ? 1 : 0, false);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            EndEditing();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// --- sizing -----------------------------------------------------------------

int CGridCtrl::ColumnDividerAt(const QPoint& point) const
{
    if (RowAtY(point.y()) < 0 || RowAtY(point.y()) >= m_fixedRows)
        return -1;
    // The last shown column whose right edge is within reach.
    int found = -1;
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (m_colWidths[size_t(col)] == 0)
            continue;
        const int right = ColLeft(col) + m_colWidths[size_t(col)];
        if (col >= m_fixedCols && right <= GetFixedColumnWidth())
            continue;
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
    int from = 0;
    int to = GetRowCount() - 1;
    if (type == GVS_HEADER)
        to = m_fixedRows - 1;
    else if (type == GVS_DATA)
        from = m_fixedRows;
    int width = 0;
    for (int row = from; row <= to; ++row)
        if (CGridCell* cell = col < kSpanColumn || !IsRowSpanned(row) ? ReadCell(row, col) : nullptr)
            width = qMax(width, cell->GetCellExtent(*this, row, col).width());
    if (width <= 0)
        return false;
    return SetColumnWidth(col, width);
}

void CGridCtrl::AutoSizeColumns(int type)
{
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
    AutoSizeColumns(type);
    AutoSizeRows();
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
    return record;
}

void CGridCtrl::SendCacheHint()
{
    const auto [first, last] = VisibleRows();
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
    m_fontIndex.remove(entry.font);
    entry = FontEntry();
    entry.font = entry.drawFont = base;
    entry.metrics = QFontMetrics(base);
    m_fontIndex.insert(base, 0);
    for (size_t i = 1; i < m_fonts.size(); ++i)
        if (m_fonts[i].symbol) {
            m_fonts[i].drawFont.setFamily(base.family());
            m_fonts[i].metrics = QFontMetrics(m_fonts[i].drawFont);
            m_fonts[i].widths->clear();
        }
    if (m_defaults[Data].FontIndex() == 0)
        m_defaultRowHeight = entry.metrics.height() + 2 * qMax(0, m_defaults[Data].GetMargin()) + 1;
    Invalidate();
}

void CGridCtrl::scrollContentsBy(int, int)
{
    if (m_edit)
        EndEditing();
    viewport()->update();
}

void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: MoveFocus(-1, 0, shift); return;
    case Qt::Key_Down: MoveFocus(1, 0, shift); return;
    case Qt::Key_Left: MoveFocus(0, -1, shift); return;
    case Qt::Key_Right: MoveFocus(0, 1, shift); return;
    case Qt::Key_PageUp: MoveFocus(-1, 0, shift, true); return;
    case Qt::Key_PageDown: MoveFocus(1, 0, shift, true); return;
    case Qt::Key_Home: MoveFocus(ctrl ? 1 : 0, ctrl ? 0 : 1, shift, false, true, false); return;
    case Qt::Key_End: MoveFocus(ctrl ? 1 : 0, ctrl ? 0 : 1, shift, false, false, true); return;
    case Qt::Key_F2:
        if (m_focus.IsValid())
            EditCell(m_focus.row, m_focus.col);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint() && m_focus.IsValid()) {
        if (EditCell(m_focus.row, m_focus.col, text))
            return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (m_edit)
        EndEditing();
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int divider = ColumnDividerAt(pos);
    if (divider >= 0) {
        m_mouseMode = MouseMode::SizingColumn;
        m_sizingCol = divider;
        m_sizingStartX = pos.x();
        m_sizingStartWidth = GetColumnWidth(divider);
        return;
    }
    const CCellID cell = GetCellFromPt(pos);
    if (!cell.IsValid())
        return;
    SelectAt(cell, event->modifiers() & Qt::ShiftModifier);
    if (!IsCellFixed(cell.row, cell.col))
        m_mouseMode = MouseMode::Selecting;
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_mouseMode) {
    case MouseMode::SizingColumn: {
        const int least = m_allowColHide ? 0 : 1;
        SetColumnWidth(m_sizingCol, qMax(least, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    case MouseMode::Selecting: {
        CCellID cell = GetCellFromPt(pos);
        if (cell.IsValid() && !IsCellFixed(cell.row, cell.col) && !(cell == m_focus)) {
            SelectAt(cell, true);
            EnsureVisible(cell.row, cell.col);
        }
        return;
    }
    default:
        viewport()->setCursor(ColumnDividerAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        break;
    }
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_mouseMode = MouseMode::Nothing;
    m_sizingCol = -1;
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const int divider = ColumnDividerAt(pos);
    if (divider >= 0) {
        AutoSizeColumn(divider);
        m_mouseMode = MouseMode::Nothing;
        return;
    }
    const CCellID cell = GetCellFromPt(pos);
    if (cell.IsValid())
        SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

void CGridCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The owner shows the menu.
    event->ignore();
}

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

// --- printing ---------------------------------------------------------------

void CGridCtrl::SetPrintScaleFactor(double factor)
{
    if (factor > 0.01 && factor <= 10.0)
        m_printScale = factor;
}

bool CGridCtrl::StartPage(PrintInfo& info)
{
    if (info.pagesStarted > 0 && info.device && !info.device->newPage())
        return false;
    ++info.pagesStarted;
    return true;
}

int CGridCtrl::EndPage(PrintInfo& info)
{
    return info.device ? 1 : 0;
}

bool CGridCtrl::Print(QPrinter* printer)
{
    if (!printer)
        return false;
    if (m_edit)
        EndEditing();
    QPainter painter;
    if (!painter.begin(printer)) {
        qCWarning(lcGrid) << "cannot print to" << printer->printerName() << printer->outputFileName();
        return false;
    }
    PrintInfo info;
    info.device = printer;
    OnBeginPrinting(painter, info);
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        if (!StartPage(info))
            break;
        info.currentPage = page;
        OnPrint(painter, info);
        info.continuePrinting = EndPage(info) > 0;
    }
    OnEndPrinting(painter, info);
    painter.end();
    return true;
}

void CGridCtrl::OnBeginPrinting(QPainter& painter, PrintInfo& info)
{
    if (!info.device)
        info.device = dynamic_cast<QPagedPaintDevice*>(painter.device());
    QPaintDevice* device = painter.device();
    const double dpi = device ? device->logicalDpiX() / kScreenDpi : 1.0;
    info.pageRect = device ? QRect(0, 0, device->width(), device->height()) : QRect(0, 0, 794, 1123);
    const int band = int(m_fonts[0].metrics.height() * 2.2 * dpi);
    m_print = {};
    m_print.header = QRect(info.pageRect.left(), info.pageRect.top(), info.pageRect.width(), band);
    m_print.footer = QRect(info.pageRect.left(), info.pageRect.bottom() - band + 1, info.pageRect.width(), band);
    m_print.body = QRect(info.pageRect.left(), m_print.header.bottom() + 1 + band / 4, info.pageRect.width(),
                         m_print.footer.top() - m_print.header.bottom() - 1 - band / 2);

    const int width = qMax(1, GetVirtualWidth());
    m_print.scale = m_printFixedScale ? dpi * m_printScale : double(m_print.body.width()) / width;
    const double s = m_print.scale;
    const int pageW = int(m_print.body.width() / s) - GetFixedColumnWidth();
    const int pageH = int(m_print.body.height() / s) - GetFixedRowHeight();

    auto paginate = [](const std::vector<int>& sizes, int first, int count, int room) {
        std::vector<std::pair<int, int>> pages;
        int start = -1, last = -1, used = 0;
        for (int i = first; i < count; ++i) {
            const int size = sizes[size_t(i)];
            if (size == 0)
                continue;
            if (start >= 0 && used + size > room) {
                pages.push_back({start, last});
                start = -1;
                used = 0;
            }
            if (start < 0)
                start = i;
            last = i;
            used += size;
        }
        if (start >= 0)
            pages.push_back({start, last});
        if (pages.empty())
            pages.push_back({first, first - 1});
        return pages;
    };
    m_print.rowPages = paginate(m_rowHeights, m_fixedRows, GetRowCount(), qMax(1, pageH));
    m_print.colBands = paginate(m_colWidths, m_fixedCols, GetColumnCount(), qMax(1, pageW));
    info.fromPage = 1;
    info.toPage = int(m_print.rowPages.size() * m_print.colBands.size());
}

void CGridCtrl::OnPrint(QPainter& painter, PrintInfo& info)
{
    if (m_print.rowPages.empty())
        return;
    const int index = qBound(0, info.currentPage - 1, info.toPage - 1);
    const auto& rows = m_print.rowPages[size_t(index) % m_print.rowPages.size()];
    const auto& cols = m_print.colBands[size_t(index) / m_print.rowPages.size()];
    painter.save();
    PrintHeader(painter, info, m_print.header);
    painter.restore();
    painter.save();
    painter.setClipRect(m_print.body);
    painter.translate(m_print.body.topLeft());
    painter.scale(m_print.scale, m_print.scale);
    PrintRows(painter, rows.first, rows.second, cols.first, cols.second, QPoint(1, 1));
    painter.restore();
    painter.save();
    PrintFooter(painter, info, m_print.footer);
    painter.restore();
}

void CGridCtrl::OnEndPrinting(QPainter&, PrintInfo&)
{
    m_print = {};
}

void CGridCtrl::PrintRows(QPainter& painter, int fromRow, int toRow, int fromCol, int toCol, QPoint origin)
{
    std::vector<int> rowList, colList;
    for (int r = 0; r < m_fixedRows; ++r)
        if (m_rowHeights[size_t(r)] > 0)
            rowList.push_back(r);
    for (int r = fromRow; r <= toRow; ++r)
        if (m_rowHeights[size_t(r)] > 0)
            rowList.push_back(r);
    for (int c = 0; c < m_fixedCols; ++c)
        if (m_colWidths[size_t(c)] > 0)
            colList.push_back(c);
    for (int c = fromCol; c <= toCol; ++c)
        if (m_colWidths[size_t(c)] > 0)
            colList.push_back(c);
    if (rowList.empty() || colList.empty())
        return;
    std::vector<int> xs, ys;
    int x = origin.x();
    for (int c : colList) {
        xs.push_back(x);
        x += m_colWidths[size_t(c)];
    }
    int y = origin.y();
    for (int r : rowList) {
        ys.push_back(y);
        y += m_rowHeights[size_t(r)];
    }
    const QRect area(origin, QPoint(x - 1, y - 1));
    painter.setClipRect(area.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    // Lines first, one grid pixel wide; a cell printed across others covers
    // the lines between them.
    const QColor line = m_printColours ? m_lineColour.darker(130) : QColor(0x90, 0x90, 0x90);
    const bool hLines = m_gridLines & GVL_HORZ;
    const bool vLines = m_gridLines & GVL_VERT;
    for (size_t i = 0; i < rowList.size(); ++i)
        if (hLines || rowList[i] < m_fixedRows)
            painter.fillRect(QRect(origin.x(), ys[i] + m_rowHeights[size_t(rowList[i])] - 1, x - origin.x(), 1), line);
    const int headerBottom = m_fixedRows > 0 && !rowList.empty() && rowList.front() < m_fixedRows
                                 ? ys[0] + GetFixedRowHeight() : origin.y();
    for (size_t j = 0; j < colList.size(); ++j) {
        const int right = xs[j] + m_colWidths[size_t(colList[j])] - 1;
        if (vLines || colList[j] < m_fixedCols)
            painter.fillRect(QRect(right, origin.y(), 1, y - origin.y()), line);
        else
            painter.fillRect(QRect(right, origin.y(), 1, headerBottom - origin.y()), line);
    }
    for (size_t i = 0; i < rowList.size(); ++i) {
        const int row = rowList[i];
        const bool spanned = IsRowSpanned(row);
        for (size_t j = 0; j < colList.size(); ++j) {
            const int col = colList[j];
            if (spanned && col >= kSpanColumn) {
                // The spanning cell across the rest of the printed row.
                if (CGridCell* cell = GetCell(row, kSpanColumn))
                    cell->PrintCell(painter, *this, row, kSpanColumn,
                                    QRect(xs[j], ys[i], x - xs[j], m_rowHeights[size_t(row)]).adjusted(0, 0, -1, -1));
                break;
            }
            CGridCell* cell = GetCell(row, col);
            if (!cell)
                continue;
            const QRect rect(xs[j], ys[i], m_colWidths[size_t(col)], m_rowHeights[size_t(row)]);
            cell->PrintCell(painter, *this, row, col, rect.adjusted(0, 0, -1, -1));
        }
    }
    // The outer frame's top and left, just outside the cells.
    painter.fillRect(QRect(origin.x() - 1, origin.y() - 1, x - origin.x() + 1, 1), line);
    painter.fillRect(QRect(origin.x() - 1, origin.y() - 1, 1, y - origin.y() + 1), line);
}

QFont CGridCtrl::PageFont(const QPainter& painter, bool bold) const
{
    QFont font = m_fonts[0].font;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() / kScreenDpi : 1.0;
    font.setPixelSize(qMax(1, int(font.pixelSize() * dpi + 0.5)));
    font.setBold(bold);
    return font;
}

void CGridCtrl::PrintHeader(QPainter& painter, PrintInfo&, const QRect& rect)
{
    if (m_printTitle.isEmpty())
        return;
    painter.setFont(PageFont(painter, true));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_printTitle);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void CGridCtrl::PrintFooter(QPainter& painter, PrintInfo& info, const QRect& rect)
{
    painter.setFont(PageFont(painter, false));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                     tr("Page %1 of %2").arg(info.currentPage).arg(info.toPage));
}

} // namespace halv
