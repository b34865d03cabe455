/*
 * Maps request numbers to stores so that a reply line reaches the store that asked, and settles
 * who deletes a store once its window has let go of it. Register gives out a number, which Find
 * resolves until Unregister takes it back. Release deletes the store at once or leaves it
 * registered but unowned, for Free or FreeOrphans to delete later. Methods here call each other
 * with the lock held, so the mutex has to stay recursive.
 */
#include "controls/timesales/engine/tnsstoreregistry.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/history/historyprotocol.h"

#include <vector>

namespace halv::timesales {

CTNSStoreRegistry& CTNSStoreRegistry::Instance()
{
    static CTNSStoreRegistry registry;
    return registry;
}

uint64_t CTNSStoreRegistry::Register(CTNSDataStore* store, const void* thread)
{
    std::lock_guard guard(m_lock);
    if (store->m_requestNumber != 0)
        m_byNumber.erase(store->m_requestNumber);
    if (m_found == store)
        m_foundNumber = 0, m_found = nullptr;
    // Numbers run from 1 to kMaxRequestNumber and then start at 1 again. 0 is never given out,
    // because it marks a store without a request.
    m_lastNumber = m_lastNumber >= kMaxRequestNumber ? 1 : m_lastNumber + 1;
    store->m_requestNumber = m_lastNumber;
    store->m_requestThread = thread;
    m_byNumber[m_lastNumber] = store;
    return m_lastNumber;
}

CTNSDataStore* CTNSStoreRegistry::Find(uint64_t number) const
{
    std::lock_guard guard(m_lock);
    if (number != 0 && number == m_foundNumber)
        return m_found;
    auto it = m_byNumber.find(number);
    if (it == m_byNumber.end())
        return nullptr;
    // Only hits are remembered. Register and Unregister clear the pair when it names their store,
    // so it doesn't outlive the store's number.
    m_foundNumber = number;
    m_found = it->second;
    return m_found;
}

void CTNSStoreRegistry::Unregister(CTNSDataStore* store)
{
    std::lock_guard guard(m_lock);
    if (store->m_requestNumber == 0)
        return;
    auto it = m_byNumber.find(store->m_requestNumber);
    if (it != m_byNumber.end() && it->second == store)
        m_byNumber.erase(it);
    if (m_found == store)
        m_foundNumber = 0, m_found = nullptr;
    store->m_requestNumber = 0;
    store->m_requestThread = nullptr;
}

bool CTNSStoreRegistry::Registered(const CTNSDataStore* store) const
{
    std::lock_guard guard(m_lock);
    return store->m_requestNumber != 0;
}

size_t CTNSStoreRegistry::Size() const
{
    std::lock_guard guard(m_lock);
    return m_byNumber.size();
}

void CTNSStoreRegistry::Free(CTNSDataStore* store)
{
    std::lock_guard guard(m_lock);
    Unregister(store);
    store->ResetData();
    delete store;
}

void CTNSStoreRegistry::Release(CTNSDataStore* store)
{
    if (!store)
        return;
    std::unique_lock guard(m_lock);
    store->SetOwned(false);
    // Only the thread the request went out on can still end it.
    const void* thread = store->m_requestThread;
    // A null thread means that whichever runs may serve the request, so one running thread is
    // enough to keep the store waiting.
    const bool alive = thread ? m_threads.contains(thread) : !m_threads.empty();
    const bool pending = store->m_requestNumber != 0 && !store->IsComplete() && alive;
    if (pending)
        return;
    Unregister(store);
    guard.unlock();
    delete store;
}

void CTNSStoreRegistry::AddThread(const void* thread)
{
    std::lock_guard guard(m_lock);
    m_threads.insert(thread);
}

void CTNSStoreRegistry::RemoveThread(const void* thread)
{
    std::lock_guard guard(m_lock);
    if (m_threads.erase(thread))
        FreeOrphans(thread);
}

int CTNSStoreRegistry::Threads() const
{
    std::lock_guard guard(m_lock);
    return int(m_threads.size());
}

void CTNSStoreRegistry::FreeOrphans(const void* thread)
{
    std::lock_guard guard(m_lock);
    // RemoveThread has already erased the ending thread, so an empty set means it was the last.
    const bool last = m_threads.empty();
    std::vector<CTNSDataStore*> orphans;
    for (const auto& [number, store] : m_byNumber)
        if (!store->IsOwned() && (last || store->m_requestThread == thread))
            orphans.push_back(store);
    // Free erases from m_byNumber, which would invalidate the iteration above, so the stores are
    // gathered first.
    for (CTNSDataStore* store : orphans)
        Free(store);
}

} // namespace halv::timesales
