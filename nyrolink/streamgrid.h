#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nyro {

// The day's paces and the grid they lay down: with a rate every streamed
// instrument updates at points of its own, the paces' steps offset by its
// symbol's key, so the same paces give the same points again after a
// restart, whatever else is watched.
class StreamGrid {
public:
    // The pace of one instrument when `rate` updates a second are shared
    // out over `watched`: updates a second each; 0: as fast as clients
    // read; negative: one update every -n milliseconds.
    static int paceFor(int rate, int watched);
    // The slowest pace: one update a day.
    static constexpr int kMaxPaceMs = 86400 * 1000;
    // Microseconds between two updates at the pace.
    static int64_t stepOfPace(int cadence);

    // (from a session time, pace as paceFor gives it), oldest first.
    void setPaces(const std::vector<std::pair<int64_t, int>>& paces);
    void clear() { paces_.clear(); }
    bool empty() const { return paces_.empty(); }
    // The points of the symbol whose key is `key`: the first after us
    // (the largest time when no pace is set), the last before us (-1: none).
    int64_t after(uint64_t key, int64_t us) const;
    int64_t before(uint64_t key, int64_t us) const;

private:
    size_t paceAt(int64_t us) const;
    int64_t stepOf(size_t pace) const { return paces_[pace].second; }
    static int64_t phaseOf(uint64_t key, int64_t step) { return int64_t(key % uint64_t(step)); }

    std::vector<std::pair<int64_t, int64_t>> paces_; // (from a session time, microseconds between points)
};

} // namespace nyro
