#pragma once

// The process's live windows by handle. Internal to the message layer: callers
// use the functions of windowmessages.h and the WindowHandle class.

#include "platform/threadqueue.h"
#include "platform/windowmessages.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class QObject;

namespace halv {

class WindowHandle;

class WindowTable {
public:
    static WindowTable& instance();

    Hwnd add(WindowHandle* handle, QObject* receiver, std::shared_ptr<ThreadQueue> queue);
    void remove(Hwnd window);
    void setReceivesBroadcasts(Hwnd window, bool on);

    bool contains(Hwnd window) const;
    // Queues a posted message for the window's receiver; false when gone.
    bool post(Hwnd window, MsgId msg, WParam wParam, LParam lParam);
    // Queues a send on the window's thread; false when gone.
    bool queueSent(Hwnd window, std::shared_ptr<SentMessage> sent);
    // Calls the window procedure when the window lives on the calling thread.
    std::optional<LResult> deliver(Hwnd window, MsgId msg, WParam wParam, LParam lParam);
    std::vector<Hwnd> broadcastTargets() const;
    // The window's handle when it lives on the calling thread, else null.
    WindowHandle* handleOnThisThread(Hwnd window) const;

    static std::uint32_t ownProcess();

private:
    struct Entry {
        WindowHandle* handle;
        QObject* receiver;
        std::shared_ptr<ThreadQueue> queue;
        bool broadcasts;
    };

    mutable std::mutex m_mutex;
    std::unordered_map<Hwnd, Entry> m_windows;
    std::atomic<std::uint32_t> m_serial{0};
};

} // namespace halv
