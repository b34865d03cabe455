#pragma once

// What a read of a ".prt" file understood, as texts in file order, and what
// it kept aside: two reads agree on both when nothing was lost between them.

#include "controls/portfolio/engine/portfolio.h"

#include <QStringList>

namespace halvtest {

inline QStringList PrtUnderstood(const halv::portfolio::CPortfolio& p)
{
    QStringList out{p.m_name, p.m_openingBalanceText, p.m_typeText, p.m_tracksBalanceText};
    for (const auto& inv : p.m_investments) {
        out << inv->m_symbol << inv->m_name;
        for (const auto& t : inv->m_transactions)
            out << t->m_transName << t->AnnotationText() << t->m_dateText << t->m_typeText << t->m_sharesText
                << t->m_priceText << t->m_totalText << t->m_commissionText;
    }
    for (const halv::portfolio::CTrans* t : p.m_allTransactions)
        if (!t->m_investment)
            out << t->AnnotationText() << t->m_dateText << t->m_typeText << t->m_totalText;
    return out;
}

inline bool PrtSameKept(const halv::portfolio::PrtKeptParts& a, const halv::portfolio::PrtKeptParts& b)
{
    if (a.m_investments.size() != b.m_investments.size() || a.m_cash != b.m_cash)
        return false;
    for (std::size_t i = 0; i < a.m_investments.size(); ++i)
        if (a.m_investments[i].symbolLines != b.m_investments[i].symbolLines
            || a.m_investments[i].infoLines != b.m_investments[i].infoLines
            || a.m_investments[i].transactions != b.m_investments[i].transactions)
            return false;
    return true;
}

} // namespace halvtest
