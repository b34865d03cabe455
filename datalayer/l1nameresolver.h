#pragma once

// Names of the numeric ids that level-1 lines carry (listed markets, market
// centres, security types). The lookup tables provide them; without a
// resolver every name is empty and id texts stay as the feed sent them.

#include <cstdint>
#include <string_view>

namespace halv {

class CL1NameResolver {
public:
    virtual ~CL1NameResolver() = default;

    // Changes whenever a name this resolver gives may have changed. No two
    // resolvers of the process share a value (0 is none's), so names kept
    // under it are never taken for another resolver's.
    uint64_t NamesVersion() const { return m_namesVersion; }

    // Empty for an id the table does not hold (any id outside 0-255 too). The
    // view must stay valid as long as the resolver does and its names
    // version stays the same.
    virtual std::string_view ListedMarketName(long id) const = 0;
    virtual std::string_view SecurityTypeName(long id) const = 0;
    // A new link to the feed: names that could not be fetched before may be
    // tried again.
    virtual void Retry() const {}

protected:
    CL1NameResolver() = default;
    CL1NameResolver(const CL1NameResolver&) {}
    CL1NameResolver& operator=(const CL1NameResolver&)
    {
        NamesChanged();
        return *this;
    }
    // A resolver whose names change after they were first given says so.
    void NamesChanged() const { m_namesVersion = NextVersion(); }

private:
    static uint64_t NextVersion();

    mutable uint64_t m_namesVersion = NextVersion();
};

} // namespace halv
