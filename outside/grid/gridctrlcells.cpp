// The grid's cells: made on first write from a pool, read, given their look,
// and resolved against the region defaults and the grid's tables.

#include "outside/grid/gridctrl.h"
#include "outside/grid/gridctrlparts.h"

#include <algorithm>

namespace halv {

using namespace gridparts;

// --- cells ------------------------------------------------------------------

void CGridCtrl::SetCellStorage(bool on)
{
    m_storage = on;
    if (!on) {
        // Rows hold bare pointers, so their cells go back to the pool before the rows are cleared;
        // otherwise the pool would go on counting them as live and their slots could not be
        // reused. The row count comes from m_rowHeights and stays as it was.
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
    // EnsureRow drops the pending flag before it calls PrepareRow, so PrepareRow can write this
    // row's cells through here without recursing.
    EnsureRow(row);
    auto& cells = m_rows[size_t(row)].cells;
    if (cells.size() <= size_t(col)) {
        // Room for a few more at once: owners write a row left to right.
        constexpr size_t kFirstRoom = 8;
        // With 20 columns, a write to column 0 makes room for 8, one to column 8 for 16, and one
        // to column 16 asks for 32 and is cut to 20. A valid column is below the column count, so
        // the cut still leaves room for it.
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
    // This also keeps the resize below from lengthening a short row: 8 entries with from at 12
    // stay 8.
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
        // m_usedInLast starts at kBlockCells, so the first call takes this branch and makes a
        // block before m_blocks.back() is used.
        if (m_usedInLast == kBlockCells) {
            // The bytes are left uninitialised; a slot becomes a cell only by the placement new
            // below. When m_blocks grows it moves the block pointers, not the blocks, so cell
            // addresses hold.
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
    // The cell was built at the slot's first byte, so its address is also the slot's address.
    if (--m_live > 0) {
        m_free.push_back(reinterpret_cast<CellSlot*>(cell));
        return;
    }
    // Every slot is free: the blocks stay for the grid's next fill (handing
    // them back and asking again cost more than the fill), their slots taken
    // in address order as a fill walks them best. They go with the grid.
    m_free.clear();
    // Pushed from last to first because Make pops from the back. With two blocks and 10 slots used
    // in the second, slots 9 to 0 of block 1 go in, then 1023 to 0 of block 0, so block 0 slot 0
    // is handed out first. Slots not yet handed out stay off the stack, as m_usedInLast still
    // covers them.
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
    EnsureRow(row);
    // Without storage m_rows is empty and must not be indexed; the virtual GetCell answers
    // instead.
    if (!m_storage)
        return GetCell(row, col);
    const auto& cells = m_rows[size_t(row)].cells;
    if (size_t(col) < cells.size() && cells[size_t(col)])
        return std::launder(cells[size_t(col)]);
    // One blank cell is shared by the whole grid, and callers compare against its address to tell
    // a cell never written from a real one.
    return &m_blank;
}

int CGridCtrl::CellColumnEnd(int row)
{
    if (row < 0 || row >= GetRowCount())
        return 0;
    EnsureRow(row);
    // A fixed row counts at full width, and without storage a cell may come back for any column.
    if (!m_storage || row < m_fixedRows)
        return GetColumnCount();
    // An upper bound, since entries below it may still be null. With 200 columns, 2 of them fixed,
    // a row with room for 8 cells gives 8 and an untouched row gives 2.
    return std::min(GetColumnCount(), std::max(int(m_rows[size_t(row)].cells.size()), m_fixedCols));
}

CGridCell* CGridCtrl::GetCell(int row, int col)
{
    // Asking makes the cell, so code that only reads goes through ReadCell or FindCell.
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
    // A font 13 pixels high with a margin of 4 gives 13 + 8 + 1 = 22. A negative margin counts as
    // 0. Rows that already exist keep their heights here.
    if (!fixedRow && !fixedCol)
        m_defaultRowHeight = m_fonts[size_t(cell->FontIndex())].metrics.height() + 2 * qMax(0, cell->GetMargin()) + 1;
    Invalidate();
}

bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    // No text where none was: nothing to make.
    if (text.isEmpty() && ReadCell(row, col) == &m_blank)
        return true;
    // An empty text for a cell out of range also gets here, because ReadCell answers null for it
    // and not the blank, so the result is false.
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
    // Index 0 is reserved for "no colour of its own"; the resolving methods below take it as a cue
    // to ask the region default, then the palette.
    if (!colour.isValid())
        return 0;
    // Alpha is part of the key, so two colours that differ only in alpha take two entries.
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
    // The flag is static, so the warning comes once for all grids together.
    if (!warned) {
        qCWarning(lcGrid) << "grid colour table full; using the nearest colour";
        warned = true;
    }
    int best = 1;
    int bestDistance = INT_MAX;
    // Distance is the sum of the red, green and blue differences: for (250,0,0), an entry
    // (255,0,0) scores 5 and beats (240,10,0) at 20. Entry 0 is skipped, and the first of equals
    // wins. The match is not indexed, so the same colour is searched for again next time.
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
    // Point sizes become pixels before the lookup, so 9 points at 96 dpi finds the entry for 12
    // pixels.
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
    // Measured with the face that is drawn, while entry.font keeps the face the caller gave.
    entry.metrics = QFontMetrics(entry.drawFont);
    // Growing the table may move its entries, so a FontEntry reference from CellFont or FontAt
    // must not be held across a call that can add a font.
    m_fonts.push_back(entry);
    m_fontIndex.insert(font, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

QFont CGridCtrl::MakeFont(const QString& face, int height, int weight, bool italic, bool underline, bool strikeOut)
{
    QFont f(face);
    // A height of -13 gives 13 pixels; 0 becomes 1, since a pixel size must be positive.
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
    // Characters are replaced one for one, so the length does not change.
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
    // Unlike an empty text, an invalid colour still makes the cell.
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
    // The cell's own entry only: the region default is not consulted, as it is in CellBackColour.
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
    // Resolved through the region default, and given as the caller set it, not as the substitute
    // face that is drawn.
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
    // Item data lives apart from the cells, so setting it neither makes a cell nor prepares a
    // pending row.
    Row& r = m_rows[size_t(row)];
    if (!r.data)
        r.data = std::make_unique<std::vector<qintptr>>(size_t(GetColumnCount()), 0);
    (*r.data)[size_t(col)] = data;
    return true;
}

qintptr CGridCtrl::GetItemData(int row, int col) const
{
    // 0 stands both for data never set and for a cell out of range.
    if (!m_storage || !ValidCell(row, col) || !m_rows[size_t(row)].data)
        return 0;
    return (*m_rows[size_t(row)].data)[size_t(col)];
}

bool CGridCtrl::SetItemState(int row, int col, unsigned state)
{
    // A plain state where none was set: nothing to make.
    if ((state & ~(GVIS_SELECTED | GVIS_FOCUSED)) == 0 && ReadCell(row, col) == &m_blank)
        return true;
    // An editing flag already on the cell is carried over below, so a state written during an edit
    // does not drop it.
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
    // Fixed, selected and focused are worked out on each call from the grid's counts and
    // selection, so they cannot go stale in the cell.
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
    // Read last, so a pending row is prepared only when no earlier test has ruled the cell out.
    const CGridCell* cell = ReadCell(row, col);
    return cell && !cell->IsReadOnly();
}

void CGridCtrl::SetRowSpanned(int row, bool spanned)
{
    if (row < 0 || row >= GetRowCount() || IsRowSpanned(row) == spanned)
        return;
    // Rows past the end of the vector read as not spanned, so it stays empty until the first span
    // and then grows to the full row count.
    if (m_spannedRows.size() <= size_t(row))
        m_spannedRows.resize(size_t(GetRowCount()), false);
    m_spannedRows[size_t(row)] = spanned;
}

void CGridCtrl::SetRowPending(int row, bool pending)
{
    if (row < 0 || row >= GetRowCount() || IsRowPending(row) == pending)
        return;
    if (m_pendingRows.size() <= size_t(row))
        m_pendingRows.resize(size_t(GetRowCount()), false);
    // Setting the flag again makes PrepareRow run once more at the next use; clearing it here
    // skips that call.
    m_pendingRows[size_t(row)] = pending;
}

bool CGridCtrl::SwapRows(int row1, int row2)
{
    if (row1 < 0 || row2 < 0 || row1 >= GetRowCount() || row2 >= GetRowCount())
        return false;
    if (row1 == row2)
        return true;
    // Only the vectors and data pointers change places; the cells keep their addresses.
    if (m_storage)
        std::swap(m_rows[size_t(row1)], m_rows[size_t(row2)]);
    std::swap(m_rowHeights[size_t(row1)], m_rowHeights[size_t(row2)]);
    // The setters are used because the flag vector may be too short for either row. If row 3 is
    // spanned and row 5 is not, first is true, row 3 is cleared and row 5 set.
    if (IsRowSpanned(row1) != IsRowSpanned(row2)) {
        const bool first = IsRowSpanned(row1);
        SetRowSpanned(row1, !first);
        SetRowSpanned(row2, first);
    }
    // The pending state moves with the row, so PrepareRow will later be called with the new row
    // number.
    if (IsRowPending(row1) != IsRowPending(row2)) {
        const bool first = IsRowPending(row1);
        SetRowPending(row1, !first);
        SetRowPending(row2, first);
    }
    NoteSizesChanged();
    return true;
}

QColor CGridCtrl::CellBackColour(const CGridCell& cell, int row, int col, bool printing) const
{
    const bool fixed = IsCellFixed(row, col);
    if (printing && !m_printColours)
        return fixed ? QColor(0xE4, 0xE4, 0xE4) : QColor(Qt::white);
    // The focus cell keeps its own colours inside a selection, which sets it apart. The Active
    // group keeps the highlight the same when the window is inactive.
    if (!printing && !fixed && IsCellSelected(row, col) && !(m_focus == CCellID{row, col}))
        return palette().color(QPalette::Active, QPalette::Highlight);
    int index = cell.BackIndex();
    if (index == 0)
        index = DefaultCellFor(row, col).BackIndex();
    QColor c = index ? m_colours[size_t(index)]
                     : palette().color(fixed ? QPalette::Button : QPalette::Base);
    // The inequality holds for row and column headers but not for the corner. With one fixed row
    // and column and the focus at (5,3), cells (0,3) and (5,0) are darkened and (0,0) is not.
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
    // The same test as in CellBackColour; the two must agree, or highlighted text could land on a
    // normal background.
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
    // HasFormat decides, not a comparison with 0, so a cell's own format of 0 is not taken for an
    // unset one.
    return cell.HasFormat() ? cell.GetFormat() : DefaultCellFor(row, col).GetFormat();
}

int CGridCtrl::CellMargin(const CGridCell& cell, int row, int col) const
{
    const int m = cell.GetMargin();
    // A margin of 0 is a real setting and ends the search; a negative one falls to the region
    // default, and a negative default gives 0.
    return m >= 0 ? m : qMax(0, DefaultCellFor(row, col).GetMargin());
}

} // namespace halv
