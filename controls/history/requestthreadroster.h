#pragma once

// The request threads of one kind of window in a process. A thread's links
// are not made again once lost, so a window opened while the current
// thread's links are down (lost, or never made) gets a new thread, which
// becomes the current one; the old thread keeps serving, and showing lost on,
// the windows opened on it. Each thread ends when its last window leaves.
// Used on the host's user-interface thread only.

#include <functional>
#include <memory>
#include <vector>

namespace halv {

class CFeedRequestThread;

class CRequestThreadRoster {
public:
    // Makes and starts a thread; null when it could not start.
    using Start = std::function<std::unique_ptr<CFeedRequestThread>()>;

    // stopStepMs: how long an end waits before it asks again (and logs).
    CRequestThreadRoster(Start start, int stopStepMs);
    ~CRequestThreadRoster();
    CRequestThreadRoster(const CRequestThreadRoster&) = delete;
    CRequestThreadRoster& operator=(const CRequestThreadRoster&) = delete;

    // The thread for a new window, counted for it: the current one while its
    // links are up or coming, else a new one. Null when none could start.
    CFeedRequestThread* Join();
    // The window is gone; its thread's last window ends the thread.
    void Leave(CFeedRequestThread* thread);
    // A thread no window counts (a tool's, a test's): the current one, made
    // when there is none or its links are down. It ends with StopAll, or when
    // a new thread replaces it.
    CFeedRequestThread* Ensure();
    // Ends every thread and forgets it.
    void StopAll();

    // The thread the next window would join, unless its links are down; null when none.
    CFeedRequestThread* Current() const { return m_current; }
    // The threads alive, and the windows that count a thread.
    int Count() const { return int(m_threads.size()); }
    int Windows(const CFeedRequestThread* thread) const;

private:
    struct Entry {
        std::unique_ptr<CFeedRequestThread> thread;
        int windows = 0;
    };
    CFeedRequestThread* Refresh();
    void Stop(std::vector<Entry>::iterator entry);

    Start m_start;
    const int m_stopStepMs;
    std::vector<Entry> m_threads;
    CFeedRequestThread* m_current = nullptr;
};

} // namespace halv
