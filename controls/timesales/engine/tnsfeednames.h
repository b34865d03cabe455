#pragma once

// Names from the feed's lookup port: the listed markets, fetched at most once
// per link so that a feed without a lookup port does not cost a connect per
// line, and the process's trade conditions table.

#include "controls/timesales/engine/tnsnamesource.h"

#include "common/listedmarkets.h"

namespace halv {

class CTNSFeedNames : public CTNSNameSource {
public:
    std::string_view MarketName(long id) override;
    std::string ConditionName(unsigned code) override;
    void Retry() override { m_marketsTried = false; }

private:
    CListedMarkets m_markets;
    bool m_marketsTried = false;
};

} // namespace halv
