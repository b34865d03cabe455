/*
 * Lists the book by market maker, with the bid and the ask of one entry side by side in a row.
 * FillList picks the id-ordered book list and sets the sort mark in the header, and FillRowsFrom
 * copies the entries into rows. For each row m_sources remembers the values last written, so that
 * a repaint formats again only the rows whose values differ.
 */
#include "controls/depth/window/mmidview.h"

#include "controls/depth/engine/depthtimes.h"
#include "controls/depth/engine/l2settings.h"
#include "datalayer/formatshortdate.h"
#include "datalayer/l2symbolrec.h"

namespace halv::depth {

// The order here fixes the column numbers used by Alignments, WidthSample and FillRowsFrom, from 0
// for MMID to 13 for Ask Time. A column that is moved or added must be changed in all of them.
QStringList CMMIDView::Headers() const
{
    return {QStringLiteral("MMID"),     QStringLiteral("Bid"),         QStringLiteral("B Size"),
            QStringLiteral("B Change"), QStringLiteral("Ask"),         QStringLiteral("A Size"),
            QStringLiteral("A Change"), QStringLiteral("Cond"),        QStringLiteral("Age"),
            QStringLiteral("Bid Time"), QStringLiteral("Date"),        QStringLiteral("Description"),
            QStringLiteral("Mkt Center"), QStringLiteral("Ask Time")};
}

std::vector<Qt::Alignment> CMMIDView::Alignments() const
{
    const Qt::Alignment l = Qt::AlignLeft, r = Qt::AlignRight;
    return {l, r, r, r, r, r, r, l, r, r, r, l, l, r};
}

QString CMMIDView::WidthSample(int column) const
{
    switch (column) {
    case 1:
    case 3:
    case 4:
    case 6: return QStringLiteral("0000.0000");
    case 2:
    case 5: return QStringLiteral("000000");
    case 8: return QStringLiteral("00:00:00");
    case 9:
    case 13: return QStringLiteral("00:00:00.000000");
    case 10: return QStringLiteral("00/00/00");
    default: return {};
    }
}

void CMMIDView::FillList()
{
    if (!m_list || !m_settings)
        return;
    m_bookList = kL2ByMMID;
    SetHeaderImage(0, m_settings->MMIDSortOrder ? 1 : 2);
}

void CMMIDView::FillRowsFrom(const CL2SymbolRec* record, int64_t serverTime, bool /*marketOpen*/)
{
    if (!record || record->GetCount(kL2ByMMID) == 0) {
        m_list->SetItemCount(0);
        m_sources.clear();
        return;
    }
    const int n = record->GetCount(kL2ByMMID);
    // With a different count the entries may sit in other rows, so the remembered sources are
    // dropped and the resize below starts them afresh.
    if (n != m_list->ItemCount()) {
        m_list->SetItemCount(n);
        m_sources.clear();
    }
    m_sources.resize(size_t(n));
    const bool ascending = m_settings->MMIDSortOrder;
    CQuickListModel* model = m_list->Model();
    auto price = [](double v) { return QString::number(v, 'f', 4); };
    for (int k = 0; k < n; ++k) {
        const CL2MMIDRec* e = record->GetEntry(kL2ByMMID, k);
        if (!e)
            break;
        // The book list is read in one direction and mirrored for descending order: with n = 5,
        // entry 0 goes to row 4 and entry 4 to row 0.
        const int row = ascending ? k : n - 1 - k;
        // Both sides change a row: its source is the whole quote.
        const RowSource source{e->bid,         e->bidChange, e->bidTime, serverTime, e->bidSize,
                               e->date,        e,            e->condition[0], e->ask,  e->askChange,
                               e->askTime,     e->askSize};
        RowSource& last = m_sources[size_t(row)];
        // The source includes the server time because the Age cell depends on it. The id is
        // compared with the cell's own text as well, so a row showing another market maker is
        // rewritten.
        if (!(last == source) || model->GetCellText(row, 0) != QLatin1String(e->mmid)) {
            std::string date;
            FormatShortDate(e->date, date);
            model->SetCellText(row, 0, QString::fromLatin1(e->mmid));
            model->SetCellText(row, 1, price(e->bid));
            model->SetCellText(row, 2, QString::number(e->bidSize));
            model->SetCellText(row, 3, price(e->bidChange));
            model->SetCellText(row, 4, price(e->ask));
            model->SetCellText(row, 5, QString::number(e->askSize));
            model->SetCellText(row, 6, price(e->askChange));
            // Shows just the first character of the condition, or an empty cell when the condition
            // is empty.
            model->SetCellText(row, 7, QString::fromLatin1(e->condition, e->condition[0] ? 1 : 0));
            // The age is counted from the bid time; the ask time has no part in it.
            model->SetCellText(row, 8, FormatElapsedTime(serverTime, e->bidTime));
            model->SetCellText(row, 9, FormatQuoteTime(e->bidTime));
            model->SetCellText(row, 10, QString::fromStdString(date));
            model->SetCellText(row, 13, FormatQuoteTime(e->askTime));
            last = source;
        }
        // The description and market centre are not in the row source, so each is checked against
        // its cell and can change without the rest of the row.
        if (model->GetCellText(row, 11) != QLatin1String(e->name))
            model->SetCellText(row, 11, QString::fromLatin1(e->name));
        if (model->GetCellText(row, 12) != QLatin1String(e->marketCentreName))
            model->SetCellText(row, 12, QString::fromLatin1(e->marketCentreName));
        // The stripe follows the id order, not the row.
        model->SetRowAttribute(row, k % 2 == 0 ? kColorClose : kColorOpen);
    }
}

} // namespace halv::depth
