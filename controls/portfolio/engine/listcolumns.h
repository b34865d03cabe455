#pragma once

// The columns of the portfolio's two lists: each cell's text, its place on
// screen and on paper, the order a column sorts by, and the running cash
// balance of the detail list.

#include <QString>
#include <vector>

namespace halv::portfolio {

class CInvestment;
class CPortfolio;
class CTrans;

enum class ColumnAlign { Left, Centre, Right };

// The text of a summary or detail column; "Error" for a name no list knows.
QString SummaryCellText(const CInvestment& investment, const QString& column);
QString DetailCellText(const CTrans& trans, const QString& column);
ColumnAlign ScreenAlign(const QString& column);
ColumnAlign PaperAlign(const QString& column);

// Below 0 when a sorts before b in that direction, 0 when the column does
// not order them. "Cost Basis" takes the average buy price of a long or
// flat position and the average sell price of a short one, chosen by a.
int CompareInvestments(const CInvestment& a, const CInvestment& b, const QString& column, bool ascending);
int CompareTransactions(const CTrans& a, const CTrans& b, const QString& column, bool ascending);

// "0.00" below 0.005 in magnitude, else two decimals.
QString CashBalanceText(double balance);
// The balance after each active transaction of the portfolio's date-ordered
// list, starting at the opening balance when it tracks cash (else at 0).
std::vector<double> RunningCashBalances(const CPortfolio& portfolio);
double StartingCashBalance(const CPortfolio& portfolio);

} // namespace halv::portfolio
