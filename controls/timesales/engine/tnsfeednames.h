#pragma once

// Names from the feed's lookup port: the listed markets and the process's
// trade conditions table. A table that cannot be fetched is tried again at
// most once per link or reply (Retry), never once per line: a lookup port
// that is closed or silent must not cost a connect, or its time limit, a row.

#include "controls/timesales/engine/tnsnamesource.h"

#include "common/listedmarkets.h"

#include <atomic>

namespace halv::timesales {

class CTNSFeedNames : public CTNSNameSource {
public:
    std::string_view MarketName(long id) override;
    std::string ConditionName(unsigned code) override;
    void Retry() override
    {
        m_marketsTried = false;
        m_conditionsTried = false;
    }
    // The lookup port to fetch from in place of the registry's; 0 the registry's.
    void SetLookupPort(unsigned short port);

private:
    CListedMarkets m_markets;
    std::atomic<bool> m_marketsTried{false};
    std::atomic<bool> m_conditionsTried{false};
};

} // namespace halv::timesales
