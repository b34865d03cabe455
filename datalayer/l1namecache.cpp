/*
 * Answers market name lookups from kept views and goes to the resolver only for what is not known
 * under its current names version. Both lookups first call Follow, which drops what was kept once
 * the version differs, and the region list is built from single market lookups.
 */
#include "datalayer/l1namecache.h"

#include "platform/leadingnumber.h"

namespace halv {

void CL1NameCache::Follow(const CL1NameResolver& names)
{
    if (names.NamesVersion() == m_version)
        return;
    m_version = names.NamesVersion();
    // Clearing the bits is enough: the old views in m_markets may dangle now, but none is read
    // while its bit is off.
    m_known.reset();
    m_regionsKnown = false;
}

std::string_view CL1NameCache::FetchMarketName(const CL1NameResolver* names, long id)
{
    if (!names)
        return {};
    if (id < 0 || id >= long(m_markets.size()))
        return names->ListedMarketName(id);
    Follow(*names);
    const auto at = static_cast<size_t>(id);
    if (m_known[at])
        return m_markets[at];
    const std::string_view name = names->ListedMarketName(id);
    // A name that came with a change (a table fetched on first use) is kept
    // from the next line on.
    if (names->NamesVersion() == m_version) {
        m_markets[at] = name;
        m_known[at] = true;
    }
    return name;
}

std::string_view CL1NameCache::RegionNames(const CL1NameResolver* names, std::string_view ids)
{
    if (!names)
        return {}; // every name empty
    Follow(*names);
    if (m_regionsKnown && ids == m_regionIds)
        return m_regionNames;
    // The lookups below can fetch a table and move m_version on. The list is kept only if the
    // version is still this one at the end, as earlier names in it may be outdated.
    const uint64_t version = m_version;
    m_regionsKnown = false;
    m_regionNames.clear();
    for (std::string_view rest = ids; !rest.empty();) {
        const size_t dash = rest.find('-');
        const std::string_view idText = rest.substr(0, dash);
        rest.remove_prefix(dash == std::string_view::npos ? rest.size() : dash + 1);
        if (idText.empty())
            continue;
        const std::string_view name = MarketName(names, Strtol(idText, 10));
        if (!m_regionNames.empty())
            m_regionNames.push_back('-');
        m_regionNames.append(name);
    }
    if (names->NamesVersion() == version) {
        m_regionIds.assign(ids);
        m_regionsKnown = true;
    }
    return m_regionNames;
}

} // namespace halv
