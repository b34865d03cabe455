#pragma once

// Market names of a resolver, kept from line to line until its names change
// (CL1NameResolver::NamesVersion): the names of the ids 0-255 and of the
// last list of region ids. Each gives what asking the resolver would give;
// it is asked only for what is not kept yet.

#include "datalayer/l1nameresolver.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace halv {

class CL1NameCache {
public:
    // names->ListedMarketName(id); empty without a resolver. A kept name is
    // found without a call: a quote line asks for five.
    std::string_view MarketName(const CL1NameResolver* names, long id)
    {
        if (names && id >= 0 && id < long(m_markets.size()) && names->NamesVersion() == m_version
            && m_known[static_cast<size_t>(id)])
            return m_markets[static_cast<size_t>(id)];
        return FetchMarketName(names, id);
    }
    // The market names of region ids joined by "-" ("8-9"), joined by "-"
    // in turn; empty ids are passed over.
    std::string_view RegionNames(const CL1NameResolver* names, std::string_view ids);

private:
    std::string_view FetchMarketName(const CL1NameResolver* names, long id);
    // Forgets what an older version, or another resolver, gave.
    void Follow(const CL1NameResolver& names);

    uint64_t m_version = 0;
    std::array<std::string_view, 256> m_markets{};
    std::bitset<256> m_known;
    bool m_regionsKnown = false;
    std::string m_regionIds;
    std::string m_regionNames;
};

} // namespace halv
