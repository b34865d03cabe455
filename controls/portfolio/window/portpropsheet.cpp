/*
 * Edits a copy of one portfolio's settings in a property sheet. The constructor reads them into
 * m_values and hands parts of it to the colour and column pages; Values() notes the last active
 * page there before returning it.
 */
#include "controls/portfolio/window/portpropsheet.h"

#include "controls/portfolio/engine/columninfo.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/window/proppagecol.h"
#include "controls/portfolio/window/proppagecolor.h"
#include "controls/portfolio/window/proppagefile.h"

namespace halv::portfolio {

namespace {

template <typename Page, typename... Args>
Page* Add(CBkPropertySheet& sheet, Args&&... args)
{
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    // Fetched before the move, which leaves page empty.
    Page* raw = page.get();
    sheet.AddPage(std::move(page));
    return raw;
}

} // namespace

// Members initialise in declaration order, so m_values is filled before the pages take it, and the
// Add calls must follow the Page enum. A stored page of 7 opens page 3, and -1 opens page 0.
CPortPropSheet::CPortPropSheet(const CPortfolio& portfolio, const CColumnInfo& summaryDefaults,
                               const CColumnInfo& detailDefaults, QWidget* parent)
    : CBkPropertySheet(tr("Ledgera Properties"), parent, std::clamp(portfolio.m_propertiesPage, 0, int(kDetailPage))),
      m_values(CLedgeraProperties::Read(portfolio)), m_file(Add<CPropPageFile>(*this, portfolio)),
      m_color(Add<CPropPageColor>(*this, m_values)),
      m_summary(Add<CPropPageCol>(*this, true, m_values.summary, summaryDefaults.m_names)),
      m_detail(Add<CPropPageCol>(*this, false, m_values.detail, detailDefaults.m_names))
{
    ShowApplyButton(false);
    resize(560, 420);
}

CPortPropSheet::~CPortPropSheet() = default;

CLedgeraProperties& CPortPropSheet::Values()
{
    m_values.lastPage = LastActivePage();
    return m_values;
}

} // namespace halv::portfolio
