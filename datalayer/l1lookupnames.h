#pragma once

// The names of listed markets and security types for the level-1 socket,
// from the lookup tables of the feed's lookup port. Nothing is fetched until
// a line first needs a name; a table that could not be fetched then stays
// empty until Retry (the socket retries on each new link), so a feed without
// a lookup port does not cost a connect per line.

#include "datalayer/l1nameresolver.h"

#include "common/listedmarkets.h"
#include "common/securitytypes.h"

namespace halv {

class CL1LookupNames : public CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override;
    std::string_view SecurityTypeName(long id) const override;

    // Tables that are still empty are fetched again on their next use.
    void Retry() const override;
    bool MarketsLoaded() const { return m_markets.IsLoaded(); }

private:
    // Only the store's thread uses the tables; the names are read in const
    // lookups, so the lazy fetch state is mutable.
    mutable CListedMarkets m_markets;
    mutable CSecurityTypes m_types;
    mutable bool m_marketsTried = false;
    mutable bool m_typesTried = false;
};

} // namespace halv
