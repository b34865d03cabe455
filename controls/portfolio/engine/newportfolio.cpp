/*
 * Builds a portfolio from the answers of the wizard. The sort settings, name and balance come
 * first, then an investment for each symbol with its starting holding, if one was recorded. A
 * holding is filed twice: its investment owns it, and the portfolio's overall list points to it.
 * The totals are worked out once at the end, when the investments have their figures.
 */
#include "controls/portfolio/engine/newportfolio.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/wizardholdings.h"

namespace halv::portfolio {

namespace {
// The balance is read from this many characters of its text.
constexpr qsizetype kBalanceChars = 14;
} // namespace

std::unique_ptr<CPortfolio> CreateNewPortfolio(const QString& name, const QString& balanceText,
                                               const QStringList& symbols, CWizardHoldings& holdings)
{
    auto p = std::make_unique<CPortfolio>();
    p->m_summaryColumns->ClearSortFlags();
    p->m_summarySortKey = portfolio::kDefaultSummarySortKey;
    p->m_summaryAscending = true;
    p->m_detailColumns->ClearSortFlags();
    p->m_detailSortKey = portfolio::kDefaultDetailSortKey;
    p->m_detailAscending = true;
    p->m_name = name;
    // With an empty text the constructor's zero balance and its text stay as they are.
    if (!balanceText.isEmpty()) {
        // A longer text is cut before it is read: of "12345678901234567", the first 14 digits
        // count.
        const double balance = ReadAmount(balanceText.left(kBalanceChars));
        // Both start equal because no transaction is filed yet. RecalcTotals later sets the
        // current balance to the opening one plus the transaction totals.
        p->m_openingBalance = p->m_currentBalance = balance;
        // The file keeps the number, never a text that does not read.
        p->m_openingBalanceText = p->m_currentBalanceText = FormatAmount(balance, 2);
    }
    for (const QString& symbol : symbols) {
        auto created = std::make_unique<CInvestment>(p.get());
        created->m_symbol = symbol;
        // AddInvestment takes ownership and returns the plain pointer used from here on; created
        // is null after the move.
        CInvestment* investment = p->AddInvestment(std::move(created));
        std::unique_ptr<CTrans> holding = holdings.Take(symbol);
        // A symbol without a recorded holding still keeps its investment, just with no
        // transactions.
        if (!holding)
            continue;
        holding->m_investment = investment;
        holding->m_portfolio = p.get();
        // Kept because the next call moves holding into the investment's list, while the overall
        // list still needs the address.
        CTrans* raw = holding.get();
        p->InsertInvestmentTransaction(investment, std::move(holding));
        // Must come before RecalcTotals, which adds up the shares and profit found here and does
        // not work them out itself.
        investment->Recalculate();
        p->InsertInAllTransactions(raw);
    }
    p->RecalcTotals();
    return p;
}

} // namespace halv::portfolio
