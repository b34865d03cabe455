/*
 * Shows the scan results in a grid that fetches each cell through a callback. The document's
 * signals only mark a row or the whole grid for repainting; GetCellText then reads the current
 * values from the document. Grid row and column 0 are headers, so a result index or a position in
 * m_columns is always one less than its grid coordinate. Adding or removing a displayed field
 * changes m_columns and then calls RefreshColumns to bring the grid into line.
 */
#include "scanner/frame/gridview.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scancells.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanvocabulary.h"

#include "common/feedlinkstate.h"
#include "outside/grid/gridprintdialog.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QApplication>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>

namespace halv::scan {

namespace {

// Symbol, Last, Change, Volume, Tick Vol, Bid, Ask, Name.
const std::vector<int> kInitialColumns(std::begin(kDefaultColumns), std::end(kDefaultColumns));
const QColor kDownColour(255, 0, 0);
const QColor kUpColour(0, 128, 0);

} // namespace

CGridView::CGridView(CMarketScanDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc), m_grid(new CHalvGridCtrl(this)), m_columns(kInitialColumns)
{
    setObjectName(QStringLiteral("gridView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setObjectName(QStringLiteral("scanGrid"));
    m_grid->SetEditable(false);
    m_grid->SetVirtualMode(true);
    m_grid->SetCallbackFunc([this](GridNotifyRecord& r, qintptr) { return GetCellText(r); });
    // A header row and the most ranks a scan returns.
    m_grid->SetRowCount(kMaxRowCount + 1);
    RefreshColumns();
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    if (m_pDoc) {
        connect(m_pDoc, &CMarketScanDoc::rowChanged, this, &CGridView::OnRowChanged);
        // The grid is the context object of these connections, so Qt drops them when the grid is
        // destroyed.
        connect(m_pDoc, &CMarketScanDoc::allChanged, m_grid, [this] { m_grid->Invalidate(); });
        connect(m_pDoc, &CMarketScanDoc::fitColumns, m_grid, [this] { m_grid->AutoSizeColumns(GVS_BOTH); });
        connect(&m_pDoc->Level1LinkState(), &FeedLinkState::changed, m_grid,
                [this] { m_grid->Invalidate(); });
    }
}

// Sets each data column's width from the field table again, so widths gained by auto sizing are
// lost whenever a column is added or removed.
void CGridView::RefreshColumns()
{
    const auto& fields = ScanVocabulary::Fields();
    m_grid->SetColumnCount(int(m_columns.size()) + 1);
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_grid->SetColumnWidth(int(i) + 1, fields[size_t(m_columns[i])].width);
}

void CGridView::AddDisplayedColumn(int column)
{
    // The range check matters because RefreshColumns and GetCellText use the stored numbers as
    // indexes into the field table without checking.
    if (column < 0 || column >= int(ScanVocabulary::Fields().size()))
        return;
    if (std::find(m_columns.begin(), m_columns.end(), column) != m_columns.end())
        return;
    m_columns.push_back(column);
    RefreshColumns();
}

void CGridView::RemoveDisplayedColumn(int column)
{
    if (std::erase(m_columns, column) > 0)
        RefreshColumns();
}

void CGridView::OnRowChanged(const QString& symbol)
{
    // A symbol that is not among the results gives a negative index and needs no repaint.
    const int index = m_pDoc->FindResultIndex(symbol);
    if (index >= 0)
        m_grid->InvalidateRow(index + 1);
}

// Grid row 3, column 2 shows the result with index 2 and the field m_columns[1]. The header cells
// need no document.
bool CGridView::GetCellText(GridNotifyRecord& record) const
{
    GridItem& item = record.item;
    const int row = record.row;
    const int col = record.col;
    const auto& fields = ScanVocabulary::Fields();
    if (row == 0 || col == 0) {
        item.font.setWeight(QFont::Bold);
        if (row == 0 && col == 0)
            item.text = QStringLiteral("Row #");
        else if (row == 0)
            item.text = size_t(col - 1) < m_columns.size() ? QString::fromLatin1(fields[size_t(m_columns[size_t(col - 1)])].name)
                                                            : QString();
        else
            item.text = FormatRankCell(row);
        return true;
    }
    // The grid has a fixed number of rows, so those past the last result come through here with
    // their text left untouched.
    if (!m_pDoc || size_t(col - 1) >= m_columns.size() || row - 1 >= m_pDoc->ResultCount())
        return true;
    const QString symbol = m_pDoc->GetResultSymbol(row - 1);
    const int field = m_columns[size_t(col - 1)];
    // Values the link does not refresh now say so.
    if (m_pDoc->Level1LinkState().IsStale()) {
        // The stale colour takes the place of the up and down colours, which would suggest a live
        // move.
        item.fgColour = FeedLinkState::StaleColor();
    } else {
        switch (m_pDoc->GetFieldTone(symbol, field)) {
        case FieldTone::Down: item.fgColour = kDownColour; break;
        case FieldTone::Up: item.fgColour = kUpColour; break;
        case FieldTone::Default: break;
        }
    }
    item.text = FormatScanField(field, m_pDoc->GetRowField(symbol, field));
    item.format = unsigned(fields[size_t(field)].format) | DT_VCENTER | DT_SINGLELINE;
    return true;
}

// An empty result or a cancelled dialog ends the method before the PrintFile is made.
void CGridView::PrintGrid()
{
    if (!m_pDoc || m_pDoc->RowMapSize() < 1) {
        Dialogs::afxMessageBox(kNothingToPrintText);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    CGridPrintDialog dialog(this);
    if (dialog.DoModal(printer) != IDOK)
        return;
    PrintFile file(printer);
    // Override cursors stack up in Qt, so each one set needs its restore; an early return between
    // the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dialog.ApplyScaling(*m_grid);
    const bool printed = m_grid->Print(&printer);
    QApplication::restoreOverrideCursor();
    file.Finish(this, printed);
}

} // namespace halv::scan
