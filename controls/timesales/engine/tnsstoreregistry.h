#pragma once

// The stores whose history requests are on their way, by request number.
// Reply lines are resolved only here, under the registry's lock, which the
// request thread holds across a whole line: a window that frees its store
// waits for the line in hand. Lock order: registry, then a lookup table, then
// a store; nothing takes the registry while it holds a store's lock.

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace halv::timesales {

class CTNSDataStore;

class CTNSStoreRegistry {
public:
    static CTNSStoreRegistry& Instance();

    std::recursive_mutex& Lock() { return m_lock; }

    // A new request number for the store; lines of its earlier request no
    // longer reach it.
    uint64_t Register(CTNSDataStore* store);
    // Under Lock(); null for a number of no live request.
    CTNSDataStore* Find(uint64_t number) const;
    void Unregister(CTNSDataStore* store);
    size_t Size() const;

    // The window is done with its store (and has removed it from the symbol
    // map): freed at once when its request has ended or no request thread
    // exists, else by the thread at the end line or when the thread ends.
    void Release(CTNSDataStore* store);
    // Under Lock(): unregisters and deletes a store no window owns.
    void Free(CTNSDataStore* store);
    // A request thread exists from its construction until it has ended; when
    // the last one ends, the stores no window owns are freed.
    void AddThread();
    void RemoveThread();
    void FreeOrphans();

private:
    mutable std::recursive_mutex m_lock;
    std::unordered_map<uint64_t, CTNSDataStore*> m_byNumber;
    uint64_t m_lastNumber = 0;
    // The last number found: reply lines come in runs of one request.
    mutable uint64_t m_foundNumber = 0;
    mutable CTNSDataStore* m_found = nullptr;
    int m_threads = 0;
};

} // namespace halv::timesales
