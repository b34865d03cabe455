#pragma once

// The portfolio a new-portfolio wizard's Finish creates, apart from the
// window: its name and opening balance, one investment per symbol, and the
// recorded starting holdings filed as their transactions.

#include <QString>
#include <QStringList>
#include <memory>

namespace halv::portfolio {

class CPortfolio;
class CWizardHoldings;

// The balance text reads as a number (a text that is none reads as 0); the
// holdings of the listed symbols leave holdings, the others stay there.
std::unique_ptr<CPortfolio> CreateNewPortfolio(const QString& name, const QString& balanceText,
                                               const QStringList& symbols, CWizardHoldings& holdings);

} // namespace halv::portfolio
