#include "nyrolink/streamgrid.h"


#include <algorithm>
#include <limits>

namespace nyro {

namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int kFullSpeedCadence = 1000; // updates a second an instrument is remade at, for a feed without a rate

int64_t floorMod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

} // namespace

int StreamGrid::paceFor(int rate, int watched)
{
    if (rate <= 0)
        return 0;
    watched = std::max(1, watched);
    // In powers of two, so a list opening symbol by symbol changes the pace
    // a few times, not at every symbol; the whole stays within the rate.
    if (rate >= watched) {
        int pace = 1;
        while (pace * 2 <= rate / watched)
            pace *= 2;
        return pace;
    }
    // Fewer than one a second each: one every so many milliseconds.
    const int64_t wanted = (int64_t(watched) * 1000 + rate - 1) / rate;
    int64_t ms = 1024;
    while (ms < wanted && ms * 2 <= kMaxPaceMs)
        ms *= 2;
    return -int(ms);
}

int64_t StreamGrid::stepOfPace(int cadence)
{
    return cadence > 0 ? std::max<int64_t>(1, kSecondUs / cadence)
           : cadence < 0 ? int64_t(-int64_t(cadence)) * 1000
                         : kSecondUs / kFullSpeedCadence;
}

void StreamGrid::setPaces(const std::vector<std::pair<int64_t, int>>& paces)
{
    paces_.clear();
    for (const auto& [us, cadence] : paces)
        paces_.emplace_back(us, stepOfPace(cadence));
}

size_t StreamGrid::paceAt(int64_t us) const
{
    // The last pace noted at or before us; the first for a time before all.
    const auto it = std::upper_bound(paces_.begin(), paces_.end(), us,
                                     [](int64_t t, const std::pair<int64_t, int64_t>& p) { return t < p.first; });
    return it == paces_.begin() ? 0 : size_t(it - paces_.begin()) - 1;
}

int64_t StreamGrid::after(uint64_t key, int64_t us) const
{
    if (paces_.empty())
        return std::numeric_limits<int64_t>::max();
    size_t j = paceAt(us + 1);
    for (;;) {
        const int64_t step = stepOf(j);
        const int64_t from = std::max(us + 1, paces_[j].first);
        const int64_t g = from + floorMod(phaseOf(key, step) - from, step);
        if (j + 1 < paces_.size() && g >= paces_[j + 1].first) {
            ++j;
            us = paces_[j].first - 1;
            continue;
        }
        return g;
    }
}

int64_t StreamGrid::before(uint64_t key, int64_t us) const
{
    if (paces_.empty() || us - 1 < paces_.front().first)
        return -1;
    size_t j = paceAt(us - 1);
    int64_t to = us - 1;
    for (;;) {
        const int64_t step = stepOf(j);
        if (j + 1 < paces_.size())
            to = std::min(to, paces_[j + 1].first - 1);
        const int64_t g = to - floorMod(to - phaseOf(key, step), step);
        if (g >= paces_[j].first)
            return g;
        if (j == 0)
            return -1;
        to = paces_[j].first - 1;
        --j;
    }
}

} // namespace nyro
