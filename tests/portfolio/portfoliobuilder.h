/*
 * Builds portfolios in memory from short lists of steps, without a file or a dialog. Each step is
 * turned into a transaction whose texts are filled first and then parsed, so its numbers come from
 * the same texts a user would have entered. The transaction is then filed under its investment and
 * in the portfolio's overall list, and the figures are recalculated once all steps are in.
 */
#pragma once

// Portfolios built in a test as the window's dialogs would record them.

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"

#include <initializer_list>
#include <memory>

namespace halvtest {

// The type indexes kTransTypeTexts directly, so it must be one of the transaction constants.
struct Step {
    int type;
    const char* date;
    double shares;
    double price;
    double commission = 0;
};

// A transaction, texts first; a deposit or withdrawal takes its amount as price.
inline std::unique_ptr<halv::portfolio::CTrans> Trans(const Step& s)
{
    using namespace halv::portfolio;
    auto t = std::make_unique<halv::portfolio::CTrans>();
    t->m_typeText = kTransTypeTexts[std::size_t(s.type)];
    t->m_dateText = QString::fromLatin1(s.date);
    // QString::number keeps six significant digits by default: 10.3333 passes whole, 1234.567
    // becomes 1234.57.
    t->m_sharesText = QString::number(s.shares);
    t->m_priceText = QString::number(s.price);
    t->m_commissionText = QString::number(s.commission);
    const double value = s.shares * s.price;
    // Signed as cash: buying 100 at 25 with commission 5 gives -2505, selling them gives 2495.
    const double total = s.type == kBuy || s.type == kShortBuy ? -value - s.commission
                         : s.type == kDeposit                 ? s.price
                         : s.type == kWithdrawal              ? -s.price
                                                              : value - s.commission;
    t->m_totalText = halv::portfolio::FormatAmount(total, 2);
    t->ParseFields();
    return t;
}

inline halv::portfolio::CInvestment* Holding(halv::portfolio::CPortfolio& p, const char* symbol, std::initializer_list<Step> steps)
{
    auto owned = std::make_unique<halv::portfolio::CInvestment>();
    owned->m_symbol = QString::fromLatin1(symbol);
    halv::portfolio::CInvestment* investment = p.AddInvestment(std::move(owned));
    for (const Step& s : steps) {
        auto t = Trans(s);
        t->m_transName = investment->m_symbol;
        // Taken before the move, because the investment then owns the transaction and the overall
        // list needs only its address.
        halv::portfolio::CTrans* raw = t.get();
        p.InsertInvestmentTransaction(investment, std::move(t));
        p.InsertInAllTransactions(raw);
    }
    p.RecalculateInvestments();
    p.RecalcTotals();
    return investment;
}

} // namespace halvtest
