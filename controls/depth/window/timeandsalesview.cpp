/*
 * Fills a list with the trades of the document's symbol from the level-1 store. CreateList joins
 * the list, its model and the cell delegate, and FillList, run at creation and on each refill,
 * looks the symbol up and passes its record to FillTradeList. CreateList must have run before
 * Create fills the list, since FillList does nothing without a model.
 */
#include "controls/depth/window/timeandsalesview.h"

#include "controls/depth/window/celldelegate.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/depthdocument.h"
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/tradelistmodel.h"
#include "datalayer/l1datastore.h"
#include "platform/registrystore.h"

#include <QHeaderView>

namespace halv::depth {

CNBEListCtrl* CTimeAndSalesView::CreateList()
{
    auto* list = new CNBEListCtrl(this);
    // The list is the model's parent, so the model is destroyed with it.
    m_model = new CTradeListModel(list);
    m_model->SetSettings(m_settings);
    list->setModel(m_model);
    list->setItemDelegate(new CCellDelegate(list));
    return list;
}

void CTimeAndSalesView::Create()
{
    CBaseView::Create();
    m_listCtrl->SetGridLines(m_settings && m_settings->DisplayTimeAndSalesGrid);
    FillList();
}

void CTimeAndSalesView::LoadColumns()
{
    CBaseView::LoadColumns();
    // The change column only colours the rows: hidden unless the user has
    // given it a width.
    QHeaderView* header = m_listCtrl->horizontalHeader();
    // Widths are stored by visual position, not by column number: a change column dragged to
    // position 2 is judged by the width saved for position 2.
    const int position = header->visualIndex(CTradeListModel::kChange);
    const auto width = RegistryStore::value(RegRoot::CurrentUser, ColumnsKey(),
                                            QString::asprintf(depth::kColumnWidthValue, position));
    // A missing value, another registry type or a width of 0 leaves the column hidden.
    const bool shown = width && width->type == REG_DWORD_T && width->dword() && *width->dword() > 0;
    header->setSectionHidden(CTradeListModel::kChange, !shown);
}

QStringList CTimeAndSalesView::Headers() const { return CTradeListModel::Headers(); }

std::vector<Qt::Alignment> CTimeAndSalesView::Alignments() const { return CTradeListModel::Alignments(); }

QString CTimeAndSalesView::WidthSample(int column) const
{
    switch (column) {
    case CTradeListModel::kTime: return QStringLiteral("00:00:00.000000");
    case CTradeListModel::kPrice: return QStringLiteral("0000.0000");
    case CTradeListModel::kSize: return QStringLiteral("000000");
    case CTradeListModel::kBid:
    case CTradeListModel::kAsk: return QStringLiteral("0000.0000<<");
    default: return {};
    }
}

void CTimeAndSalesView::FillList()
{
    // Without a model, document, symbol or record the rows stay as they are; nothing is cleared
    // here.
    if (!m_model || !m_document)
        return;
    const QString symbol = m_document->GetSymbol();
    if (symbol.isEmpty())
        return;
    const std::string name = symbol.toStdString();
    CL1SymbolRec* record = nullptr;
    if (!CL1DataStore::Instance().LookupSymbol(name, record) || !record)
        return;
    sQuoteRec quote;
    record->GetQuote(quote, name);
    FillTradeList(*m_model, m_shownSymbol, QString::fromUtf8(quote.symbol.value.view()), *record,
                  record->TradeCapacity());
}

} // namespace halv::depth
