#pragma once

// The starting holdings a new portfolio's wizard collects: at most one
// transaction per symbol, kept until the portfolio takes them.

#include "controls/portfolio/engine/trans.h"
#include "controls/portfolio/engine/transentry.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace halv::portfolio {

class CWizardHoldings {
public:
    // The holdings page's checks, first failure wins (shares, price, date),
    // with a price that must be above 0. Fills the values.
    static CTransEntry::Check Validate(CTransEntry::ShareEntry& entry);

    // Stores a validated entry as the symbol's holding, replacing the one it
    // had; the entry's shares text becomes its four-decimal form.
    CTrans* Record(const QString& symbol, CTransEntry::ShareEntry& entry);
    CTrans* Find(const QString& symbol) const;
    // Hands the symbol's holding over, if it has one.
    std::unique_ptr<CTrans> Take(const QString& symbol);
    // Drops the holdings of symbols that are no longer listed.
    void KeepOnly(const QStringList& symbols);
    void Clear() { m_holdings.clear(); }
    int Count() const { return int(m_holdings.size()); }

private:
    std::vector<std::unique_ptr<CTrans>> m_holdings;
};

} // namespace halv::portfolio
