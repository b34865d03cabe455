#pragma once

// Names of the numeric ids that level-1 lines carry (listed markets, market
// centres, security types). The lookup tables provide them; without a
// resolver every name is empty and id texts stay as the feed sent them.

#include <string_view>

namespace halv {

class CL1NameResolver {
public:
    virtual ~CL1NameResolver() = default;

    // Empty for an id the table does not hold (any id outside 0-255 too). The
    // view must stay valid as long as the resolver does.
    virtual std::string_view ListedMarketName(long id) const = 0;
    virtual std::string_view SecurityTypeName(long id) const = 0;
    // A new link to the feed: names that could not be fetched before may be
    // tried again.
    virtual void Retry() const {}
};

} // namespace halv
