/*
 * Turns checked share entries into owned CTrans objects and looks them up by symbol with a linear
 * scan. Validate fills the numeric values that Record then copies without checking them again, so
 * it has to run first on the same entry. Pointers from Record and Find stay owned by the vector;
 * they survive its growth, since it holds unique_ptrs, but not KeepOnly or Clear dropping the
 * holding.
 */
#include "controls/portfolio/engine/wizardholdings.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolioconstants.h"

#include <algorithm>

namespace halv::portfolio {

CTransEntry::Check CWizardHoldings::Validate(CTransEntry::ShareEntry& e)
{
    // The share dialog's checks, and a price below zero is refused too.
    CTransEntry::Check check = CTransEntry::ValidateShares(e, true);
    // Written as a negated comparison so that NaN is refused along with 0 and negative prices.
    if (check.ok && !(e.price > 0.0))
        check = {false, CTransEntry::Field::Price, CTransEntry::Icon::Information,
                 QStringLiteral("A valid price per share (greater than zero) must be entered.")};
    return check;
}

CTrans* CWizardHoldings::Record(const QString& symbol, CTransEntry::ShareEntry& e)
{
    CTrans* t = Find(symbol);
    // An existing CTrans is overwritten in place, so pointers handed out earlier show the new
    // entry.
    if (!t) {
        m_holdings.push_back(std::make_unique<CTrans>());
        t = m_holdings.back().get();
    }
    e.sharesText = QString::number(e.shares, 'f', 4);
    // The clamp keeps the type in the share range, since it indexes kTransTypeTexts below and
    // decides the total's sign.
    const int type = std::clamp(e.type, int(portfolio::kBuy), int(portfolio::kShortSell));
    t->m_transName = symbol;
    t->m_shares = e.shares;
    t->m_sharesText = e.sharesText;
    t->m_date = e.date;
    t->m_dateText = FormatTransDate(e.date);
    t->m_price = e.price;
    t->m_priceText = StoredPriceText(e.priceText, e.price);
    t->m_value = e.shares * e.price;
    t->m_valueText = FormatAmount(t->m_value, 4);
    t->m_commission = e.commission;
    t->m_commissionText = FormatAmount(e.commission, 2);
    t->m_type = type;
    t->m_typeText = portfolio::kTransTypeTexts[std::size_t(type)];
    t->m_total = CTransEntry::ShareTotal(type, e.shares, e.price, e.commission);
    t->m_totalText = StoredTotalText(t->m_total);
    return t;
}

CTrans* CWizardHoldings::Find(const QString& symbol) const
{
    for (const auto& t : m_holdings)
        if (t->m_transName == symbol)
            return t.get();
    return nullptr;
}

std::unique_ptr<CTrans> CWizardHoldings::Take(const QString& symbol)
{
    auto it = std::find_if(m_holdings.begin(), m_holdings.end(),
                           [&](const auto& t) { return t->m_transName == symbol; });
    if (it == m_holdings.end())
        return nullptr;
    std::unique_ptr<CTrans> taken = std::move(*it);
    // The moved-from slot holds null and has to go, because Find dereferences the elements it
    // scans.
    m_holdings.erase(it);
    return taken;
}

void CWizardHoldings::KeepOnly(const QStringList& symbols)
{
    std::erase_if(m_holdings, [&](const auto& t) { return !symbols.contains(t->m_transName); });
}

} // namespace halv::portfolio
