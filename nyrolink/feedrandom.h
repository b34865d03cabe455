#pragma once

#include <cstdint>

namespace nyro {

// Small, fast generator (xoshiro256**) seeded through splitmix64, so a seed
// gives the same sequence on every platform and build.
class FeedRandom {
public:
    explicit FeedRandom(uint64_t seed = 1);

    uint64_t next();
    double uniform();                      // [0, 1)
    int range(int lo, int hi);             // [lo, hi]
    double normal();                       // standard normal
    bool chance(double p) { return uniform() < p; }

    static uint64_t mix(uint64_t x);       // splitmix64 finaliser

private:
    uint64_t s_[4];
};

} // namespace nyro
