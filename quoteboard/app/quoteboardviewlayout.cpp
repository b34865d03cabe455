// The grid's layout and look: rebuilt from the document, row heights,
// fonts, alignment and colours per cell, and columns sized to fit.

#include "quoteboard/app/quoteboardview.h"

#include "common/feedlinkstate.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/columncatalog.h"

namespace halv {

using namespace qbapp;

namespace {
// Red sits in the lowest byte and blue in the third, so 0x00FF8000 gives red 0, green 128 and blue
// 255. The top byte is ignored.
QColor FromColorRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Adding half the divisor rounds to the nearest pixel. At 96 pixels and 72 points to the inch, 11
// points give (1056 + 36) / 72 = 15, where plain division would give 14.
int PixelHeight(int pointSize)
{
    return (pointSize * qb::kDefaultLogPixelsY + qb::kPointsPerInch / 2) / qb::kPointsPerInch;
}

unsigned FormatOf(int alignment, bool ellipsis)
{
    // DT_BOTTOM takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an "&" in a
    // text from being drawn as an underline.
    unsigned format = DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
    // Any value other than centre or right falls back to left.
    format |= alignment == qb::kCenter ? DT_CENTER : alignment == qb::kRight ? DT_RIGHT : DT_LEFT;
    if (ellipsis)
        format |= DT_END_ELLIPSIS;
    return format;
}

} // namespace

// Brings the grid in line with the document after a change of structure. Sizes, caches and formats
// are set up first; then each row is either written at once or, if it is plain, only noted in the
// caches, for MakeRowCells to complete when the grid asks for it. Callers that need quote values
// follow with RefreshAllSymbols.
void CQuoteboardView::RebuildGrid()
{
    CQuoteboardDoc& d = m_document;
    // The earlier state is put back at the end, so a rebuild during a load does not end the
    // loading state too soon.
    const bool wasLoading = d.IsLoading();
    d.SetLoading(true);
    const CColumnMap& columns = d.tables.columns;
    const int columnCount = columns.GetCount();
    const int lastShown = columns.GetLastShownPosition();
    m_grid->SetRedraw(false);
    m_grid->SetColumnCount(columnCount);
    m_grid->SetRowCount(WantedRows());
    // Read back from the grid, since the caches and loops below must match the rows it really has.
    const int rowCount = m_grid->GetRowCount();
    // Every cell is written again: the cache starts over.
    d.ResizeCellStates(rowCount, CachedColumns());
    d.InvalidateRefreshCache();
    // Comment rows are drawn across again below; the others are plain rows.
    for (int r = 0; r < rowCount; ++r)
        m_grid->SetRowSpanned(r, false);
    // Needs the row and column counts set above, and creates the m_rowFormat flags that the row
    // loop adds to.
    FormatAllCells();
    m_grid->SetGridLines(d.showGridLines ? GVL_BOTH : GVL_NONE);
    m_grid->SetFixedRowCount(1);
    // A file's "LockedColumns" may name more columns than are shown.
    m_grid->SetFixedColumnCount(qBound(0, d.lockedColumns, qMax(0, lastShown)) + 1);
    m_grid->SetSortColumn(d.autoSort ? d.sortColumn : -1);
    m_grid->SetSortAscending(d.sortAscending);

    for (int c = 0; c <= lastShown && c < columnCount; ++c) {
        if (c > 0)
            SetCellText(0, c, columns.GetNameAt(c), kStateSame);
    }
    const int symbolPosition = d.symbolId >= 0 ? columns.GetPosition(d.symbolId) : -1;
    // Rows holding a formula: the formula map is asked only in those.
    std::vector<bool> formulaRows(size_t(rowCount), false);
    // One pass over the formulas marks their rows. A formula beyond the grid's last row is passed
    // over, which also keeps the index within the vector.
    for (const auto& [key, formula] : d.formulas.Formulas())
        if (const int row = FormulaKeyRow(key); row < rowCount)
            formulaRows[size_t(row)] = true;
    const int notesPosition = d.notesId >= 0 ? columns.GetPosition(d.notesId) : -1;
    const int alertsPosition = d.alertsId >= 0 ? columns.GetPosition(d.alertsId) : -1;
    const CCellID focus = m_grid->GetFocusCell();
    const int shownColumns = qMin(lastShown + 1, columnCount);
    m_pendingSymbols.assign(size_t(rowCount), QString());
    m_pendingSymbolColumn = symbolPosition;
    // Rows added here start with an empty owner, so a symbol in one of them counts as moved.
    m_rowSymbols.resize(size_t(rowCount));
    for (int r = 1; r < rowCount; ++r) {
        const bool symbolRow = d.tables.symbols.IsSymbolRow(r);
        const bool hasFormulas = formulaRows[size_t(r)];
        const bool annotationRow = IsAnnotationRow(r);
        // A row whose cells may hold the texts of another row, one that stood
        // here before a sort, an insert or a delete: they are emptied, as the
        // cache is. A symbol's own row keeps them until its next refresh.
        QString owner = symbolRow ? d.tables.symbols.GetSymbolAt(r) : QString();
        // Rows without a symbol count as moved each time, because nothing tells whose texts their
        // cells hold.
        const bool moved = !symbolRow || m_rowSymbols[size_t(r)] != owner;
        m_rowSymbols[size_t(r)] = std::move(owner);
        // A row of a symbol or of nothing goes into the caches only: its
        // cells are made when the grid first uses the row.
        const bool plain = !annotationRow && !hasFormulas && shownColumns > 1
                           && !(m_grid->IsTyping() && focus.row == r)
                           && !(notesPosition >= 0 && notesPosition < shownColumns
                                && !d.tables.notes.GetNote(r).isEmpty())
                           && !(alertsPosition >= 0 && alertsPosition < shownColumns && symbolRow);
        // Both the format flags and the text cache must reach this row; otherwise it is written
        // directly below.
        if (plain && size_t(r) < m_rowFormat.size() && size_t(r) < d.cellTexts.size()) {
            auto texts = d.cellTexts[size_t(r)];
            auto states = d.cellStates[size_t(r)];
            const int cached = qMin(shownColumns, int(texts.size()));
            if (cached > 0)
                texts[0] = QString::number(r);
            for (int c = 0; c < cached; ++c)
                states[size_t(c)] = kStateSame;
            if (symbolRow && symbolPosition > 0 && symbolPosition < cached) {
                QString symbol = d.tables.symbols.GetSymbolAt(r);
                texts[size_t(symbolPosition)] = symbol;
                // The symbol also waits here, as MakeRowCells reads the cached texts only for
                // moved rows.
                m_pendingSymbols[size_t(r)] = std::move(symbol);
            }
            m_rowFormat[size_t(r)] |= moved ? kCellsPending | kCellsMoved : kCellsPending;
            continue;
        }
        for (int c = 0; c <= lastShown && c < columnCount; ++c) {
            if (c == 0) {
                SetCellText(r, 0, QString::number(r), kStateSame);
                continue;
            }
            // Reached at column 1: the annotation takes the whole row, so the remaining columns
            // are skipped.
            if (annotationRow) {
                ShowAnnotationRow(r, d.tables.annotations.GetText(r));
                break;
            }
            // The cell being typed in keeps its text, or a rebuild would wipe the user's input.
            if (moved && !(m_grid->IsTyping() && focus.row == r && focus.col == c))
                m_grid->SetItemText(r, c, QString());
            const int id = columns.GetIdAt(c);
            // The order sets which content wins: a formula comes before the note, the alert mark
            // and the symbol.
            if (hasFormulas && d.formulas.Formulas().count(MakeFormulaKey(r, c)))
                StoreCellText(r, c, d.formulas.GetFormulaCellText(r, c, d.tables.settings.GetPrecision(r, c)),
                              kStateSame, false);
            else if (id == d.notesId && d.notesId >= 0)
                StoreCellText(r, c, d.tables.notes.GetNote(r), kStateSame, false);
            else if (id == d.alertsId && d.alertsId >= 0 && symbolRow)
                StoreCellText(r, c,
                              d.alerts.GetAlertCount(d.tables.symbols.GetSymbolAt(r), CAlertsMap::kLive) > 0
                                  ? QStringLiteral("!")
                                  : QString(),
                              kStateSame, false);
            else if (c == symbolPosition && symbolRow)
                StoreCellText(r, c, d.tables.symbols.GetSymbolAt(r), kStateSame, false);
            else
                StoreCellState(r, c, kStateSame, false);
            // Quote cells of symbol rows are the feed's.
            unsigned state = m_grid->GetItemState(r, c) & ~GVIS_READONLY;
            // The flag was cleared just above, so a row that has lost its symbol becomes editable
            // again.
            if (symbolRow && d.symbolId >= 0 && id > d.symbolId && id <= qb::kLatestHeadlineId)
                state |= GVIS_READONLY;
            m_grid->SetItemState(r, c, state);
        }
    }
    // Every row's look, and the cells left above, when the grid first needs them.
    for (int r = 0; r < rowCount; ++r)
        m_grid->SetRowPending(r);
    // Comes after the loop, since it measures the last row's number.
    FitRowNumbers();
    m_grid->SetRedraw(true);
    d.SetLoading(wasLoading);
    if (CMainFrame* frame = d.Frame())
        frame->UpdateToggles();
}

// The order matters: FormatRow sets the row's whole flag byte to zero, and with it the pending,
// moved and symbol bits that MakeRowCells still has to read.
void CQuoteboardView::PrepareRow(int row)
{
    MakeRowCells(row);
    FormatRow(row);
}

// Writes the cells of a row that RebuildGrid only noted: number, symbol, cached texts, colours and
// the read-only flag. It does so once per rebuild, as the pending bit is cleared.
void CQuoteboardView::MakeRowCells(int r)
{
    if (r < 1 || size_t(r) >= m_rowFormat.size() || !(m_rowFormat[size_t(r)] & kCellsPending))
        return;
    // Cleared before any cell is touched, so a further call for this row stops at the check above.
    m_rowFormat[size_t(r)] &= ~kCellsPending;
    const bool symbolRow = m_rowFormat[size_t(r)] & kFormatSymbolRow;
    m_grid->SetItemText(r, 0, QString::number(r));
    const int shown = qMin(int(m_formatColumns.size()), m_grid->GetColumnCount());
    // Cells that hold another row's texts show the cache's instead.
    const auto& texts = m_document.cellTexts;
    // Without the moved bit the cells still hold this symbol's own texts and are left as they are.
    const bool moved = (m_rowFormat[size_t(r)] & kCellsMoved) && size_t(r) < texts.size();
    m_rowFormat[size_t(r)] &= ~kCellsMoved;
    for (int c = 1; c < shown; ++c) {
        // The waiting symbol is taken out of the list, so it is used once. This case comes first,
        // so the symbol column does not depend on the cache.
        if (c == m_pendingSymbolColumn && symbolRow && size_t(r) < m_pendingSymbols.size())
            m_grid->SetItemText(r, c, std::exchange(m_pendingSymbols[size_t(r)], QString()).left(qb::kMaxShownText));
        else if (moved && size_t(c) < texts[size_t(r)].size())
            m_grid->SetItemText(r, c, texts[size_t(r)][size_t(c)].left(qb::kMaxShownText));
        ApplyColours(r, c, kStateSame, false);
        unsigned state = m_grid->GetItemState(r, c) & ~GVIS_READONLY;
        // The quote flag was worked out by FormatAllCells with the same id range that RebuildGrid
        // uses for rows it writes directly.
        if (symbolRow && m_formatColumns[size_t(c)].quote)
            state |= GVIS_READONLY;
        m_grid->SetItemState(r, c, state);
    }
}

// Prepares formatting without giving any cell its font: it sets heights and widths, empties the
// colour and font caches, records each shown column's traits and marks each row pending. FormatRow
// works from these records, so a change to columns or display options shows only after this has
// run again.
void CQuoteboardView::FormatAllCells()
{
    CQuoteboardDoc& d = m_document;
    CSettings& settings = d.tables.settings;
    const CColumnMap& columns = d.tables.columns;
    const int rows = m_grid->GetRowCount();
    const int lastShown = qMin(columns.GetLastShownPosition(), m_grid->GetColumnCount() - 1);
    // One pair of background and text colour indexes for each colour kind, with -1 for not yet
    // looked up. ApplyColours uses the kind as index, so the array must have room for each kind it
    // caches.
    std::array<std::pair<int, int>, 5> unknown;
    unknown.fill({-1, -1});
    m_colourCache.assign(size_t(qMax(0, lastShown + 1)), unknown);
    for (int r = 0; r < rows; ++r)
        m_grid->SetRowHeight(r, settings.GetRowHeight(r));
    // The last row is the entry row, kept in the grid but given no height.
    if (rows > 0)
        m_grid->SetRowHeight(rows - 1, 0);
    // Columns past the last shown one remain in the grid and are hidden by zero width.
    for (int c = lastShown + 1; c < m_grid->GetColumnCount(); ++c)
        m_grid->SetColumnWidth(c, 0);

    m_formatFonts.clear();
    m_formatEllipsis = d.showEllipsis;
    m_formatDefaultAlignment = d.useDefaultAlignment;
    m_formatColumns.clear();
    m_formatColumns.reserve(size_t(qMax(0, lastShown + 1)));
    for (int c = 0; c <= lastShown; ++c) {
        const int id = columns.GetIdAt(c);
        // The test for id >= 0 keeps a column without an id from matching a tick column that is
        // absent and has a negative id too. The empty braces leave the shared looks unset until
        // FormatRow needs them.
        m_formatColumns.push_back({id, columns.GetNameAt(c), (id == d.tickTrendId || id == d.bidTickId) && id >= 0,
                                   {}, d.symbolId >= 0 && id > d.symbolId && id <= qb::kLatestHeadlineId});
        m_grid->SetColumnWidth(c, columns.GetWidthAt(c));
    }
    // The cells get their look when first drawn, printed or measured (a
    // long list's open waited for every row's); each row as it is now.
    m_rowFormat.assign(size_t(qMax(0, rows)), 0);
    for (int r = 0; r < rows; ++r) {
        unsigned char& kind = m_rowFormat[size_t(r)];
        kind = kFormatPending;
        // The header shares this bit because its cells, like those of annotations, must not use
        // the shared column looks. FormatRow tells the two apart by row number.
        if (r == 0 || IsAnnotationRow(r))
            kind |= kFormatAnnotation;
        if (d.tables.symbols.IsSymbolRow(r))
            kind |= kFormatSymbolRow;
    }
}

// Gives a row's cells their font and alignment, once after each FormatAllCells. Most of the cost
// is avoided by sharing: cells without own settings reuse one look per column.
void CQuoteboardView::FormatRow(int r)
{
    if (r < 0 || size_t(r) >= m_rowFormat.size() || !(m_rowFormat[size_t(r)] & kFormatPending))
        return;
    const unsigned char kind = m_rowFormat[size_t(r)];
    // Clears the remaining bits as well, which is why the row kind is copied first and
    // MakeRowCells must have run before.
    m_rowFormat[size_t(r)] = 0;
    CSettings& settings = m_document.tables.settings;
    // Fonts by face, size and style, each placed in the grid's table once.
    auto fontIndex = [&](const CSettings::FontInfo& info, bool bold, bool italic, const QString& face) {
        // Size and style are part of the key: the face "Symbol" at 10 points, bold and upright,
        // gives "Symbol/10bn".
        const QString key = face + QLatin1Char('/') + QString::number(info.pointSize) + (bold ? u'b' : u'n')
                            + (italic ? u'i' : u'n');
        auto it = m_formatFonts.find(key);
        if (it == m_formatFonts.end())
            it = m_formatFonts.insert(key, m_grid->FontIndex(CGridCtrl::MakeFont(
                                               face, PixelHeight(info.pointSize),
                                               bold ? kFontWeightBold : kFontWeightNormal, italic)));
        return *it;
    };
    const bool annotation = r > 0 && (kind & kFormatAnnotation);
    const bool symbolRow = kind & kFormatSymbolRow;
    // The look of a cell from its settings.
    auto lookOf = [&](int c, const FormatColumn& column) {
        const CSettings::FontInfo info = settings.GetFont(r, c);
        // Header and row numbers are bold and centred, whatever weight or alignment the settings
        // hold.
        if (r == 0 || c == 0)
            return CellLook{fontIndex(info, true, false, info.face), FormatOf(qb::kCenter, false)};
        const QString symbolFace = QStringLiteral("Symbol");
        // The tick columns draw their arrows with the Symbol font, but only in symbol rows;
        // elsewhere the cell's own face applies.
        const QString& face = column.arrows && symbolRow ? symbolFace : info.face;
        const auto [own, alignment] = settings.GetAlignment(r, c);
        int align = alignment;
        // An alignment set for the cell wins. The default by column is used only when there is
        // none and the option is on.
        if (!own && m_formatDefaultAlignment)
            align = annotation ? qb::kLeft : DefaultAlignment(column.id, column.name);
        return CellLook{fontIndex(info, info.bold, info.italic, face), FormatOf(align, m_formatEllipsis)};
    };
    const bool own = kind & kFormatAnnotation;
    // Symbol rows and other rows need separate looks, since the arrow font applies only to the
    // former.
    const int shared = symbolRow ? 1 : 0;
    const int lastShown = qMin(int(m_formatColumns.size()), m_grid->GetColumnCount()) - 1;
    for (int c = 0; c <= lastShown; ++c) {
        CGridCell* cell = m_grid->GetCell(r, c);
        if (!cell)
            continue;
        FormatColumn& column = m_formatColumns[size_t(c)];
        CellLook look;
        if (own || settings.GetEntry(r, c)) {
            look = lookOf(c, column);
        } else {
            // Cells without their own settings look alike down a column:
            // one look for symbol rows and one for the others.
            CellLook& same = column.shared[shared];
            // A negative font index marks a look not yet worked out. The first such cell in the
            // column fills it, and later rows copy it.
            if (same.font < 0)
                same = lookOf(c, column);
            look = same;
        }
        cell->SetFontIndex(look.font);
        cell->SetFormat(look.format);
    }
}

// Picks the colour kind from the cell's state, with annotations taking the comment colours
// whatever the state. Colours are stored in the cell as indexes into the grid's table, so cells
// without own settings need only a cached pair.
void CQuoteboardView::ApplyColours(int row, int column, int state, bool annotation)
{
    const CSettings& settings = m_document.tables.settings;
    int kind = CSettings::kNormal;
    if (annotation)
        kind = CSettings::kComment;
    else if (state == kStateUp)
        kind = CSettings::kRising;
    else if (state == kStateDown)
        kind = CSettings::kFalling;
    CGridCell* cell = m_grid->GetCell(row, column);
    if (!cell)
        return;
    // Cells without their own entry take their column's colours.
    const bool shared = kind != CSettings::kComment && !settings.GetEntry(row, column)
                        && size_t(column) < m_colourCache.size();
    // The column check also covers columns past the last shown one, for which the cache has no
    // entry.
    if (shared) {
        auto& cached = m_colourCache[size_t(column)][size_t(kind)];
        if (cached.first < 0) {
            const auto [background, foreground] = settings.GetColors(row, column, kind);
            cached = {m_grid->ColourIndex(FromColorRef(background)), m_grid->ColourIndex(FromColorRef(foreground))};
        }
        cell->SetBackIndex(cached.first);
        cell->SetTextIndex(cached.second);
    } else {
        const auto [background, foreground] = settings.GetColors(row, column, kind);
        cell->SetBackIndex(m_grid->ColourIndex(FromColorRef(background)));
        cell->SetTextIndex(m_grid->ColourIndex(FromColorRef(foreground)));
    }
    // Applied last and kept out of the cache, so the stale colour overrides both paths above and
    // disappears the next time the cell is coloured with headlines up to date.
    if (!annotation && m_document.HeadlinesStale() && IsHeadlineColumn(column))
        cell->SetTextIndex(m_grid->ColourIndex(FeedLinkState::StaleColor()));
}

bool CQuoteboardView::IsHeadlineColumn(int column) const
{
    const CQuoteboardDoc& d = m_document;
    const int id = d.tables.columns.GetIdAt(column);
    // A negative id means no such column; without this test it could match a headline id that is
    // unset.
    return id >= 0 && (id == d.newsId || id == d.headlineId);
}

// Recolours the headline cells when their staleness changes, without a rebuild. It uses each
// cell's cached state, so rising and falling colours come back once the headlines are current.
void CQuoteboardView::ShowHeadlineColumns()
{
    const CQuoteboardDoc& d = m_document;
    for (const int id : {d.newsId, d.headlineId}) {
        const int column = id >= 0 ? d.tables.columns.GetPosition(id) : -1;
        // This also drops a column the list does not have, whose position is -1.
        if (column < 1 || column >= m_grid->GetColumnCount())
            continue;
        // The grid may have more rows than the cache, so both limits are checked.
        for (int row = 1; row < m_grid->GetRowCount() && size_t(row) < d.cellStates.size(); ++row) {
            if (size_t(column) < d.cellStates[size_t(row)].size() && !IsAnnotationRow(row))
                ApplyColours(row, column, d.cellStates[size_t(row)][size_t(column)], false);
        }
    }
    m_grid->Invalidate();
}

// Widens the row number column when the largest number does not fit. The result stays out of the
// document, so the given width remains the minimum and the column can shrink back when the list
// gets shorter.
void CQuoteboardView::FitRowNumbers()
{
    const int given = m_document.tables.columns.GetWidthAt(qb::kRowNumbersId);
    // The last row is the hidden entry row: the one above it is the largest number shown.
    const int last = m_grid->GetRowCount() - 2;
    // A width of zero means the column is hidden, and it must not reappear. With fewer than three
    // rows there is no numbered row to measure.
    if (given <= 0 || last < 1 || m_grid->GetColumnCount() < 1)
        return;
    CGridCell* cell = m_grid->GetCell(last, qb::kRowNumbersId);
    if (!cell)
        return;
    // With a given width of 30, a number that needs 38 makes the column 38 wide, and one that
    // needs 20 leaves it at 30.
    const int width = qMax(given, cell->GetCellExtent(*m_grid, last, qb::kRowNumbersId).width());
    if (width != m_grid->GetColumnWidth(qb::kRowNumbersId))
        m_grid->SetColumnWidth(qb::kRowNumbersId, width);
}

// Fits each shown column to its content and stores the width in the document, so that later
// rebuilds keep it.
void CQuoteboardView::AutoSizeColumns(bool roomForValues)
{
    // Hidden columns stay hidden.
    const int lastShown = m_document.tables.columns.GetLastShownPosition();
    for (int c = 1; c <= lastShown && c < m_grid->GetColumnCount(); ++c) {
        const int given = m_document.tables.columns.GetWidthAt(c);
        if (given <= 0)
            continue;
        m_grid->AutoSizeColumn(c);
        int width = qMax(kMinColumnWidth, m_grid->GetColumnWidth(c));
        // Lets a column grow but not shrink: a column 80 wide whose content needs 55 stays at 80
        // with roomForValues and otherwise becomes 55, if kMinColumnWidth allows.
        if (roomForValues)
            width = qMax(width, given);
        if (width != m_grid->GetColumnWidth(c))
            m_grid->SetColumnWidth(c, width);
        m_document.tables.columns.SetWidthAt(c, width);
    }
}

} // namespace halv
