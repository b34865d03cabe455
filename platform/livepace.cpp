/*
 * Spaces out the runs of a task: Request runs it or arms a single-shot timer for the rest of the
 * interval, and Flush brings a waiting run forward.
 */
#include "platform/livepace.h"

#include <utility>

namespace halv {

LivePace::LivePace(int intervalMs, std::function<void()> task) : m_intervalMs(intervalMs), m_task(std::move(task))
{
    m_due.setSingleShot(true);
    QObject::connect(&m_due, &QTimer::timeout, [this] { Run(); });
}

void LivePace::Request()
{
    if (m_due.isActive())
        return;
    // Before the first run a full interval counts as passed, so the task runs at once.
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : m_intervalMs;
    if (since >= m_intervalMs)
        Run();
    else
        m_due.start(int(m_intervalMs - since));
}

void LivePace::Flush()
{
    if (!m_due.isActive())
        return;
    m_due.stop();
    Run();
}

void LivePace::Run()
{
    // Started before the task, so a Request from inside it waits.
    m_sinceRun.start();
    m_task();
}

} // namespace halv
