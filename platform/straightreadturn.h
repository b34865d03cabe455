#pragma once

// A socket reader's share of its thread. A peer that sends without pause
// never lets a straight read drain; a reader that takes all that arrived
// before it returns then holds its thread for good: no paint, no input, no
// timer, and every message its lines post piles up unhandled. The reader
// takes a turn instead and goes on from a queued call, behind what already
// waits in the event loop.

#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace halv {

class StraightReadTurn {
public:
    // Long enough that a busy link moves many buffers a turn, short enough
    // that the window still draws at a steady pace.
    static constexpr int kTurnMs = 10;

    // goOn reads again; it runs on the thread that made the turn.
    explicit StraightReadTurn(std::function<void()> goOn);

    // A wake begins: the turn's clock starts.
    void Start();
    // After a receive that left input behind: true when the turn is spent;
    // the read then goes on from a queued call and the reader returns now.
    bool Spent();

private:
    std::function<void()> m_goOn;
    QElapsedTimer m_clock;
    QObject m_context; // the queued call dies with the turn
    bool m_queued = false;
};

} // namespace halv
