#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nyro {

// When each instrument began to stream (joined its grid, or streamed off
// any grid), told once per instrument: what a restart within the session
// needs to make them again as they were served (MarketEngine::takeGridStarts).
class StreamStarts {
public:
    // Instruments joined the list: none of them told.
    void grow(size_t instruments) { told_.resize(instruments, 0); }
    // A new session: nothing streamed.
    void clear(size_t instruments);

    bool told(int index) const { return told_[size_t(index)] != 0; }
    // It streams from fromUs: a new start, unless its start was told already.
    void tell(int index, int64_t fromUs);
    // An earlier run told it (streamed from fromUs): not told again.
    void keep(int index, int64_t fromUs);
    // Everything streamed from fromUs (a note that kept no starts).
    void keepAll(int64_t fromUs) { earliestUs_ = fromUs; }
    // The starts told since last taken: (instrument, since when it streamed).
    std::vector<std::pair<int, int64_t>> take() { return std::exchange(fresh_, {}); }
    // The earliest time any streamed from (-1: none).
    int64_t earliest() const { return earliestUs_; }

private:
    void noteEarliest(int64_t us)
    {
        if (earliestUs_ < 0 || us < earliestUs_)
            earliestUs_ = us;
    }
    std::vector<std::pair<int, int64_t>> fresh_; // (instrument, since when it streamed)
    std::vector<char> told_;                     // its start is among those told or given
    int64_t earliestUs_ = -1;
};

} // namespace nyro
