/*
 * Turns investments and transactions into what the two lists show: cell texts, alignments, sort
 * orders and cash balances. A column is known by its name, and each function compares that name
 * with the column constants. The cell functions return texts kept ready in the objects, while the
 * compare functions use the numbers behind amounts and dates, so 9 sorts before 10. The cash
 * functions walk the portfolio's transaction list and need it in date order.
 */
#include "controls/portfolio/engine/listcolumns.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/investment.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/trans.h"

#include <cmath>

namespace halv::portfolio {

namespace {

template <typename T>
int Order(const T& a, const T& b)
{
    // Uses nothing but <, so it serves strings and numbers alike. Two values of which neither is
    // smaller give 0.
    return a < b ? -1 : b < a ? 1 : 0;
}

int Directed(int order, bool ascending)
{
    // Negating keeps 0 as 0, so ties stay ties in both directions.
    return ascending ? order : -order;
}

} // namespace

QString SummaryCellText(const CInvestment& i, const QString& column)
{
    if (column == kSymbolColumn)
        return i.m_symbol;
    if (column == kNameColumn)
        return i.m_name;
    if (column == kNetPositionColumn)
        return i.m_netPositionText;
    // The sign of the position picks the side: 100 shares held show the average buy price, -100
    // the average sell price, and a flat position the buy price.
    if (column == kCostBasisColumn)
        return i.m_netPosition >= 0 ? i.m_avgBuyText : i.m_avgSellText;
    if (column == kRealizedColumn)
        return i.m_realizedPLText;
    if (column == kUnrealizedColumn)
        return i.m_unrealizedPLText;
    if (column == kCurrentPriceColumn)
        return i.m_currentPriceText;
    if (column == kMarketValueColumn)
        return i.m_marketValueText;
    // Reached when no name matched. A new summary column needs a branch here and, to be sortable,
    // one in CompareInvestments.
    return kErrorText;
}

QString DetailCellText(const CTrans& t, const QString& column)
{
    if (column == kDateColumn)
        return t.m_dateText;
    if (column == kSymbolColumn)
        return t.m_transName;
    if (column == kTransactionColumn)
        return t.m_typeText;
    if (column == kSharesColumn)
        return t.m_sharesText;
    if (column == kPriceColumn)
        return t.m_priceText;
    if (column == kCommissionColumn)
        return t.m_commissionText;
    if (column == kTotalColumn)
        return t.m_totalText;
    return kErrorText;
}

ColumnAlign ScreenAlign(const QString& column)
{
    // Words go left and numbers right. A name that is not listed here counts as a number.
    return column == kSymbolColumn || column == kNameColumn || column == kDateColumn || column == kTransactionColumn
               ? ColumnAlign::Left
               : ColumnAlign::Right;
}

ColumnAlign PaperAlign(const QString& column)
{
    // Paper differs from the screen just for names and dates, which are centred; symbols and
    // transaction types stay left.
    if (column == kNameColumn || column == kDateColumn)
        return ColumnAlign::Centre;
    return ScreenAlign(column);
}

int CompareInvestments(const CInvestment& a, const CInvestment& b, const QString& column, bool ascending)
{
    // A column without a branch below, such as the name column, leaves this at 0, and the two
    // investments count as equal.
    int order = 0;
    if (column == kSymbolColumn)
        order = Order(a.m_symbol, b.m_symbol);
    else if (column == kNetPositionColumn)
        order = Order(a.m_netPosition, b.m_netPosition);
    else if (column == kCostBasisColumn)
        order = a.m_netPosition >= 0 ? Order(a.m_avgBuy, b.m_avgBuy) : Order(a.m_avgSell, b.m_avgSell);
    else if (column == kRealizedColumn)
        order = Order(a.m_realizedPL, b.m_realizedPL);
    else if (column == kUnrealizedColumn)
        order = Order(a.m_unrealizedPL, b.m_unrealizedPL);
    else if (column == kCurrentPriceColumn)
        order = Order(a.m_currentPrice, b.m_currentPrice);
    else if (column == kMarketValueColumn)
        order = Order(a.m_marketValue, b.m_marketValue);
    return Directed(order, ascending);
}

int CompareTransactions(const CTrans& a, const CTrans& b, const QString& column, bool ascending)
{
    int order = 0;
    if (column == kDateColumn) {
        // Day numbers are compared only between two valid dates. If either is invalid, the order
        // stays 0.
        if (a.m_date.IsValid() && b.m_date.IsValid())
            order = Order(a.m_date.GetDayNumber(), b.m_date.GetDayNumber());
    } else if (column == kSymbolColumn) {
        order = Order(a.m_transName, b.m_transName);
    } else if (column == kTransactionColumn) {
        // Types sort by their displayed text, so the order is that of the words.
        order = Order(a.m_typeText, b.m_typeText);
    } else if (column == kSharesColumn) {
        order = Order(a.m_shares, b.m_shares);
    } else if (column == kPriceColumn) {
        order = Order(a.m_price, b.m_price);
    } else if (column == kCommissionColumn) {
        order = Order(a.m_commission, b.m_commission);
    } else if (column == kTotalColumn) {
        order = Order(a.m_total, b.m_total);
    }
    return Directed(order, ascending);
}

QString CashBalanceText(double balance)
{
    // Without the test, a rounding remainder such as -0.004 could come out as a zero with a minus
    // sign.
    return std::fabs(balance) < 0.005 ? QStringLiteral("0.00") : FormatAmount(balance, 2);
}

double StartingCashBalance(const CPortfolio& portfolio)
{
    // A portfolio that does not track cash starts at 0 even if it has an opening balance.
    return portfolio.m_tracksBalance ? portfolio.m_openingBalance : 0.0;
}

std::vector<double> RunningCashBalances(const CPortfolio& portfolio)
{
    std::vector<double> balances;
    double balance = StartingCashBalance(portfolio);
    for (const CTrans* t : portfolio.m_allTransactions) {
        // An inactive transaction gets no entry, so the result can be shorter than the transaction
        // list. An opening balance of 1000 and totals of -250, 40 (inactive) and 100 give two
        // entries, 750 and 850. A caller matching entries to rows must skip the same transactions.
        if (!t->m_active)
            continue;
        balance += t->m_total;
        balances.push_back(balance);
    }
    return balances;
}

} // namespace halv::portfolio
