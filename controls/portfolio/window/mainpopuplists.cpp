// The portfolio window's two lists: their columns, rows, totals, sorting,
// and the printed report of what they show.

#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/listcolumns.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/ledgerareport.h"
#include "controls/portfolio/window/mainpopupshared.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QPainter>
#include <QPrinter>
#include <QTreeWidgetItem>
#include <algorithm>

namespace halv::portfolio {

namespace {

// The low byte is red, the next green and the third blue, so 0x0000FF gives pure red and 0xFF0000
// pure blue. Bits above the low 24 are dropped.
QColor FromColorRef(unsigned c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Only a column that ScreenAlign puts on the left stays left. Every other alignment it may return
// ends up on the right.
Qt::Alignment ListAlign(const QString& column)
{
    return (ScreenAlign(column) == ColumnAlign::Left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

// The detail list's marks: 0 a share transaction with a note, 1 none, 2 a
// cash transaction with a note.
QIcon MarkIcon(int kind)
{
    // Kind 1 leaves the pixmap fully transparent but still 16 by 16, so a row without a note keeps
    // its text in line with rows that have one.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (kind != 1) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(90, 90, 90));
        p.setBrush(kind == 0 ? QColor(255, 236, 140) : QColor(170, 225, 160));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        // Draws three text lines, at y 5, 8 and 11. The added half pixel centres the one-pixel pen
        // on a pixel row, which keeps the lines sharp under antialiasing.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
    }
    return QIcon(pixmap);
}

} // namespace

// ---------------------------------------------------------------- lists

void MainPopUp::BuildColumns(bool keepColumns, int mode, CPortfolio* portfolio)
{
    // With no portfolio the window's own default column sets give the headers, so the lists can
    // have columns before anything is open.
    const CColumnInfo& summary = portfolio ? *portfolio->m_summaryColumns : m_defaultSummary;
    const CColumnInfo& detail = portfolio ? *portfolio->m_detailColumns : m_defaultDetail;
    auto build = [&](CPortList* list, const CColumnInfo& columns, bool measured) {
        // Clearing removes the rows but not the header, so with keepColumns the columns and the
        // widths the user gave them survive.
        list->clear();
        if (keepColumns)
            return;
        list->setColumnCount(int(columns.m_names.size()));
        list->setHeaderLabels(columns.m_names);
        const QFontMetrics fm(list->font());
        for (int i = 0; i < columns.m_names.size(); ++i) {
            const QString& name = columns.m_names[i];
            list->headerItem()->setTextAlignment(i, ListAlign(name));
            // The summary list is built with measured set and ignores stored widths. The detail
            // list takes the larger value: a name 60 pixels wide with a stored width of 50 still
            // gets 60 plus the extra.
            const int header = fm.horizontalAdvance(name) + (name == kNetPositionColumn ? kNetPositionExtra : kHeaderExtra);
            // A stored width never cuts the column's own name.
            list->setColumnWidth(i, measured ? header : std::max(columns.GetColumnWidth(name), header));
        }
    };
    if (mode != kDetail)
        build(m_summary, summary, true);
    if (mode != kSummary) {
        build(m_detail, detail, false);
        // Fresh columns have their stored widths: the marks need room again.
        if (!keepColumns)
            m_firstColumnWidened = false;
    }
    if (portfolio) {
        // The row index went stale when the rows were cleared; -1 stands for no totals row. The
        // cash balance column is forgotten only when the detail columns were really rebuilt, since
        // kept columns may still include it.
        portfolio->m_totalsRow = -1;
        if (!keepColumns && mode != kSummary)
            portfolio->m_cashBalanceColumn = -1;
    }
}

// Refills the rows of one or both lists from the portfolio without rebuilding the stored columns.
// The result tells whether the detail list had columns on entry, not whether any row was added.
bool MainPopUp::FillLists(CPortfolio* portfolio, bool portfolioNodeSelected, int mode)
{
    // A list without columns cannot take rows, so the mode gives way to whichever list has them,
    // even against the caller's wish. With no columns in either, the call ends before anything is
    // touched.
    const bool summaryColumns = m_summary->columnCount() > 0, detailColumns = m_detail->columnCount() > 0;
    if (summaryColumns && !detailColumns)
        mode = kSummary;
    else if (!summaryColumns && detailColumns)
        mode = kDetail;
    else if (!summaryColumns)
        return false;
    const bool doSummary = mode != kDetail, doDetail = mode != kSummary;
    // Widths are noted before the fill, because showing or hiding the cash balance column changes
    // the column count on the way, and are put back at the end.
    auto widths = [](CPortList* list) {
        QList<int> w;
        for (int i = 0; i < list->columnCount(); ++i)
            w.append(list->columnWidth(i));
        return w;
    };
    const QList<int> summaryWidths = widths(m_summary), detailWidths = widths(m_detail);
    if (doSummary)
        m_summary->clear();
    if (doDetail)
        m_detail->clear();
    if (portfolio)
        portfolio->m_totalsRow = -1;
    // This test comes after the clearing, so a portfolio that is not open leaves the chosen lists
    // empty instead of showing the rows of the one before.
    if (!IsOpen(portfolio))
        return detailColumns;

    if (doSummary)
        m_summary->SetTextColor(FromColorRef(portfolio->m_summaryColor));
    if (doDetail)
        m_detail->SetTextColor(FromColorRef(portfolio->m_detailColor));
    bool unquoted = false;
    // Prices are brought up to date for all active investments before any row is added, because
    // the rows and the totals below are written from these texts. Inactive investments get no row
    // and no symbol entry here.
    for (auto& i : portfolio->m_investments) {
        if (!i->m_active)
            continue;
        if (!i->m_filed)
            m_symbols.AddInvestment(i.get());
        // A symbol the feed never priced has no market value, not one of 0.
        // An investment read or added after its symbol was priced takes
        // that price rather than showing none.
        const auto last = m_lastPrices.constFind(i->m_symbol);
        if (last != m_lastPrices.cend() && i->m_currentPriceText != *last)
            i->m_currentPriceText = *last;
        // The market value is worked out again even where the price text was already the same. An
        // investment whose symbol has no entry in m_lastPrices is left alone.
        if (last != m_lastPrices.cend())
            i->UpdateMarketValue();
        if (!i->m_quoted)
            unquoted = true;
    }
    int widen = 0;
    // The portfolio's own node lists every active investment and transaction, with totals and cash
    // balance. Any other selection shows just m_currentInvestment, or nothing when that is null.
    if (portfolioNodeSelected) {
        if (doSummary) {
            for (auto& i : portfolio->m_investments) {
                if (!i->m_active)
                    continue;
                // Index -1 appends, so the new row is the last one and RowCount() - 1 finds it for
                // the price cells.
                AddSummaryRow(i.get(), -1);
                UpdatePriceColumns(m_summary->RowCount() - 1, portfolio, i.get());
            }
            // The totals row is made first, and m_totalsRow stays -1 when totals are off or no
            // shown column has one. Only with a row in place are the market totals recalculated
            // and written over the texts SetTotalsRows has just put there.
            SetTotalsRows(portfolio->m_showTotals, portfolio);
            if (portfolio->m_totalsRow >= 0) {
                portfolio->RecalcMarketTotals();
                UpdatePriceColumns(m_summary->FindRow(kTotalsRow), portfolio, nullptr);
            }
        }
        if (doDetail) {
            // A running balance makes sense only when rows run from the oldest date on, so the
            // column and the opening row need that sort. The column has to come first, as the
            // opening row looks it up to place its amount, and both must exist before
            // AddDetailRows looks for them.
            if (portfolio->m_showCash && portfolio->m_detailSortKey == kDateColumn && portfolio->m_detailAscending) {
                SetCashBalanceColumn(true, portfolio);
                SetOpeningBalanceRow(true, portfolio);
            } else if (!portfolio->m_showCash) {
                if (m_detail->ColumnIndex(kCashBalanceColumn) >= 0)
                    SetCashBalanceColumn(false, portfolio);
                else
                    SetOpeningBalanceRow(false, portfolio);
            }
            if (!portfolio->m_allTransactions.empty())
                AddDetailRows(portfolio, nullptr);
            if (m_rowMarked && !m_dateResort && !m_firstColumnWidened)
                widen = kMarkWidening;
        }
    } else {
        // The cash balance covers the whole portfolio, so it has no place beside the transactions
        // of a single investment.
        SetCashBalanceColumn(false, portfolio);
        if (m_currentInvestment) {
            if (doSummary) {
                AddSummaryRow(m_currentInvestment, -1);
                // The list was cleared above and holds this one investment, so its row is 0.
                UpdatePriceColumns(0, portfolio, m_currentInvestment);
            }
            if (doDetail) {
                AddDetailRows(portfolio, m_currentInvestment);
                if (m_rowMarked && !m_firstColumnWidened)
                    widen = kInvestmentMarkWidening;
            }
        }
    }
    // ProcessFeedSocket is called only if some active investment is still unquoted. The test waits
    // until the rows are in place.
    if (unquoted && ProcessFeedSocket())
        ValidateSymbols();
    // The cash balance column may have come or gone since the widths were noted, so the loop stops
    // at the shorter of the two counts. A column added meanwhile keeps the width it was given when
    // it was added.
    auto restore = [](CPortList* list, const QList<int>& w) {
        for (int i = 0; i < std::min(int(w.size()), list->columnCount()); ++i)
            list->setColumnWidth(i, w[i]);
    };
    if (doSummary)
        restore(m_summary, summaryWidths);
    if (doDetail)
        restore(m_detail, detailWidths);
    // "Opening Balance" is shown whole.
    if (doDetail && m_detail->FindRow(kOpeningRow) >= 0) {
        // A missing transaction column turns -1 into 0, the same fallback SetOpeningBalanceRow
        // uses, so the column that is widened is the one holding the text.
        const int column = std::max(0, m_detail->ColumnIndex(kTransactionColumn));
        const int room = m_detail->fontMetrics().horizontalAdvance(kOpeningText) + kHeaderExtra;
        if (m_detail->columnWidth(column) < room)
            m_detail->setColumnWidth(column, room);
    }
    // The marks need room in the first column, once.
    if (widen > 0) {
        // The restored widths already include an earlier widening, so without the flag the first
        // column would grow at every refill. BuildColumns clears the flag once fresh columns are
        // in place.
        m_detail->setColumnWidth(0, m_detail->columnWidth(0) + widen);
        m_firstColumnWidened = true;
    }
    m_shownItem = m_tree->currentItem();
    return detailColumns;
}

// The row carries the investment's address as its data, and SortSummaryList turns that back into a
// pointer. An investment must therefore outlive its row.
void MainPopUp::AddSummaryRow(CInvestment* investment, int index)
{
    if (m_summary->columnCount() == 0)
        return;
    QTreeWidgetItem* item = m_summary->InsertRow(index, DataOf(investment));
    const QStringList names = m_summary->ColumnNames();
    for (int c = 0; c < names.size(); ++c)
        item->setText(c, SummaryCellText(*investment, names[c]));
}

// The index in the result is the place AddDetailRows stored in each row, so row data can be looked
// up directly. This holds only while m_allTransactions is unchanged since the rows were filled.
std::vector<CTrans*> MainPopUp::TransactionsByPlace(const CPortfolio* portfolio) const
{
    return std::vector<CTrans*>(portfolio->m_allTransactions.begin(), portfolio->m_allTransactions.end());
}

// A null investment means the whole portfolio. Rows follow the order of m_allTransactions and
// carry a transaction's place in it rather than its address, which SortDetailList and PrintReport
// later resolve through TransactionsByPlace.
void MainPopUp::AddDetailRows(CPortfolio* portfolio, CInvestment* investment)
{
    const bool whole = investment == nullptr;
    // An opening balance row stays on top at index 0, so transactions start at 1 below it.
    int row = m_detail->FindRow(kOpeningRow) >= 0 ? 1 : 0;
    const int cashColumn = m_detail->ColumnIndex(kCashBalanceColumn);
    const bool balance = whole && portfolio->m_showCash && cashColumn >= 0;
    // The balance is carried from row to row: starting at 1000, totals of -250 and 40 give 750 and
    // then 790. Inactive transactions are skipped in the loop and do not move it.
    double running = StartingCashBalance(*portfolio);
    const QStringList names = m_detail->ColumnNames();
    auto listed = [&](const CTrans* t) { return t->m_active && (whole || t->m_investment == investment); };
    auto marked = [](const CTrans* t) { return t->HasAnnotation() && !t->AnnotationText().isEmpty(); };
    // Rows show marks, the blank one too, only where some row has a note.
    const bool marks = std::any_of(portfolio->m_allTransactions.begin(), portfolio->m_allTransactions.end(),
                                   [&](const CTrans* t) { return listed(t) && marked(t); });
    quint64 place = 0;
    for (const CTrans* t : portfolio->m_allTransactions) {
        // The place is counted before the filter, so skipped transactions use up a number too. If
        // the first of three is inactive, the two rows carry 1 and 2, which still index the full
        // collection.
        const quint64 at = place++;
        if (!listed(t))
            continue;
        QTreeWidgetItem* item = m_detail->InsertRow(row++, at);
        // The cash cell is left out here because its value depends on the rows above it, not on
        // the transaction alone. It is filled further down when a balance is kept.
        for (int c = 0; c < names.size(); ++c)
            if (c != cashColumn)
                item->setText(c, DetailCellText(*t, names[c]));
        if (marks)
            item->setIcon(0, MarkIcon(marked(t) ? (t->IsCash() ? 2 : 0) : 1));
        // The mark sits in the first column, and so does the note as a tooltip. m_rowMarked tells
        // FillLists that this column may need more room.
        if (marked(t)) {
            item->setToolTip(0, t->AnnotationText());
            m_rowMarked = true;
        }
        if (balance) {
            running += t->m_total;
            item->setText(cashColumn, CashBalanceText(running));
            item->setTextAlignment(cashColumn, ListAlign(kCashBalanceColumn));
        }
    }
}

// Shows, refreshes or removes the blank row and the totals row, which come and go as a pair. When
// they already exist only the texts are written again, so repeated calls add no second pair.
void MainPopUp::SetTotalsRows(bool show, CPortfolio* portfolio)
{
    auto hide = [&] {
        // RemoveRow does nothing for a row that is absent, so hiding is harmless at any time, also
        // without a portfolio.
        m_summary->RemoveRow(kBlankRow);
        m_summary->RemoveRow(kTotalsRow);
        if (portfolio)
            portfolio->m_totalsRow = -1;
    };
    if (!show || !portfolio)
        return hide();
    // The blank row stands for both rows in this test. Appending them in this order puts the
    // totals last, under the blank line.
    if (m_summary->FindRow(kBlankRow) < 0) {
        m_summary->InsertRow(-1, kBlankRow);
        QTreeWidgetItem* totals = m_summary->InsertRow(-1, kTotalsRow);
        totals->setText(0, kTotalsText);
        QFont bold = m_summary->font();
        bold.setBold(true);
        for (int c = 0; c < m_summary->columnCount(); ++c)
            totals->setFont(c, bold);
    }
    const int row = m_summary->FindRow(kTotalsRow);
    portfolio->m_totalsRow = row;
    bool any = false;
    const QStringList names = m_summary->ColumnNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString& name = names[c];
        QString text;
        if (name == kNetPositionColumn)
            text = FormatAmount(portfolio->m_totalShares, 4);
        else if (name == kRealizedColumn)
            text = portfolio->m_realizedTotalText;
        else if (name == kUnrealizedColumn)
            text = portfolio->m_unrealizedTotalText;
        else if (name == kMarketValueColumn)
            text = portfolio->m_marketValueTotalText;
        else
            continue;
        any = true;
        // If the first column is itself one with a total, the amount replaces the kTotalsText
        // written there earlier.
        m_summary->SetCellText(row, c, text);
    }
    // With none of the four total columns shown there is nothing to add up, so the rows just made
    // are removed again and m_totalsRow returns to -1.
    if (!any)
        hide();
}

void MainPopUp::SetOpeningBalanceRow(bool show, CPortfolio* portfolio)
{
    // The portfolio is not read when the row is being removed.
    if (!show) {
        m_detail->RemoveRow(kOpeningRow);
        return;
    }
    // A row that is already there is left as it is, its amount included.
    if (m_detail->FindRow(kOpeningRow) >= 0)
        return;
    QTreeWidgetItem* item = m_detail->InsertRow(0, kOpeningRow);
    const int transaction = std::max(0, m_detail->ColumnIndex(kTransactionColumn));
    item->setText(transaction, kOpeningText);
    const int cash = m_detail->ColumnIndex(kCashBalanceColumn);
    // The amount can be written only if the cash balance column already exists, which is why
    // callers show the column before this row.
    if (cash >= 0) {
        item->setText(cash, FormatAmount(portfolio->m_openingBalance, 2));
        item->setTextAlignment(cash, ListAlign(kCashBalanceColumn));
    }
}

void MainPopUp::SetCashBalanceColumn(bool show, CPortfolio* portfolio)
{
    const int at = m_detail->ColumnIndex(kCashBalanceColumn);
    if (!show) {
        // Lowering the column count cuts from the right end, so only a cash balance column in last
        // place can be dropped this way: with 7 columns it must be number 6. Anywhere else it
        // would take another column with it.
        if (at >= 0 && at == m_detail->columnCount() - 1)
            m_detail->setColumnCount(at);
        portfolio->m_cashBalanceColumn = -1;
        return;
    }
    // The portfolio's own column set may already include the cash balance. That column is used
    // where it stands instead of adding a second.
    if (at >= 0) {
        portfolio->m_cashBalanceColumn = at;
        return;
    }
    // Columns count from 0, so the old count is the index of the new column.
    const int column = m_detail->columnCount();
    m_detail->setColumnCount(column + 1);
    m_detail->headerItem()->setText(column, kCashBalanceColumn);
    m_detail->headerItem()->setTextAlignment(column, ListAlign(kCashBalanceColumn));
    m_detail->setColumnWidth(column, portfolio->m_detailColumns->GetColumnWidth(kCashBalanceColumn));
    portfolio->m_cashBalanceColumn = column;
}

// Writes the cells that depend on a price. With an investment the row is that investment's; with
// null it is the totals row, which has no current price cell to fill.
void MainPopUp::UpdatePriceColumns(int row, CPortfolio* portfolio, CInvestment* investment)
{
    // FindRow gives -1 for a missing row, and callers pass that straight on.
    if (!portfolio || row < 0)
        return;
    const CColumnInfo& columns = *portfolio->m_summaryColumns;
    if (investment) {
        // A symbol without a price gets blank cells, which also clears an old value. SetCellText
        // ignores a column index outside the list.
        const bool priced = m_lastPrices.contains(investment->m_symbol);
        m_summary->SetCellText(row, columns.m_currentPriceColumn, priced ? investment->m_currentPriceText : QString());
        m_summary->SetCellText(row, columns.m_marketValueColumn, priced ? investment->m_marketValueText : QString());
        m_summary->SetCellText(row, columns.m_unrealizedColumn, priced ? investment->m_unrealizedPLText : QString());
        return;
    }
    // Compared with what the cell shows, so another portfolio's totals never
    // stay in it.
    m_summary->SetCellText(row, columns.m_marketValueColumn, portfolio->m_marketValueTotalText);
    m_summary->SetCellText(row, columns.m_unrealizedColumn, portfolio->m_unrealizedTotalText);
}

// ---------------------------------------------------------------- sorting

namespace {

// The column and direction of a click: the column's flag says how it was
// last sorted, and the click goes the other way (ascending the first time).
bool TakeClick(CPortfolio* p, CColumnInfo& columns, const QString& name, QString& key, bool& ascending)
{
    if (name != key)
        p->m_fileInfo->MarkChanged();
    // The flags are read by column index below, so a set whose size does not match the column
    // count is reset first.
    if (columns.m_ascending.size() != std::size_t(columns.m_count))
        columns.ClearSortFlags();
    const qsizetype at = columns.m_names.indexOf(name);
    // Flag 1 means last sorted ascending and turns the sort to descending. Any other flag, and a
    // name not in the column set, gives ascending.
    const int flag = at >= 0 ? columns.m_ascending[std::size_t(at)] : 0;
    ascending = flag != 1;
    columns.SetSortAscending(name, ascending);
    key = name;
    return true;
}

} // namespace

// A column of 0 or more is a click and changes the stored key or direction; a negative one sorts
// again by what is stored.
void MainPopUp::SortSummaryList(int clickedColumn)
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (clickedColumn >= 0)
        TakeClick(p, *p->m_summaryColumns, m_summary->headerItem()->text(clickedColumn), p->m_summarySortKey,
                  p->m_summaryAscending);
    const QString key = p->m_summarySortKey;
    const bool ascending = p->m_summaryAscending;
    // The marker rows have to go before the sort. Their data are fixed markers, not addresses, and
    // the comparison would follow them as CInvestment pointers. Adding them again afterwards also
    // puts them back at the bottom.
    m_summary->RemoveRow(kBlankRow);
    m_summary->RemoveRow(kTotalsRow);
    p->m_totalsRow = -1;
    if (m_summary->RowCount() >= 2)
        m_summary->SortRows([&](quint64 a, quint64 b) {
            return CompareInvestments(*reinterpret_cast<CInvestment*>(quintptr(a)),
                                      *reinterpret_cast<CInvestment*>(quintptr(b)), key, ascending)
                   < 0;
        });
    // Totals belong to the whole portfolio, so they return only while its own node is selected.
    if (p->m_showTotals && m_portfolioNodeSelected) {
        SetTotalsRows(true, p);
        UpdatePriceColumns(m_summary->FindRow(kTotalsRow), p, nullptr);
    }
}

// Ascending date order is got by refilling, not by comparing: rows go in as m_allTransactions
// holds them, and the running balance is rebuilt with them. The flag keeps FillLists from widening
// the first column for marks during this.
void MainPopUp::RefillDetailByDate(CPortfolio* portfolio)
{
    m_dateResort = true;
    FillLists(portfolio, m_portfolioNodeSelected, kDetail);
    m_dateResort = false;
}

void MainPopUp::SortDetailList(int clickedColumn)
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (clickedColumn >= 0) {
        const QString name = m_detail->headerItem()->text(clickedColumn);
        // A running balance has no meaning apart from the order of its rows, so a click on it is
        // ignored and the stored sort stays.
        if (name == kCashBalanceColumn)
            return;
        TakeClick(p, *p->m_detailColumns, name, p->m_detailSortKey, p->m_detailAscending);
    }
    const QString key = p->m_detailSortKey;
    const bool ascending = p->m_detailAscending;
    if (key == kDateColumn && ascending) {
        RefillDetailByDate(p);
        return;
    }
    // In any other order the running balance would be wrong, so its row and column are taken away.
    // The opening row must also be gone before the sort, because its data is a marker and not a
    // place.
    SetOpeningBalanceRow(false, p);
    SetCashBalanceColumn(false, p);
    if (m_detail->RowCount() < 2)
        return;
    const std::vector<CTrans*> byPlace = TransactionsByPlace(p);
    // A place beyond the collection gives null, and the comparison then answers false both ways.
    // Such a row counts as equal instead of being read out of bounds.
    auto at = [&](quint64 place) { return place < byPlace.size() ? byPlace[std::size_t(place)] : nullptr; };
    m_detail->SortRows([&](quint64 a, quint64 b) {
        const CTrans* ta = at(a);
        const CTrans* tb = at(b);
        return ta && tb && CompareTransactions(*ta, *tb, key, ascending) < 0;
    });
}

// ---------------------------------------------------------------- report

void MainPopUp::PrintReport()
{
    CPortfolio* p = m_current;
    if (!p)
        return;
    if (m_summary->RowCount() == 0 && m_detail->RowCount() == 0) {
        messageBox(this, kEmptyListsText, kCaption, MB_OK);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrintDialogOptions options;
    options.flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    // Leaving the dialog without OK ends here, before a print file or report is made.
    if (Dialogs::print(this, printer, options) != IDOK)
        return;
    PrintFile file(printer);

    CLedgeraReport report;
    report.m_name = p->m_name;
    report.m_summaryColumns = m_summary->ColumnNames();
    for (int row = 0; row < m_summary->RowCount(); ++row) {
        const quint64 data = m_summary->RowData(row);
        // The blank and totals rows are kept out of the investment rows. The totals are picked up
        // separately below.
        if (IsMarkerRow(data))
            continue;
        QStringList cells;
        for (int c = 0; c < m_summary->columnCount(); ++c)
            cells.append(m_summary->CellText(row, c));
        report.m_summaryRows.append(cells);
    }
    if (const int totals = m_summary->FindRow(kTotalsRow); totals >= 0) {
        report.m_totals = true;
        const QString first = report.m_summaryColumns.value(0);
        for (int c = 0; c < m_summary->columnCount(); ++c)
            report.m_totalsRow.append(c == 0 && first != kSymbolColumn && first != kCostBasisColumn
                                              && first != kCurrentPriceColumn
                                          ? QString()
                                          : m_summary->CellText(totals, c));
    }
    // The printout shows the running balance of a date-ordered list even
    // where the list leaves its column out.
    QStringList detailColumns = m_detail->ColumnNames();
    int cashColumn = int(detailColumns.indexOf(kCashBalanceColumn));
    // The same conditions under which FillLists shows the balance, with the portfolio's node
    // selected. Then the rows are in date order and the balance can be added up row by row.
    const bool withCash = p->m_showCash && p->m_detailSortKey == kDateColumn && p->m_detailAscending
                          && m_portfolioNodeSelected;
    if (withCash && cashColumn < 0) {
        detailColumns.append(kCashBalanceColumn);
        cashColumn = int(detailColumns.size()) - 1;
    }
    if (!p->m_allTransactions.empty()) {
        const std::vector<CTrans*> byPlace = TransactionsByPlace(p);
        double running = StartingCashBalance(*p);
        for (int row = 0; row < m_detail->RowCount(); ++row) {
            const quint64 data = m_detail->RowData(row);
            // The opening row is not copied as a row; the report gets it through m_opening and
            // m_openingBalance.
            if (data == kOpeningRow)
                continue;
            QStringList cells;
            // A cash balance column added just for the printout has no cell in the list, so it
            // starts empty and is filled below.
            for (int c = 0; c < detailColumns.size(); ++c)
                cells.append(c < m_detail->columnCount() ? m_detail->CellText(row, c) : QString());
            if (withCash) {
                // The row's data is its place in m_allTransactions, as AddDetailRows stored it.
                // The balance is worked out anew from the starting balance instead of being read
                // from the list.
                if (data < byPlace.size())
                    running += byPlace[std::size_t(data)]->m_total;
                cells[cashColumn] = CashBalanceText(running);
            }
            report.m_detailRows.append(cells);
        }
    }
    report.m_detailColumns = detailColumns;
    report.m_opening = withCash;
    report.m_openingBalance = FormatAmount(p->m_openingBalance, 2);
    // The report is printed first, as the argument, and Finish then receives its result.
    file.Finish(this, report.Print(printer), kCaption);
}

} // namespace halv::portfolio
