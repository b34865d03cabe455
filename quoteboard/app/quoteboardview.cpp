#include "quoteboard/app/quoteboardview.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "platform/dialogs.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/symbolcheck.h"
#include "quoteboard/core/valuetext.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {

QColor FromColorRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

int PixelHeight(int pointSize)
{
    return (pointSize * qb::kDefaultLogPixelsY + qb::kPointsPerInch / 2) / qb::kPointsPerInch;
}

unsigned FormatOf(int alignment, bool ellipsis)
{
    unsigned format = DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
    format |= alignment == qb::kCenter ? DT_CENTER : alignment == qb::kRight ? DT_RIGHT : DT_LEFT;
    if (ellipsis)
        format |= DT_END_ELLIPSIS;
    return format;
}

} // namespace

CQuoteboardView::CQuoteboardView(CQuoteboardDoc& document, QWidget* parent)
    : QWidget(parent), m_document(document), m_grid(new CQuoteboardGrid(this, this))
{
    setObjectName(QStringLiteral("quoteboardView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->SetDlgCtrlID(kGridId);
    // Typing ends in CommitCellText; quote cells of symbol rows are read-only.
    m_grid->SetEditable(true);
    m_grid->SetFixedRowSelection(true);
    m_grid->SetFixedColumnSelection(true);
    m_window.setReceivesBroadcasts(false);
    m_window.setProcedure([this](MsgId msg, WParam w, LParam l) { return WindowProc(msg, w, l); });
}

CQuoteboardView::~CQuoteboardView()
{
    m_window.destroyWindow();
}

LResult CQuoteboardView::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_TIMER && wParam == kRefreshTimer) {
        RefreshDirty();
        return 0;
    }
    if (msg == WM_TIMER && wParam == kAutoSortTimer) {
        m_document.OnAutoSortTick();
        return 0;
    }
    if (msg == kColumnWidthMessage) {
        m_document.tables.columns.SetWidthAt(int(wParam), int(lParam));
        m_grid->Invalidate();
        return 0;
    }
    return 0;
}

void CQuoteboardView::RefreshDirty()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (!m_document.RefreshDirtySymbols())
        return;
    // The rest after the paint that is due, not at the next tick.
    m_dirty = true;
    if (!std::exchange(m_slicePosted, true))
        QTimer::singleShot(0, this, [this] {
            m_slicePosted = false;
            RefreshDirty();
        });
}

void CQuoteboardView::ResetView()
{
    m_window.killTimer(kAutoSortTimer);
    CQuoteboardDoc& d = m_document;
    d.autoSort = false;
    d.sortAscending = true;
    d.showEllipsis = true;
    d.movementOnReturnKey = 1;
    d.sortColumn = -1;
    d.autoSortIntervalMs = kDefaultSortMs;
    d.trailingRows = 1;
    d.lockedColumns = 0;
    d.SetLoading(false);
    const CColumnMap& columns = d.tables.columns;
    d.symbolId = columns.FindId(Text(qb::kSymbolName));
    d.alertsId = columns.FindId(Text(qb::kAlertsName));
    d.notesId = columns.FindId(Text(qb::kNotesName));
    d.tickTrendId = columns.FindId(Text(qb::kTickTrendName));
    d.bidTickId = columns.FindId(Text(qb::kBidTickName));
    d.newsId = columns.FindId(Text(qb::kNewsName));
    d.headlineId = columns.FindId(Text(qb::kLatestHeadlineName));
    d.lastId = columns.FindId(QStringLiteral("Last"));
    d.askId = columns.FindId(QStringLiteral("Ask"));
    d.bidId = columns.FindId(QStringLiteral("Bid"));
    m_dirty = false;
    RebuildGrid();
    if (m_grid->GetRowCount() > 1 && m_grid->GetColumnCount() > 1) {
        m_grid->SetRememberedFocus(1, 1);
        m_grid->SetSelectedRange(1, 1, 1, 1);
    }
    m_window.setTimer(kRefreshTimer, kRefreshMs);
}

int CQuoteboardView::LastUsedRow() const
{
    return m_document.LastUsedRow();
}

int CQuoteboardView::WantedRows() const
{
    const int trailing = qBound(0, m_document.trailingRows, qb::kMaxTrailingRows);
    return qMax(kMinRows, LastUsedRow() + trailing + kExtraRows);
}

void CQuoteboardView::EnsureRows()
{
    GrowRows(WantedRows());
}

void CQuoteboardView::GrowRows(int wanted)
{
    // All missing rows at once: the row caches are sized a single time.
    const int count = m_grid->GetRowCount();
    if (count >= wanted)
        return;
    CSettings& settings = m_document.tables.settings;
    m_grid->SetRowCount(wanted);
    // The old last row, hidden as the entry row, becomes a list row.
    for (int r = qMax(1, count - 1); r < wanted - 1; ++r)
        m_grid->SetRowHeight(r, settings.GetRowHeight(r));
    m_grid->SetRowHeight(wanted - 1, 0);
    m_document.ResizeCellStates(m_grid->GetRowCount(), CachedColumns());
    m_document.InvalidateRefreshCache();
}

void CQuoteboardView::AppendRow(bool rebuild)
{
    // The old last row, hidden as the entry row, becomes a list row.
    const int last = m_grid->GetRowCount() - 1;
    if (last >= 1)
        m_grid->SetRowHeight(last, m_document.tables.settings.GetRowHeight(last));
    m_grid->SetRowCount(last + 2);
    m_grid->SetRowHeight(last + 1, 0);
    m_document.ResizeCellStates(m_grid->GetRowCount(), CachedColumns());
    m_document.InvalidateRefreshCache();
    if (rebuild)
        RebuildGrid();
}

int CQuoteboardView::CachedColumns() const
{
    // Columns after the last shown one are hidden and never written.
    return qMin(m_grid->GetColumnCount(), m_document.tables.columns.GetLastShownPosition() + 1);
}

bool CQuoteboardView::IsAnnotationRow(int row) const
{
    return m_document.tables.annotations.HasText(row);
}

void CQuoteboardView::RebuildGrid()
{
    CQuoteboardDoc& d = m_document;
    const bool wasLoading = d.IsLoading();
    d.SetLoading(true);
    const CColumnMap& columns = d.tables.columns;
    const int columnCount = columns.GetCount();
    const int lastShown = columns.GetLastShownPosition();
    m_grid->SetRedraw(false);
    m_grid->SetColumnCount(columnCount);
    m_grid->SetRowCount(WantedRows());
    const int rowCount = m_grid->GetRowCount();
    // Every cell is written again: the cache starts over.
    d.ResizeCellStates(rowCount, CachedColumns());
    d.InvalidateRefreshCache();
    // Comment rows are drawn across again below; the others are plain rows.
    for (int r = 0; r < rowCount; ++r)
        m_grid->SetRowSpanned(r, false);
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
    for (const auto& [key, formula] : d.formulas.Formulas())
        if (const int row = FormulaKeyRow(key); row < rowCount)
            formulaRows[size_t(row)] = true;
    const int notesPosition = d.notesId >= 0 ? columns.GetPosition(d.notesId) : -1;
    const int alertsPosition = d.alertsId >= 0 ? columns.GetPosition(d.alertsId) : -1;
    const CCellID focus = m_grid->GetFocusCell();
    const int shownColumns = qMin(lastShown + 1, columnCount);
    m_pendingSymbols.assign(size_t(rowCount), QString());
    m_pendingSymbolColumn = symbolPosition;
    for (int r = 1; r < rowCount; ++r) {
        const bool symbolRow = d.tables.symbols.IsSymbolRow(r);
        const bool hasFormulas = formulaRows[size_t(r)];
        const bool annotationRow = IsAnnotationRow(r);
        // A row of a symbol or of nothing goes into the caches only: its
        // cells are made when the grid first uses the row.
        const bool plain = !annotationRow && !hasFormulas && shownColumns > 1
                           && !(m_grid->IsTyping() && focus.row == r)
                           && !(notesPosition >= 0 && notesPosition < shownColumns
                                && !d.tables.notes.GetNote(r).isEmpty())
                           && !(alertsPosition >= 0 && alertsPosition < shownColumns && symbolRow);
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
                m_pendingSymbols[size_t(r)] = std::move(symbol);
            }
            m_rowFormat[size_t(r)] |= kCellsPending;
            continue;
        }
        for (int c = 0; c <= lastShown && c < columnCount; ++c) {
            if (c == 0) {
                SetCellText(r, 0, QString::number(r), kStateSame);
                continue;
            }
            if (annotationRow) {
                ShowAnnotationRow(r, d.tables.annotations.GetText(r));
                break;
            }
            const int id = columns.GetIdAt(c);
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
            if (symbolRow && d.symbolId >= 0 && id > d.symbolId && id <= qb::kLatestHeadlineId)
                state |= GVIS_READONLY;
            m_grid->SetItemState(r, c, state);
        }
    }
    // Every row's look, and the cells left above, when the grid first needs them.
    for (int r = 0; r < rowCount; ++r)
        m_grid->SetRowPending(r);
    m_grid->SetRedraw(true);
    d.SetLoading(wasLoading);
    if (CMainFrame* frame = d.Frame())
        frame->UpdateToggles();
}

void CQuoteboardView::PrepareRow(int row)
{
    MakeRowCells(row);
    FormatRow(row);
}

void CQuoteboardView::MakeRowCells(int r)
{
    if (r < 1 || size_t(r) >= m_rowFormat.size() || !(m_rowFormat[size_t(r)] & kCellsPending))
        return;
    m_rowFormat[size_t(r)] &= ~kCellsPending;
    const bool symbolRow = m_rowFormat[size_t(r)] & kFormatSymbolRow;
    m_grid->SetItemText(r, 0, QString::number(r));
    const int shown = qMin(int(m_formatColumns.size()), m_grid->GetColumnCount());
    for (int c = 1; c < shown; ++c) {
        if (c == m_pendingSymbolColumn && symbolRow && size_t(r) < m_pendingSymbols.size())
            m_grid->SetItemText(r, c, std::exchange(m_pendingSymbols[size_t(r)], QString()).left(qb::kMaxShownText));
        ApplyColours(r, c, kStateSame, false);
        unsigned state = m_grid->GetItemState(r, c) & ~GVIS_READONLY;
        if (symbolRow && m_formatColumns[size_t(c)].quote)
            state |= GVIS_READONLY;
        m_grid->SetItemState(r, c, state);
    }
}

void CQuoteboardView::FormatAllCells()
{
    CQuoteboardDoc& d = m_document;
    CSettings& settings = d.tables.settings;
    const CColumnMap& columns = d.tables.columns;
    const int rows = m_grid->GetRowCount();
    const int lastShown = qMin(columns.GetLastShownPosition(), m_grid->GetColumnCount() - 1);
    std::array<std::pair<int, int>, 5> unknown;
    unknown.fill({-1, -1});
    m_colourCache.assign(size_t(qMax(0, lastShown + 1)), unknown);
    for (int r = 0; r < rows; ++r)
        m_grid->SetRowHeight(r, settings.GetRowHeight(r));
    if (rows > 0)
        m_grid->SetRowHeight(rows - 1, 0);
    for (int c = lastShown + 1; c < m_grid->GetColumnCount(); ++c)
        m_grid->SetColumnWidth(c, 0);

    m_formatFonts.clear();
    m_formatEllipsis = d.showEllipsis;
    m_formatDefaultAlignment = d.useDefaultAlignment;
    m_formatColumns.clear();
    m_formatColumns.reserve(size_t(qMax(0, lastShown + 1)));
    for (int c = 0; c <= lastShown; ++c) {
        const int id = columns.GetIdAt(c);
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
        if (r == 0 || IsAnnotationRow(r))
            kind |= kFormatAnnotation;
        if (d.tables.symbols.IsSymbolRow(r))
            kind |= kFormatSymbolRow;
    }
}

void CQuoteboardView::FormatRow(int r)
{
    if (r < 0 || size_t(r) >= m_rowFormat.size() || !(m_rowFormat[size_t(r)] & kFormatPending))
        return;
    const unsigned char kind = m_rowFormat[size_t(r)];
    m_rowFormat[size_t(r)] = 0;
    CSettings& settings = m_document.tables.settings;
    // Fonts by face, size and style, each placed in the grid's table once.
    auto fontIndex = [&](const CSettings::FontInfo& info, bool bold, bool italic, const QString& face) {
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
        if (r == 0 || c == 0)
            return CellLook{fontIndex(info, true, false, info.face), FormatOf(qb::kCenter, false)};
        const QString symbolFace = QStringLiteral("Symbol");
        const QString& face = column.arrows && symbolRow ? symbolFace : info.face;
        const auto [own, alignment] = settings.GetAlignment(r, c);
        int align = alignment;
        if (!own && m_formatDefaultAlignment)
            align = annotation ? qb::kLeft : DefaultAlignment(column.id, column.name);
        return CellLook{fontIndex(info, info.bold, info.italic, face), FormatOf(align, m_formatEllipsis)};
    };
    const bool own = kind & kFormatAnnotation;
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
            if (same.font < 0)
                same = lookOf(c, column);
            look = same;
        }
        cell->SetFontIndex(look.font);
        cell->SetFormat(look.format);
    }
}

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
    if (shared) {
        auto& cached = m_colourCache[size_t(column)][size_t(kind)];
        if (cached.first < 0) {
            const auto [background, foreground] = settings.GetColors(row, column, kind);
            cached = {m_grid->ColourIndex(FromColorRef(background)), m_grid->ColourIndex(FromColorRef(foreground))};
        }
        cell->SetBackIndex(cached.first);
        cell->SetTextIndex(cached.second);
        return;
    }
    const auto [background, foreground] = settings.GetColors(row, column, kind);
    cell->SetBackIndex(m_grid->ColourIndex(FromColorRef(background)));
    cell->SetTextIndex(m_grid->ColourIndex(FromColorRef(foreground)));
}

void CQuoteboardView::SetCellState(int row, int column, int state)
{
    StoreCellState(row, column, state, -1);
}

void CQuoteboardView::StoreCellState(int row, int column, int state, int annotation)
{
    auto& states = m_document.cellStates;
    if (row < 0 || size_t(row) >= states.size() || column < 0 || size_t(column) >= states[size_t(row)].size())
        return;
    int& stored = states[size_t(row)][size_t(column)];
    if (stored == state)
        return;
    stored = state;
    if (row >= 1 && column >= 1 && column < m_document.tables.columns.GetCount())
        ApplyColours(row, column, state, annotation < 0 ? IsAnnotationRow(row) : annotation != 0);
}

void CQuoteboardView::ForceCellState(int row, int column)
{
    auto& states = m_document.cellStates;
    if (row >= 0 && size_t(row) < states.size() && column >= 0 && size_t(column) < states[size_t(row)].size())
        states[size_t(row)][size_t(column)] = kStateForce;
}

void CQuoteboardView::SetCellText(int row, int column, const QString& text, int state)
{
    StoreCellText(row, column, text, state, -1);
}

void CQuoteboardView::StoreCellText(int row, int column, const QString& text, int state, int annotation)
{
    const CCellID focus = m_grid->GetFocusCell();
    if (m_grid->IsTyping() && focus.row == row && focus.col == column)
        return;
    auto& texts = m_document.cellTexts;
    if (row < 0 || size_t(row) >= texts.size() || column < 0 || size_t(column) >= texts[size_t(row)].size())
        return;
    QString& stored = texts[size_t(row)][size_t(column)];
    if (stored == text) {
        StoreCellState(row, column, state, annotation);
        return;
    }
    stored = text;
    StoreCellState(row, column, state, annotation);
    m_grid->SetItemText(row, column, text.left(qb::kMaxShownText));
    m_grid->RedrawCell(row, column);
}

void CQuoteboardView::ShowAnnotationRow(int row, const QString& text)
{
    CQuoteboardDoc& d = m_document;
    d.tables.annotations.SetText(row, text);
    const int columns = m_grid->GetColumnCount();
    if (columns < 2 || row < 1 || row >= m_grid->GetRowCount())
        return;
    SetCellText(row, 1, text, kStateSame);
    // The grid draws column 1 across the row: the columns it covers need no
    // cell, colour or text of their own.
    m_grid->SetRowSpanned(row, true);
    ForceCellState(row, 1);
    SetCellState(row, 1, kStateSame);
    auto& states = d.cellStates;
    if (size_t(row) < states.size()) {
        const int lastShown = std::min({d.tables.columns.GetLastShownPosition(), columns - 1,
                                    int(states[size_t(row)].size()) - 1});
        for (int c = 2; c <= lastShown; ++c)
            states[size_t(row)][size_t(c)] = kStateSame;
    }
    m_grid->RedrawRow(row);
}

void CQuoteboardView::ClearAnnotationRow(int row)
{
    CQuoteboardDoc& d = m_document;
    d.tables.settings.RemoveRow(row, true);
    d.tables.annotations.RemoveText(row);
    ClearRowCells(row);
    d.SetModifiedFlag();
}

void CQuoteboardView::ClearRowCells(int row)
{
    if (row < 1 || row >= m_grid->GetRowCount())
        return;
    m_grid->SetRowSpanned(row, false);
    const int columns = m_grid->GetColumnCount();
    for (int c = 1; c < columns; ++c) {
        m_grid->SetItemState(row, c, m_grid->GetItemState(row, c) & ~GVIS_READONLY);
        ForceCellState(row, c);
        SetCellText(row, c, QString(), kStateSame);
    }
    m_grid->RedrawRow(row);
}

void CQuoteboardView::ClearGrid()
{
    m_grid->SetRowCount(0);
    m_grid->SetColumnCount(0);
    m_document.cellStates.clear();
    m_document.cellTexts.clear();
}

void CQuoteboardView::RefreshAllSymbols()
{
    std::vector<uint32_t> hashes;
    for (const auto& [hash, bucket] : m_document.tables.symbols.BucketMap())
        hashes.push_back(hash);
    for (uint32_t hash : hashes)
        m_document.RefreshSymbol(hash);
}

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
        if (roomForValues)
            width = qMax(width, given);
        if (width != m_grid->GetColumnWidth(c))
            m_grid->SetColumnWidth(c, width);
        m_document.tables.columns.SetWidthAt(c, width);
    }
}

bool CQuoteboardView::IsEditingCell(int row, int column) const
{
    const CCellID cell = m_grid->EditingCell();
    return m_grid->IsEditing() && cell.row == row && cell.col == column;
}

void CQuoteboardView::contextMenuEvent(QContextMenuEvent* event)
{
    if (CMainFrame* frame = m_document.Frame()) {
        for (QAction* a : frame->ContextMenu()->actions())
            if (a->text() == QLatin1String("Sort Selection"))
                a->setEnabled(m_document.CanSortSelection());
        frame->ContextMenu()->popup(event->globalPos());
    }
    event->accept();
}

void CQuoteboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CMainFrame* frame = m_document.Frame();
    if (!frame || m_document.IsLoading())
        return;
    const QRect normal = frame->NormalRect();
    const CQuoteboardDoc& d = m_document;
    if (normal == QRect(d.left, d.top, d.width, d.height))
        return;
    // A size the program itself gave the window, reported late.
    if (frame->WasPlacedAt(normal.size()))
        return;
    // A fresh list without symbols is not changed by its window alone.
    if (d.GetPathName().isEmpty() && d.tables.symbols.GetSymbolCount() == 0)
        return;
    m_document.SetModifiedFlag();
}

void CQuoteboardView::SetAutoSortTimer(unsigned ms)
{
    m_window.setTimer(kAutoSortTimer, ms);
}

void CQuoteboardView::KillAutoSortTimer()
{
    m_window.killTimer(kAutoSortTimer);
}

int CQuoteboardView::SymbolPosition() const
{
    const CQuoteboardDoc& d = m_document;
    return d.symbolId >= 0 ? d.tables.columns.GetPosition(d.symbolId) : -1;
}

void CQuoteboardView::WriteCell(int row, int column, const QString& text)
{
    auto& texts = m_document.cellTexts;
    if (row >= 0 && size_t(row) < texts.size() && column >= 0 && size_t(column) < texts[size_t(row)].size())
        texts[size_t(row)][size_t(column)] = text;
    m_grid->SetItemText(row, column, text.left(qb::kMaxShownText));
    m_grid->RedrawCell(row, column);
}

void CQuoteboardView::Message(const QString& text)
{
    Dialogs::messageBox(this, text, Text(kAppTitle), MB_OK);
}

void CQuoteboardView::SetFormula(int row, int column, const QString& text)
{
    CQuoteboardDoc& d = m_document;
    d.formulas.SetFormula(row, column, text);
    WriteCell(row, column, d.formulas.GetFormulaCellText(row, column, d.tables.settings.GetPrecision(row, column)));
}

void CQuoteboardView::ClearRow(int row)
{
    CQuoteboardDoc& d = m_document;
    const QString symbol = d.tables.symbols.GetSymbolAt(row);
    if (!symbol.isEmpty()) {
        d.tables.notes.SetNote(row, QString());
        d.formulas.RemoveRowFormulas(row);
        d.tables.symbols.RemoveSymbolRow(symbol, row);
        if (d.tables.symbols.GetRowCount(symbol) == 0) {
            d.UnwatchSymbol(symbol);
            d.alerts.RemoveSymbolAlerts(symbol, CAlertsMap::kLive);
        }
    } else if (IsAnnotationRow(row)) {
        d.tables.annotations.RemoveText(row);
    }
    ClearRowCells(row);
}

void CQuoteboardView::ClearCell(int row, int column)
{
    CQuoteboardDoc& d = m_document;
    if (d.tables.symbols.IsSymbolRow(row) && column == SymbolPosition()) {
        ClearRow(row);
    } else if (IsAnnotationRow(row)) {
        ClearAnnotationRow(row);
    } else if (d.formulas.HasFormulaAt(row, column)) {
        d.formulas.RemoveFormula(row, column);
    } else if (d.notesId >= 0 && d.tables.columns.GetIdAt(column) == d.notesId) {
        // Only the "Notes" cell holds the note: emptying another cell keeps it.
        d.tables.notes.SetNote(row, QString());
    }
    d.tables.settings.RemoveEntry(row, column, true);
    ForceCellState(row, column);
    WriteCell(row, column, QString());
}

void CQuoteboardView::EndCellEdit(int row, int column, const QString& typed)
{
    CQuoteboardDoc& d = m_document;
    const QString newText = CSymbolCheck::TypedText(typed);
    QString oldText = m_grid->GetItemText(row, column);
    if (m_grid->IsRowSpanned(row)) {
        ClearRow(row);
        oldText.clear();
    } else if (d.tables.symbols.IsSymbolRow(row) && newText != oldText) {
        ClearCell(row, column);
    }
    m_grid->StoreEditedText(row, column, newText);
    m_grid->SetTyping(false);
    m_grid->SetRememberedFocus(row, column);
    CommitCellText(oldText, newText);
}

void CQuoteboardView::CommitCellText(const QString& oldText, const QString& typed)
{
    CQuoteboardDoc& d = m_document;
    const CCellID at = m_grid->GetFocusCell();
    const int r = at.row;
    const int c = at.col;
    if (oldText == typed || r < 1 || c < 1) {
        EnsureRows();
        return;
    }
    QString text = typed.contains(QLatin1Char(',')) ? Text(qb::kCommaSymbol) : typed;
    const bool isFormula = text.startsWith(QLatin1Char('='));
    const int id = d.tables.columns.GetIdAt(c);
    if (text.isEmpty()) {
        ClearCell(r, c);
    } else if (d.tables.symbols.IsSymbolRow(r)) {
        if (id > d.tables.columns.GetLastBuiltInId() && isFormula) {
            SetFormula(r, c, text);
        } else {
            WriteCell(r, c, QString());
            Message(Text(isFormula ? kReservedForSymbolData : kNoAnnotationsInSymbolRows));
        }
    } else if (d.formulas.HasFormulaInRow(r)) {
        if (isFormula) {
            SetFormula(r, c, text);
        } else {
            WriteCell(r, c, QString());
            Message(Text(kReservedForFormulaData));
        }
    } else if (c == SymbolPosition()) {
        if (text.startsWith(QLatin1Char('#'))) {
            ShowAnnotationRow(r, text);
        } else if (isFormula) {
            SetFormula(r, c, text);
        } else if (CSymbolCheck::Check(text)) {
            d.tables.symbols.AddSymbol(text, r, true);
            if (d.tables.symbols.GetRowCount(text) == 1) {
                d.WatchSymbol(text);
                d.LookupStoryCounts({text});
            }
            RebuildGrid();
            d.RefreshSymbol(CSymbolMap::Hash(text));
        } else {
            CommitCellText(oldText, QLatin1Char('#') + text);
            return;
        }
    } else if (isFormula) {
        SetFormula(r, c, text);
    } else {
        ShowAnnotationRow(r, text.startsWith(QLatin1Char('#')) ? text : QLatin1Char('#') + text);
    }
    d.SetModifiedFlag();
    EnsureRows();
}

void CQuoteboardView::MoveRowOrColumn(int from, int to, bool isColumn)
{
    CQuoteboardDoc& d = m_document;
    const int count = isColumn ? m_grid->GetColumnCount() : m_grid->GetRowCount();
    if (from == to || from < 1 || to < 1 || from >= count || to >= count)
        return;
    if (isColumn) {
        d.tables.columns.Move(from, to);
        d.formulas.MoveFormulaColumn(from, to);
        d.tables.settings.MoveColumn(from, to);
        // The sort column stays on its column.
        int& sort = d.sortColumn;
        if (sort == from)
            sort = to;
        else if (from < sort && sort <= to)
            --sort;
        else if (to <= sort && sort < from)
            ++sort;
    } else {
        d.MoveRow(from, to);
    }
    d.SetModifiedFlag();
    RebuildGrid();
    RefreshAllSymbols();
}

void CQuoteboardView::DeleteColumn(int position)
{
    CQuoteboardDoc& d = m_document;
    if (position < 1 || position >= m_grid->GetColumnCount() || position == SymbolPosition())
        return;
    d.EditStructure(position, 0, CQuoteboardDoc::kDeleteColumn);
    m_grid->SetColumnCount(d.tables.columns.GetCount());
    RebuildGrid();
}

void CQuoteboardView::InsertColumnNamed(int position, const QString& name, bool replace)
{
    CQuoteboardDoc& d = m_document;
    if (name.isEmpty() || position < 1)
        return;
    d.tables.columns.Show(name, position);
    d.EditStructure(position, 0, CQuoteboardDoc::kInsertColumn);
    if (replace)
        DeleteColumn(position + 1);
    else
        RebuildGrid();
}

QString CQuoteboardView::GetRangeText(const CCellRange& range) const
{
    const CQuoteboardDoc& d = m_document;
    QString out;
    if (!range.IsValid())
        return out;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (c > range.minCol)
                out += QLatin1Char('\t');
            if (d.formulas.HasFormulaAt(r, c))
                out += d.formulas.GetFormulaText(r, c);
            else if (c == 1 && d.tables.annotations.HasText(r))
                out += d.tables.annotations.GetText(r);
            else
                out += m_grid->GetItemText(r, c);
        }
        out += Text(qb::kCrLf);
    }
    return out;
}

QString CQuoteboardView::GetSelectionText() const
{
    CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid())
        return QString();
    range.minRow = qMax(1, range.minRow);
    range.maxRow = qMin(range.maxRow, m_grid->GetRowCount() - 1);
    range.minCol = qMax(1, range.minCol);
    range.maxCol = qMin(range.maxCol, m_document.tables.columns.GetLastShownPosition());
    return GetRangeText(range);
}

QString CQuoteboardView::GetRowQuoteText() const
{
    const int row = m_grid->GetFocusCell().row;
    if (row < 1)
        return QString();
    QString text = GetRangeText({row, 1, row, m_document.tables.columns.GetLastShownPosition()});
    return text.replace(QLatin1Char('\t'), Text(kQuoteSeparator));
}

void CQuoteboardView::GetExportData(QStringList& names, QStringList& userNames, QString& text) const
{
    const CColumnMap& columns = m_document.tables.columns;
    const int lastShown = columns.GetLastShownPosition();
    names.clear();
    userNames.clear();
    text.clear();
    for (int c = 1; c <= lastShown; ++c) {
        const bool shown = columns.GetWidthAt(c) > 0;
        names << (shown ? columns.GetNameAt(c) : QString());
        if (shown && columns.GetIdAt(c) > columns.GetLastBuiltInId())
            userNames << columns.GetNameAt(c);
    }
    const int lastRow = LastUsedRow();
    for (int r = 1; r <= lastRow; ++r) {
        QStringList cells;
        for (int c = 1; c <= lastShown; ++c)
            if (columns.GetWidthAt(c) > 0)
                cells << m_grid->GetItemText(r, c);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
}

void CQuoteboardView::PasteText(const QString& text)
{
    CQuoteboardDoc& d = m_document;
    const CCellID focus = m_grid->GetFocusCell();
    int row = focus.IsValid() ? qMax(1, focus.row) : LastUsedRow() + 1;
    const int column = focus.IsValid() ? qMax(1, focus.col) : 1;
    const int firstRow = row;
    const int id = d.tables.columns.GetIdAt(column);
    const bool builtIn = id <= d.tables.columns.GetLastBuiltInId();
    std::vector<QString> watched;
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // A line's own line end is no part of its text.
        const QString line = CSymbolCheck::PasteLine(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    // Rows beyond the last a list may hold are not pasted.
    const qsizetype fits = qBound(qsizetype(0), qsizetype(qb::kMaxRow - row + 1), lines.size());
    const qsizetype leftOut = lines.size() - fits;
    lines.resize(fits);
    GrowRows(row + int(fits) + 1);
    for (QString line : std::as_const(lines)) {
        if (line.contains(QLatin1Char(',')))
            line = Text(qb::kCommaSymbol);
        const bool isFormula = line.startsWith(QLatin1Char('='));
        // A row holds one symbol or one annotation: anything but a formula
        // replaces a symbol, whatever the column.
        if (d.tables.symbols.IsSymbolRow(row) && (builtIn || !isFormula))
            ClearRow(row);
        else if (IsAnnotationRow(row))
            ClearAnnotationRow(row);
        d.formulas.RemoveFormula(row, column);
        if (line.startsWith(QLatin1Char('#'))) {
            d.tables.annotations.SetText(row, line);
        } else if (isFormula) {
            d.formulas.SetFormula(row, column, line);
            if (d.tables.symbols.IsSymbolRow(row))
                d.QueueSymbol(CSymbolMap::Hash(d.tables.symbols.GetSymbolAt(row)));
        } else if (CSymbolCheck::Check(line)) {
            if (!d.tables.symbols.HasSymbol(line))
                watched.push_back(line);
            d.tables.symbols.AddSymbol(line, row, false);
        } else {
            d.tables.annotations.SetText(row, QLatin1Char('#') + line);
        }
        ++row;
    }
    d.tables.symbols.RebuildRowIndex();
    for (const QString& symbol : watched)
        d.WatchSymbol(symbol);
    // One lookup for the whole paste.
    d.LookupStoryCounts(watched);
    d.SetModifiedFlag();
    RebuildGrid();
    RefreshAllSymbols();
    m_grid->SetRememberedFocus(firstRow, 1);
    m_grid->SetSelectedRange(firstRow, 1, firstRow, 1);
    if (leftOut > 0)
        Message(Text(kPasteRowsLeftOut).arg(leftOut).arg(qb::kMaxRow));
}

} // namespace halv
