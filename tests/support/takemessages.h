#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace halv {

// Takes messages until done() holds or the limit passes. Unlike qWaitFor it
// does not pause between rounds, which would let one blocking hand-over
// through per pause; it sleeps only while no event is waiting.
inline bool TakeMessagesUntil(const std::function<bool()>& done, int limitMs)
{
    QTimer tick; // wakes the wait to look at the limit
    tick.start(10);
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace halv
