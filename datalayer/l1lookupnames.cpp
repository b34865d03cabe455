#include "datalayer/l1lookupnames.h"

namespace halv {

std::string_view CL1LookupNames::ListedMarketName(long id) const
{
    if (id < 0 || id >= CLookupSystemInfo::kEntries)
        return {};
    if (!m_marketsTried) {
        m_marketsTried = true;
        m_markets.Request();
        NamesChanged();
    }
    // Once loaded the view never fetches; before, it would try again.
    return m_markets.IsLoaded() ? m_markets.ShortNameView(id) : std::string_view();
}

std::string_view CL1LookupNames::SecurityTypeName(long id) const
{
    if (id < 0 || id >= CLookupSystemInfo::kEntries)
        return {};
    if (!m_typesTried) {
        m_typesTried = true;
        m_types.Request();
        NamesChanged();
    }
    return m_types.ShortNameView(id);
}

void CL1LookupNames::Retry() const
{
    if (!m_markets.IsLoaded())
        m_marketsTried = false;
    if (m_types.GetEntryCount() == 0)
        m_typesTried = false;
    NamesChanged(); // names that could not be had may come now
}

} // namespace halv
