#pragma once

// A socket reader's share of its thread. A peer that sends without pause
// never lets a straight read drain; a reader that takes all that arrived
// before it returns then holds its thread for good: no paint, no input, no
// timer, and every message its lines post piles up unhandled. The reader
// takes a turn instead and goes on from a queued call, behind what already
// waits in the event loop.
//
// A reader is never entered twice. Qt holds back a readyRead while its
// handler runs, but the queued turn is a call of our own: a line's handler
// that runs an event loop (a modal box) could run it, and the inner read
// would overwrite the lines the outer one still hands out. A wake that
// comes while one is under way is refused; the outer wake reads on, and
// once it ends the refused one is made up by a queued call.

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

namespace halv {

class StraightReadTurn {
    struct Inside;

public:
    // Long enough that a busy link moves many buffers a turn, short enough
    // that the window still draws at a steady pace.
    static constexpr int kTurnMs = 10;

    // One wake of the reader, for the scope of its read. False when another
    // is under way: the reader returns at once. Safe to outlive the reader
    // (a handler may delete it).
    class Wake {
    public:
        explicit operator bool() const { return m_entered; }
        ~Wake();
        Wake(Wake&& other) noexcept = default;
        Wake(const Wake&) = delete;
        Wake& operator=(const Wake&) = delete;
        Wake& operator=(Wake&&) = delete;

    private:
        friend class StraightReadTurn;
        Wake(std::shared_ptr<Inside> inside, bool entered) : m_inside(std::move(inside)), m_entered(entered) {}
        std::shared_ptr<Inside> m_inside;
        bool m_entered;
    };

    // goOn reads again; it runs on the thread that made the turn.
    explicit StraightReadTurn(std::function<void()> goOn);
    ~StraightReadTurn();
    StraightReadTurn(const StraightReadTurn&) = delete;
    StraightReadTurn& operator=(const StraightReadTurn&) = delete;

    // A wake begins: the turn's clock starts, unless one is under way.
    [[nodiscard]] Wake Enter();
    // A wake begins, unguarded: the turn's clock starts.
    void Start();
    // After a receive that left input behind: true when the turn is spent;
    // the read then goes on from a queued call and the reader returns now.
    bool Spent();

private:
    struct Inside {
        StraightReadTurn* turn; // null once the turn is gone
        bool reading = false;
        bool refused = false; // a wake came while one was under way
    };
    void GoOnLater();

    std::function<void()> m_goOn;
    QElapsedTimer m_clock;
    QObject m_context; // the queued call dies with the turn
    bool m_queued = false;
    std::shared_ptr<Inside> m_inside;
};

} // namespace halv
