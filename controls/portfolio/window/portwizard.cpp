/*
 * Puts the four wizard pages into a sheet and gives the start page the open portfolios to check
 * against. The pages find one another by index, so the order in which the members are initialised,
 * start, symbols, holdings, finish, has to stay.
 */
#include "controls/portfolio/window/portwizard.h"

#include "common/sponsorbanner.h"
#include "controls/portfolio/window/portwizfinish.h"
#include "controls/portfolio/window/portwizholdings.h"
#include "controls/portfolio/window/portwizstart.h"
#include "controls/portfolio/window/portwizsymbols.h"

namespace halv::portfolio {

namespace {

template <typename Page>
Page* Add(CBkPropertySheet& sheet)
{
    auto page = std::make_unique<Page>();
    Page* raw = page.get();
    sheet.AddPage(std::move(page));
    return raw;
}

} // namespace

CPortWizard::CPortWizard(const std::vector<CPortfolio*>& portfolios, QWidget* parent)
    : CBkPropertySheet(tr("Ledgera Wizard"), parent), m_start(Add<CPortWizStart>(*this)),
      m_symbols(Add<CPortWizSymbols>(*this)), m_holdings(Add<CPortWizHoldings>(*this)),
      m_finish(Add<CPortWizFinish>(*this))
{
    SetWizardMode();
    m_start->SetPortfolios(portfolios);
    SetSponsorLibrary(CSponsorBanner::DefaultLibraryPath());
    resize(600, 400);
}

CPortWizard::~CPortWizard() = default;

// The casts give the braced list a single element type. The constructor calls this with the
// default path; a later call replaces the banners.
void CPortWizard::SetSponsorLibrary(const QString& path)
{
    for (CPortWizPage* page : {static_cast<CPortWizPage*>(m_start), static_cast<CPortWizPage*>(m_symbols),
                               static_cast<CPortWizPage*>(m_holdings), static_cast<CPortWizPage*>(m_finish)})
        page->LoadBanner(path);
}

} // namespace halv::portfolio
