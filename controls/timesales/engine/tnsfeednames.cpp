#include "controls/timesales/engine/tnsfeednames.h"

#include "controls/timesales/engine/tradeconditions.h"

namespace halv {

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
    return GetTradeConditionName(code);
}

} // namespace halv
