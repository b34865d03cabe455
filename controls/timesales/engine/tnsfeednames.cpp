/*
 * Turns feed ids into names, fetching each table at the first lookup that finds it unloaded; while
 * it stays unloaded, later lookups give an empty name until Retry.
 */
#include "controls/timesales/engine/tnsfeednames.h"

#include "controls/timesales/engine/tradeconditions.h"

namespace halv::timesales {

std::string_view CTNSFeedNames::MarketName(long id)
{
    if (id < 0 || id >= CLookupSystemInfo::kEntries)
        return {};
    if (!m_markets.IsLoaded()) {
        if (m_marketsTried)
            return {};
        m_marketsTried = true;
        m_markets.Request();
    }
    return m_markets.ShortNameView(id);
}

std::string CTNSFeedNames::ConditionName(unsigned code)
{
    CTradeConditions& table = CTradeConditions::Instance();
    if (!table.IsLoaded()) {
        // Test and set in one step: of threads arriving together, only one goes on to request.
        if (m_conditionsTried.exchange(true))
            return {};
        table.Request();
    }
    return table.GetLoadedName(code);
}

void CTNSFeedNames::SetLookupPort(unsigned short port)
{
    m_markets.SetPort(port);
    CTradeConditions::Instance().SetPort(port);
}

} // namespace halv::timesales
