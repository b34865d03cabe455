#pragma once

// A task shown to a person, asked for faster than anyone can read: it runs at
// once when it last ran at least the interval ago, else once when that much
// time has passed, so the last request is always answered.

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace halv {

class LivePace {
public:
    LivePace(int intervalMs, std::function<void()> task);
    LivePace(const LivePace&) = delete;
    LivePace& operator=(const LivePace&) = delete;

    void Request();
    // Runs a request that waits for its time, now; nothing when none waits.
    void Flush();

private:
    void Run();

    int m_intervalMs;
    std::function<void()> m_task;
    QTimer m_due;
    QElapsedTimer m_sinceRun;
};

} // namespace halv
