#include "platform/windowtable.h"

#include "platform/messageevent.h"
#include "platform/runningcode.h"
#include "platform/windowhandle.h"

#include <QCoreApplication>
#include <algorithm>
#include <unistd.h>

namespace halv {

WindowTable& WindowTable::instance()
{
    static auto* table = new WindowTable; // windows may outlive static destruction
    return *table;
}

std::uint32_t WindowTable::ownProcess()
{
    static const auto pid = static_cast<std::uint32_t>(::getpid());
    return pid;
}

Hwnd WindowTable::add(WindowHandle* handle, QObject* receiver, std::shared_ptr<ThreadQueue> queue)
{
    // Serials start above the broadcast handle's low half and are never reused.
    const std::uint32_t serial = 0x10000 + m_serial.fetch_add(1);
    const auto window = static_cast<Hwnd>((std::uint64_t(ownProcess()) << 32) | serial);
    std::lock_guard lock(m_mutex);
    m_windows.emplace(window, Entry{handle, receiver, std::move(queue), true});
    return window;
}

void WindowTable::remove(Hwnd window)
{
    std::lock_guard lock(m_mutex);
    m_windows.erase(window);
}

void WindowTable::setReceivesBroadcasts(Hwnd window, bool on)
{
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(window);
    if (it != m_windows.end())
        it->second.broadcasts = on;
}

bool WindowTable::contains(Hwnd window) const
{
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) != 0;
}

bool WindowTable::post(Hwnd window, MsgId msg, WParam wParam, LParam lParam)
{
    // Posting under the lock: the receiver cannot be deleted meanwhile, and once
    // it is, Qt drops whatever was queued for it.
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    QCoreApplication::postEvent(it->second.receiver,
                                new MessageEvent(MessageEvent::postedType(), msg, wParam, lParam));
    return true;
}

bool WindowTable::queueSent(Hwnd window, std::shared_ptr<SentMessage> sent)
{
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    // Both ways lead to the same call, whichever comes first: the thread's
    // event loop, or the thread's own wait for an answer to a send of its own.
    it->second.queue->queueSent(sent);
    QCoreApplication::postEvent(it->second.receiver, new MessageEvent(std::move(sent)));
    return true;
}

WindowHandle* WindowTable::handleOnThisThread(Hwnd window) const
{
    const auto own = ThreadQueue::current();
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(window);
    return it == m_windows.end() || it->second.queue != own ? nullptr : it->second.handle;
}

std::optional<LResult> WindowTable::deliver(Hwnd window, MsgId msg, WParam wParam, LParam lParam)
{
    WindowHandle* handle = handleOnThisThread(window);
    if (!handle)
        return std::nullopt;
    // Only this thread can destroy the window, so it stays valid for the call.
    const RunningCode::Scope running(handle->owner());
    return handle->windowProc(msg, wParam, lParam);
}

std::vector<Hwnd> WindowTable::broadcastTargets() const
{
    std::vector<Hwnd> out;
    std::lock_guard lock(m_mutex);
    for (const auto& [window, entry] : m_windows)
        if (entry.broadcasts)
            out.push_back(window);
    std::sort(out.begin(), out.end()); // creation order
    return out;
}

} // namespace halv
