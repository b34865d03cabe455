/*
 * Owns the request threads, counts the windows on each and tracks the one new windows should use.
 * Join and Ensure both obtain it through Refresh, but only Join counts a window. Leaving,
 * replacement and StopAll all end a thread through Stop, which also keeps m_current from pointing
 * at an ended one.
 */
#include "controls/history/requestthreadroster.h"

#include "controls/history/feedrequestthread.h"

#include <algorithm>

namespace halv {

CRequestThreadRoster::CRequestThreadRoster(Start start, int stopStepMs)
    : m_start(std::move(start)), m_stopStepMs(stopStepMs)
{
}

CRequestThreadRoster::~CRequestThreadRoster() { StopAll(); }

CFeedRequestThread* CRequestThreadRoster::Refresh()
{
    if (m_current && !m_current->LinksDown())
        return m_current;
    // Replaced: its windows keep it; with none, nothing else would end it.
    auto old = std::find_if(m_threads.begin(), m_threads.end(), [&](const Entry& e) { return e.thread.get() == m_current; });
    // Cleared before the start, so a failed start leaves no current thread. An old thread with
    // windows stays in the list until they leave.
    m_current = nullptr;
    if (old != m_threads.end() && old->windows == 0)
        Stop(old);
    std::unique_ptr<CFeedRequestThread> thread = m_start();
    if (!thread)
        return nullptr;
    m_current = thread.get();
    m_threads.push_back({std::move(thread), 0});
    return m_current;
}

CFeedRequestThread* CRequestThreadRoster::Join()
{
    CFeedRequestThread* thread = Refresh();
    if (thread)
        ++std::find_if(m_threads.begin(), m_threads.end(), [&](const Entry& e) { return e.thread.get() == thread; })->windows;
    return thread;
}

CFeedRequestThread* CRequestThreadRoster::Ensure() { return Refresh(); }

void CRequestThreadRoster::Leave(CFeedRequestThread* thread)
{
    auto entry = std::find_if(m_threads.begin(), m_threads.end(), [&](const Entry& e) { return e.thread.get() == thread; });
    // Null, an unknown thread or a count already at 0 changes nothing, so the count cannot go
    // negative.
    if (!thread || entry == m_threads.end() || entry->windows == 0)
        return;
    if (--entry->windows == 0)
        Stop(entry);
}

void CRequestThreadRoster::Stop(std::vector<Entry>::iterator entry)
{
    // Ownership moves out first because the erase destroys the entry. The thread is off the list
    // before it is stopped and is destroyed on return. The erase also invalidates iterators, so
    // StopAll asks for begin() each time.
    std::unique_ptr<CFeedRequestThread> thread = std::move(entry->thread);
    m_threads.erase(entry);
    if (thread.get() == m_current)
        m_current = nullptr;
    thread->Stop(m_stopStepMs);
}

void CRequestThreadRoster::StopAll()
{
    while (!m_threads.empty())
        Stop(m_threads.begin());
}

int CRequestThreadRoster::Windows(const CFeedRequestThread* thread) const
{
    auto entry = std::find_if(m_threads.begin(), m_threads.end(), [&](const Entry& e) { return e.thread.get() == thread; });
    return entry == m_threads.end() ? 0 : entry->windows;
}

} // namespace halv
