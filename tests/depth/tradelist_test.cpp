// The trades pane's fill: against a vector standing in for the list, and
// against the pane's own model.
#include "controls/depth/engine/l2settings.h"
#include "controls/depth/engine/tradelistfill.h"
#include "controls/depth/engine/tradelistmodel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

using namespace halv;
using namespace halv::depth;

namespace {

// The store's trades, newest first, numbered from 1.
struct Trades {
    std::vector<sTimeAndSalesRec> newestFirst;
    int capacity = 10000;

    void Add(double price, double bid = 0, double ask = 0)
    {
        sTimeAndSalesRec t;
        t.sequence = newestFirst.empty() ? 1 : newestFirst.front().sequence + 1;
        t.SetTime("09:30:0" + std::to_string(t.sequence % 10));
        t.price = price;
        t.size = 100;
        t.bid = bid;
        t.ask = ask;
        newestFirst.insert(newestFirst.begin(), t);
        if (int(newestFirst.size()) > capacity)
            newestFirst.pop_back();
    }
    int TradeCount() const { return int(newestFirst.size()); }
    const sTimeAndSalesRec& Trade(int i) const { return newestFirst[size_t(i)]; }
};

// A list as plain as can be: rows newest first.
struct VectorList {
    std::vector<TradeRow> rows;
    int inserts = 0;
    int Count() const { return int(rows.size()); }
    int TopSequence() const { return rows.front().trade.sequence; }
    void Clear() { rows.clear(); }
    void InsertTop(std::vector<TradeRow>&& add)
    {
        ++inserts;
        rows.insert(rows.begin(), add.begin(), add.end());
    }
    void RemoveOldest(int n) { rows.resize(rows.size() - size_t(n)); }

    QString Text(int row, int column) const { return CTradeListModel::CellText(rows[size_t(row)], column); }
    int Color(int row) const { return CTradeListModel::RowColor(rows[size_t(row)]); }
    std::vector<int> Sequences() const
    {
        std::vector<int> out;
        for (const TradeRow& r : rows)
            out.push_back(r.trade.sequence);
        return out;
    }
};

const QString kIbm = QStringLiteral("IBM");

} // namespace

TEST(TradeList, ThreeTradesThenTheirIncrement)
{
    Trades trades;
    trades.Add(10.00, 9.99, 10.02);
    trades.Add(10.01, 10.01, 10.02); // at the bid
    trades.Add(10.01, 10.00, 10.01); // at the ask
    VectorList list;
    QString shown;
    EXPECT_EQ(FillTradeList(list, shown, kIbm, trades, trades.capacity), 3);
    EXPECT_EQ(shown, kIbm);
    ASSERT_EQ(list.Sequences(), (std::vector<int>{3, 2, 1}));
    // Top: no change, the list's own colours; middle: up from 10.00; bottom:
    // no older trade, no change.
    EXPECT_EQ(list.Text(0, CTradeListModel::kPrice), QStringLiteral("10.0100"));
    EXPECT_EQ(list.Text(0, CTradeListModel::kChange), QString());
    EXPECT_EQ(list.Color(0), -1);
    EXPECT_EQ(list.Text(1, CTradeListModel::kChange), QStringLiteral("+0.0100"));
    EXPECT_EQ(list.Color(1), kColorUpTick);
    EXPECT_EQ(list.Text(2, CTradeListModel::kChange), QString());
    EXPECT_EQ(list.Color(2), -1);
    // "<<" marks a bid or ask at the trade price.
    EXPECT_EQ(list.Text(1, CTradeListModel::kBid), QStringLiteral("10.0100<<"));
    EXPECT_EQ(list.Text(1, CTradeListModel::kAsk), QStringLiteral("10.0200"));
    EXPECT_EQ(list.Text(0, CTradeListModel::kBid), QStringLiteral("10.0000"));
    EXPECT_EQ(list.Text(0, CTradeListModel::kAsk), QStringLiteral("10.0100<<"));
    EXPECT_EQ(list.Text(0, CTradeListModel::kSize), QStringLiteral("100"));
    EXPECT_EQ(list.Text(0, CTradeListModel::kTime), QStringLiteral("09:30:03"));
    // Sizes are whole 64-bit counts.
    trades.newestFirst[1].size = 9223372036854775807;
    VectorList big;
    QString bigShown;
    FillTradeList(big, bigShown, kIbm, trades, trades.capacity);
    EXPECT_EQ(big.Text(1, CTradeListModel::kSize), QStringLiteral("9223372036854775807"));

    // Nothing new: nothing inserted, nothing rewritten.
    EXPECT_EQ(FillTradeList(list, shown, kIbm, trades, trades.capacity), 0);
    EXPECT_EQ(list.inserts, 1);

    // Two new trades go to the top in their order; the older of them takes
    // its change against the row already below it.
    trades.Add(10.00);
    trades.Add(10.05);
    EXPECT_EQ(FillTradeList(list, shown, kIbm, trades, trades.capacity), 2);
    ASSERT_EQ(list.Sequences(), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(list.Text(0, CTradeListModel::kChange), QStringLiteral("+0.0500"));
    EXPECT_EQ(list.Text(1, CTradeListModel::kChange), QStringLiteral("-0.0100"));
    EXPECT_EQ(list.Color(1), kColorDownTick);
    EXPECT_EQ(list.Text(2, CTradeListModel::kChange), QString()); // the old top row stays as it was
}

TEST(TradeList, ClearsForANewSymbolAndKeepsToTheCapacity)
{
    Trades trades;
    trades.capacity = 4;
    for (double p : {1.0, 2.0, 3.0})
        trades.Add(p);
    VectorList list;
    QString shown;
    FillTradeList(list, shown, kIbm, trades, trades.capacity);
    ASSERT_EQ(list.Count(), 3);

    // Trades keep coming one paint at a time: the list never holds more
    // rows than the store keeps trades, the newest at the top.
    for (double p : {4.0, 5.0, 6.0, 7.0}) {
        trades.Add(p);
        FillTradeList(list, shown, kIbm, trades, trades.capacity);
    }
    EXPECT_EQ(list.Sequences(), (std::vector<int>{7, 6, 5, 4}));
    // More new trades than the store keeps between two paints.
    for (int i = 0; i < 9; ++i)
        trades.Add(8.0 + i);
    EXPECT_EQ(FillTradeList(list, shown, kIbm, trades, trades.capacity), 4);
    EXPECT_EQ(list.Sequences(), (std::vector<int>{16, 15, 14, 13}));
    EXPECT_EQ(list.Text(3, CTradeListModel::kChange), QString()); // its older trade is gone from the store

    // Another symbol's trades replace the rows.
    Trades other;
    other.Add(50.0);
    EXPECT_EQ(FillTradeList(list, shown, QStringLiteral("MSFT"), other, other.capacity), 1);
    EXPECT_EQ(shown, QStringLiteral("MSFT"));
    EXPECT_EQ(list.Sequences(), std::vector<int>{1});

    // A record without trades clears the list; numbers that start again
    // (a new record of the symbol) fill it anew.
    Trades none;
    EXPECT_EQ(FillTradeList(list, shown, QStringLiteral("MSFT"), none, none.capacity), 0);
    EXPECT_EQ(list.Count(), 0);
    FillTradeList(list, shown, kIbm, trades, trades.capacity);
    Trades again;
    again.Add(1.5);
    again.Add(1.6);
    EXPECT_EQ(FillTradeList(list, shown, kIbm, again, again.capacity), 2);
    EXPECT_EQ(list.Sequences(), (std::vector<int>{2, 1}));
}

TEST(TradeList, TheModelInsertsAtTheTopAndDropsAtTheBottom)
{
    CL2Settings settings;
    CTradeListModel model;
    model.SetSettings(&settings);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Trades trades;
    trades.capacity = 3;
    trades.Add(10.00);
    trades.Add(10.01);
    QString shown;
    FillTradeList(model, shown, kIbm, trades, trades.capacity);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("10.0100"));
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("+0.0100"));
    EXPECT_EQ(model.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), settings.Background(kColorUpTick));
    EXPECT_EQ(model.index(1, 3).data(Qt::BackgroundRole), QVariant());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Change"));

    trades.Add(9.99);
    trades.Add(9.98);
    FillTradeList(model, shown, kIbm, trades, trades.capacity);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.last().at(1).toInt(), 3); // the oldest row went
    EXPECT_EQ(changed.count(), 0);              // no row was rewritten
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole).toInt(), 4);
    EXPECT_EQ(model.index(1, 5).data().toString(), QStringLiteral("-0.0200"));
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), settings.Foreground(kColorDownTick));
    EXPECT_EQ(model.index(2, 0).data(Qt::UserRole).toInt(), 2);
}
