#pragma once

// The new-portfolio wizard: the four pages in a wizard-mode sheet. Nothing
// is created before Finish; the caller reads the pages afterwards.

#include "common/bkpropertysheet.h"

#include <vector>

namespace halv::portfolio {

class CPortfolio;
class CPortWizFinish;
class CPortWizHoldings;
class CPortWizStart;
class CPortWizSymbols;

class CPortWizard : public CBkPropertySheet {
    Q_OBJECT
public:
    // portfolios: the open ones, for the name and file checks.
    CPortWizard(const std::vector<CPortfolio*>& portfolios, QWidget* parent = nullptr);
    ~CPortWizard() override;

    // Every page shows bitmap 105 of this library, or the program's banner.
    void SetSponsorLibrary(const QString& path);

    CPortWizStart* StartPage() const { return m_start; }
    CPortWizSymbols* SymbolsPage() const { return m_symbols; }
    CPortWizHoldings* HoldingsPage() const { return m_holdings; }
    CPortWizFinish* FinishPage() const { return m_finish; }

private:
    CPortWizStart* m_start;
    CPortWizSymbols* m_symbols;
    CPortWizHoldings* m_holdings;
    CPortWizFinish* m_finish;
};

} // namespace halv::portfolio
