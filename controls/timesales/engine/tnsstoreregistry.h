#pragma once

// The stores whose history requests are on their way, by request number.
// Reply lines are resolved only here, under the registry's lock, which the
// request thread holds across a whole line: a window that frees its store
// waits for the line in hand. Lock order: registry, then the request
// thread's symbol map, then a lookup table, then a store; nothing takes the
// registry while it holds one of the others.

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace halv::timesales {

class CTNSDataStore;

class CTNSStoreRegistry {
public:
    static CTNSStoreRegistry& Instance();

    std::recursive_mutex& Lock() { return m_lock; }

    // A new request number for the store, whose request goes out on thread
    // (null: on whichever runs); lines of its earlier request no longer reach it.
    uint64_t Register(CTNSDataStore* store, const void* thread = nullptr);
    // Under Lock(); null for a number of no live request.
    CTNSDataStore* Find(uint64_t number) const;
    void Unregister(CTNSDataStore* store);
    // Whether the store has a request number (its request was not dropped).
    bool Registered(const CTNSDataStore* store) const;
    size_t Size() const;

    // The window is done with its store (and has removed it from the symbol
    // map): freed at once when its request has ended or its request thread
    // no longer exists, else by that thread at the end line or when it ends.
    void Release(CTNSDataStore* store);
    // Under Lock(): unregisters and deletes a store no window owns.
    void Free(CTNSDataStore* store);
    // A request thread exists from its construction until it has ended. Several
    // may (one whose links were lost serves its windows beside a new one):
    // when one ends, the stores no window owns whose requests went out on it
    // are freed, and all of them when the last one ends.
    void AddThread(const void* thread);
    void RemoveThread(const void* thread);
    int Threads() const;

private:
    mutable std::recursive_mutex m_lock;
    std::unordered_map<uint64_t, CTNSDataStore*> m_byNumber;
    uint64_t m_lastNumber = 0;
    // The last number found: reply lines come in runs of one request.
    mutable uint64_t m_foundNumber = 0;
    mutable CTNSDataStore* m_found = nullptr;
    void FreeOrphans(const void* thread);

    std::unordered_set<const void*> m_threads;
};

} // namespace halv::timesales
