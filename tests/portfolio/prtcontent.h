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

// Kept lines are the same when their texts and encodings are, and their
// line ends as the file writes them: a line that had none (the file's last,
// cut short) takes the file's once it is written where a line follows it,
// and is the same line with it.
inline bool PrtSameKeptLines(const halv::ProfileFile::KeptLines& a, const halv::ProfileFile::KeptLines& b)
{
    using End = halv::ProfileFile::LineForm::End;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto& x = a[i];
        const auto& y = b[i];
        if (x.text != y.text || x.form.read != y.form.read || x.form.latin1 != y.form.latin1)
            return false;
        if (x.form.end != y.form.end && x.form.end != End::File && y.form.end != End::File)
            return false;
    }
    return true;
}

inline bool PrtSameKept(const halv::portfolio::PrtKeptParts& a, const halv::portfolio::PrtKeptParts& b)
{
    if (a.m_investments.size() != b.m_investments.size() || a.m_cash.size() != b.m_cash.size())
        return false;
    for (std::size_t i = 0; i < a.m_cash.size(); ++i)
        if (!PrtSameKeptLines(a.m_cash[i], b.m_cash[i]))
            return false;
    for (std::size_t i = 0; i < a.m_investments.size(); ++i) {
        const auto& x = a.m_investments[i];
        const auto& y = b.m_investments[i];
        if (!PrtSameKeptLines(x.symbolLines, y.symbolLines) || !PrtSameKeptLines(x.infoLines, y.infoLines)
            || x.transactions.size() != y.transactions.size())
            return false;
        for (std::size_t t = 0; t < x.transactions.size(); ++t)
            if (x.transactions[t].first != y.transactions[t].first
                || !PrtSameKeptLines(x.transactions[t].second, y.transactions[t].second))
                return false;
    }
    return true;
}

} // namespace halvtest
