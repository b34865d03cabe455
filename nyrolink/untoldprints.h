#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace nyro {

// While the watched stream (MarketEngine::streamTo, runUpdates, step),
// every trade a watched instrument prints is told in an update of its own,
// in order: one printed before the last was told is told before the next
// prints. This keeps which newest prints are not yet told; the engine does
// the telling.
class UntoldPrints {
public:
    // Instruments joined the list: none of theirs untold.
    void grow(size_t instruments) { untold_.resize(instruments, 0); }
    // A new session: nothing untold.
    void clear(size_t instruments);

    // Prints are told while this is set (a scope sets it, see FlagScope).
    bool& telling() { return telling_; }
    bool isTelling() const { return telling_; }

    // Its newest print is not yet told.
    bool untold(int index) const { return untold_[size_t(index)] & kUntold; }
    // It printed: untold until told.
    void printed(int index);
    // Its newest print was told.
    void told(int index) { untold_[size_t(index)] &= char(~kUntold); }
    // Tells (tell, which marks it told) each one not yet told, newest listed first.
    void tellRest(const std::function<void(int)>& tell);

private:
    enum : char { kUntold = 1, kListed = 2 };
    bool telling_ = false;
    std::vector<char> untold_; // kUntold: its newest print is not yet told; kListed: in list_
    std::vector<int> list_;    // where to look for them, each once
};

} // namespace nyro
