/*
 * Keeps a set of waiting symbol hashes, with the lock taken anew in each operation. Calls that
 * must see one unchanged state together need the lock held around them all.
 */
#include "quoteboard/core/symbolupdatemap.h"

#include <algorithm>
#include <cstdint>

namespace halv {

bool CSymbolUpdateMap::SetAt(long hash)
{
    std::lock_guard guard(m_lock);
    return m_map.emplace(hash, 0).second;
}

bool CSymbolUpdateMap::Lookup(long hash) const
{
    std::lock_guard guard(m_lock);
    return m_map.count(hash) != 0;
}

bool CSymbolUpdateMap::RemoveKey(long hash)
{
    std::lock_guard guard(m_lock);
    return m_map.erase(hash) != 0;
}

bool CSymbolUpdateMap::IsEmpty() const
{
    std::lock_guard guard(m_lock);
    return m_map.empty();
}

std::vector<long> CSymbolUpdateMap::Keys(size_t most) const
{
    std::lock_guard guard(m_lock);
    std::vector<long> keys;
    // The smaller number is reserved, because Keys() passes SIZE_MAX, far more than a vector can
    // hold.
    keys.reserve(std::min(most, m_map.size()));
    for (auto it = m_map.begin(); it != m_map.end() && keys.size() < most; ++it)
        keys.push_back(it->first);
    return keys;
}

std::vector<long> CSymbolUpdateMap::Keys() const
{
    return Keys(SIZE_MAX);
}

} // namespace halv
