#include "controls/ticker/engine/tickersock.h"

#include "controls/ticker/engine/tickerconstants.h"

#include <chrono>
#include <cstring>

namespace halv::ticker {

namespace {

// How often a reader waiting for room looks whether the socket is closing.
constexpr auto kRoomSlice = std::chrono::milliseconds(50);

} // namespace

bool CTickerSock::CreateSocket()
{
    if (IsValid())
        Disconnect();
    {
        // Lines of an earlier link are not the new link's.
        std::lock_guard lock(m_mutex);
        m_waiting = {};
        m_waitingBytes = 0;
    }
    if (!Create()) {
        ShowError(QStringLiteral("Error Creating a New Socket"));
        return false;
    }
    return true;
}

bool CTickerSock::StartConnect(quint16 port, Hwnd window)
{
    return Connect(port, window, WM_FEED_CONNECTED, 0);
}

bool CTickerSock::HandOver(Hwnd target, MsgId message, const char* line)
{
    const std::size_t length = std::strlen(line);
    std::unique_lock lock(m_mutex);
    // A window that falls behind holds the reader up, and so the feed: the
    // queue never grows past its bound (a single longer line goes alone).
    while (!m_waiting.lines.empty() && m_waitingBytes + length > kMaxWaitingBytes) {
        if (IsStopping())
            return false;
        m_room.wait_for(lock, kRoomSlice);
    }
    if (IsStopping())
        return false;
    m_waiting.lines.emplace_back(message, m_waiting.text.size());
    m_waiting.text.append(line, length + 1); // with its NUL
    m_waitingBytes += length;
    if (m_wakePosted)
        return true;
    m_wakePosted = true;
    lock.unlock();
    if (!postMessage(target, WM_TICKER_LINES_WAITING, reinterpret_cast<WParam>(this), 0)) {
        lock.lock();
        m_wakePosted = false;
    }
    return true;
}

int CTickerSock::TakeLines(const LineHandler& handle)
{
    Waiting taken;
    {
        std::lock_guard lock(m_mutex);
        std::swap(taken, m_waiting);
        m_waitingBytes = 0;
        m_wakePosted = false;
    }
    m_room.notify_all();
    // Taken out first: a handler that turns the event loop may come back here.
    for (const auto& [message, start] : taken.lines)
        handle(message, taken.text.data() + start);
    const int count = int(taken.lines.size());
    // The room goes back for the next lines, unless new ones have begun.
    taken.clear();
    std::lock_guard lock(m_mutex);
    if (m_waiting.lines.empty())
        std::swap(taken, m_waiting);
    return count;
}

std::size_t CTickerSock::WaitingBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_waitingBytes;
}

} // namespace halv::ticker
