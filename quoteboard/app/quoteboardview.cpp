// The view's lifetime and rows: the refresh of queued symbols a slice at a
// time, the reset and growth of rows, the context menu, the resize and the
// auto sort timer.

#include "quoteboard/app/quoteboardview.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "platform/dialogs.h"
#include "quoteboard/core/valuetext.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace halv {

using namespace qbapp;
using qb::Text;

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
    FitRowNumbers();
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
    else
        FitRowNumbers();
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

void CQuoteboardView::Message(const QString& text)
{
    Dialogs::messageBox(this, text, Text(kAppTitle), MB_OK);
}

} // namespace halv
