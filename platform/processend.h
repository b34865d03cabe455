#pragma once

// Whether this process's end has begun, and whether anybody is there to
// answer a question during it. One per process: every window, control and
// dialog reads it, so a question that would open once the end has begun
// goes to the log instead.

#include <atomic>

namespace halv {

class ProcessEnd {
public:
    enum class Kind {
        None,       // running
        User,       // the user's own Exit: the close's own questions may ask
        Unattended, // a signal, the window bus, a session's end: nothing asks
    };

    // The first end that begins stays; an unattended end takes over a user's.
    static void Begin(Kind kind);
    static Kind Current();
    static bool Begun() { return Current() != Kind::None; }
    static bool Unattended() { return Current() == Kind::Unattended; }

    // For tests that run several ends in one process.
    static void ResetForTest();

private:
    static std::atomic<int> s_kind;
};

} // namespace halv
