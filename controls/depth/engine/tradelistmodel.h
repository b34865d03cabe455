#pragma once

// The trades pane's rows, newest first: each row keeps its trade (the
// trade's sequence number is the row's item data) and its change, and is
// formatted only when the list shows it. Rows come in at the top and leave
// at the bottom, so a new trade costs the same in a list of any length.

#include "controls/depth/engine/tradelistfill.h"

#include <QAbstractTableModel>
#include <deque>

namespace halv::depth {

class CL2Settings;

class CTradeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTime, kPrice, kSize, kBid, kAsk, kChange, kColumnCount };

    explicit CTradeListModel(QObject* parent = nullptr);
    // Colours of the up and down rows; none: the list's own.
    void SetSettings(const CL2Settings* settings) { m_settings = settings; }

    static QStringList Headers();
    static std::vector<Qt::Alignment> Alignments();
    static Qt::Alignment Alignment(int column) { return column == kTime ? Qt::AlignLeft : Qt::AlignRight; }
    // What row shows in column.
    static QString CellText(const TradeRow& row, int column);
    // The colour pair of a row: Up Tick, Down Tick or -1 (the list's own).
    static int RowColor(const TradeRow& row);

    // The list side of FillTradeList.
    int Count() const { return int(m_rows.size()); }
    int TopSequence() const { return m_rows.empty() ? 0 : m_rows.back().trade.sequence; }
    void Clear();
    void InsertTop(std::vector<TradeRow>&& rows);
    void RemoveOldest(int count);
    const TradeRow& Row(int row) const { return m_rows[m_rows.size() - 1 - size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Oldest first: new rows are appended, old ones dropped at the front.
    std::deque<TradeRow> m_rows;
    const CL2Settings* m_settings = nullptr;
};

} // namespace halv::depth
