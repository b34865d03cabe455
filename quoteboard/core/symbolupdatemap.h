#pragma once

// The hashes of symbols waiting for a repaint. The frame queues them and the
// document's refresh empties the queue; every use holds the lock, which is
// recursive because the document takes it again while it holds it.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace halv {

class CSymbolUpdateMap {
public:
    // For std::lock_guard / std::unique_lock around a walk.
    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }

    // Queues a hash; true when it was not queued yet.
    bool SetAt(long hash);
    bool Lookup(long hash) const;
    bool RemoveKey(long hash);
    bool IsEmpty() const;
    // The queued hashes in the map's order, copied under the lock.
    std::vector<long> Keys() const;
    // The first ones only, for a walk that may stop early.
    std::vector<long> Keys(size_t most) const;

private:
    mutable std::recursive_mutex m_lock;
    std::map<long, int> m_map; // the value is always 0
};

} // namespace halv
