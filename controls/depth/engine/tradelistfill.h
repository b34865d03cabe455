#pragma once

// The trades pane's fill, apart from any list: only trades newer than the
// list's top row are added, at the top, in their order; a row shows the
// change from the next older trade when the price moved. The list is cleared
// when the symbol changes or the store holds no trades, and holds no more
// rows than the store keeps trades.

#include "datalayer/timeandsalesrec.h"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace halv::depth {

struct TradeRow {
    sTimeAndSalesRec trade;
    double change = 0.0; // price minus the next older trade's
    bool hasChange = false;
};

// Trade i of trades as a row: its change from trade i + 1, when there is one
// and the price moved.
template <class Trades>
TradeRow MakeTradeRow(const Trades& trades, int i)
{
    TradeRow row{trades.Trade(i)};
    if (i + 1 < trades.TradeCount()) {
        const double older = trades.Trade(i + 1).price;
        if (older != row.trade.price) {
            row.hasChange = true;
            row.change = row.trade.price - older;
        }
    }
    return row;
}

// List: Count(), TopSequence() (of row 0), Clear(), InsertTop(rows, newest
// first), RemoveOldest(count). Trades: TradeCount(), Trade(i), 0 the newest.
// shownSymbol is the symbol whose trades the list holds; recordSymbol the
// symbol of the store's record. Returns the rows added.
template <class List, class Trades>
int FillTradeList(List& list, QString& shownSymbol, const QString& recordSymbol, const Trades& trades, int capacity)
{
    const int n = trades.TradeCount();
    if (n == 0 || shownSymbol.isEmpty() || recordSymbol != shownSymbol) {
        shownSymbol = recordSymbol;
        list.Clear();
    }
    if (n == 0)
        return 0;
    // Numbers that went back belong to a new record of the symbol: start over.
    if (list.Count() > 0 && trades.Trade(0).sequence < list.TopSequence())
        list.Clear();
    const bool all = list.Count() == 0;
    const int top = all ? 0 : list.TopSequence();
    const int limit = capacity > 0 ? std::min(n, capacity) : n;
    std::vector<TradeRow> rows;
    for (int i = 0; i < limit; ++i) {
        const sTimeAndSalesRec& t = trades.Trade(i);
        if (!all && t.sequence <= top)
            break;
        rows.push_back(MakeTradeRow(trades, i));
    }
    const int added = int(rows.size());
    if (added > 0)
        list.InsertTop(std::move(rows));
    if (capacity > 0 && list.Count() > capacity)
        list.RemoveOldest(list.Count() - capacity);
    return added;
}

} // namespace halv::depth
