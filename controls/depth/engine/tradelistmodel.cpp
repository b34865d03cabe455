/*
 * Keeps trades in a deque with the oldest first and shows them in reverse, so that Row turns view
 * row 0 into the deque's last element. FillTradeList drives it through Clear, InsertTop and
 * RemoveOldest, each of which tells the attached views what changes. Texts and colours are not
 * stored: data works them out from the row each time a view asks.
 */
#include "controls/depth/engine/tradelistmodel.h"

#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/level1table.h"

namespace halv::depth {

namespace {

// Marks the quote at which the trade took place: a bid of 10.5 under a trade at 10.5 reads
// "10.5000<<". The comparison is exact, on the doubles and not on the rounded texts.
QString PriceAt(double value, double price)
{
    return value == price ? QString::asprintf("%0.04lf<<", value) : QString::asprintf("%0.04lf", value);
}

} // namespace

CTradeListModel::CTradeListModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList CTradeListModel::Headers()
{
    return {QStringLiteral("Time"), QStringLiteral("Price"), QStringLiteral("Size"),
            QStringLiteral("Bid"),  QStringLiteral("Ask"),   QStringLiteral("Change")};
}

std::vector<Qt::Alignment> CTradeListModel::Alignments()
{
    std::vector<Qt::Alignment> out;
    for (int c = 0; c < kColumnCount; ++c)
        out.push_back(Alignment(c));
    return out;
}

// The change carries its sign even when positive, as in "+0.0100", and stays empty when the price
// did not move.
QString CTradeListModel::CellText(const TradeRow& row, int column)
{
    const sTimeAndSalesRec& t = row.trade;
    switch (column) {
    case kTime: return CLevel1Table::CellText(t.Time());
    case kPrice: return QString::asprintf("%0.04lf", t.price);
    case kSize: return QString::number(t.size);
    case kBid: return PriceAt(t.bid, t.price);
    case kAsk: return PriceAt(t.ask, t.price);
    case kChange: return row.hasChange ? QString::asprintf("%+0.04lf", row.change) : QString();
    default: return {};
    }
}

int CTradeListModel::RowColor(const TradeRow& row)
{
    // By the sign the change column shows.
    if (!row.hasChange)
        return -1;
    return row.change > 0 ? kColorUpTick : kColorDownTick;
}

// An empty list signals no reset, so repeated clears do not disturb the view.
void CTradeListModel::Clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// The rows arrive newest first and are appended backwards, so the newest ends at the back. With 5,
// 6 stored, adding 8, 7 gives 5, 6, 7, 8, while the views are told of new rows 0 and 1.
void CTradeListModel::InsertTop(std::vector<TradeRow>&& rows)
{
    if (rows.empty())
        return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_rows.push_back(*it);
    endInsertRows();
}

// View rows and deque positions run in opposite directions: removing 3 of 10 announces view rows 7
// to 9 but erases elements 0 to 2. A count above the size empties the list.
void CTradeListModel::RemoveOldest(int count)
{
    count = std::min(count, Count());
    if (count <= 0)
        return;
    beginRemoveRows({}, Count() - count, Count() - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    endRemoveRows();
}

int CTradeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int CTradeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CTradeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= kColumnCount)
        return {};
    const TradeRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column());
    case Qt::UserRole: return row.trade.sequence;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const int color = RowColor(row);
        // An invalid QVariant makes the view fall back to its own colours.
        if (!m_settings || color < 0)
            return {};
        return role == Qt::BackgroundRole ? m_settings->Background(color) : m_settings->Foreground(color);
    }
    default: return {};
    }
}

QVariant CTradeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const QStringList headers = Headers();
        return headers[section];
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
    return {};
}

} // namespace halv::depth
