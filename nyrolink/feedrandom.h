#pragma once

#include <cstdint>

namespace nyro {

// Small, fast generator (xoshiro256**) seeded through splitmix64, so a seed
// gives the same sequence on every platform and build. The draws are inline:
// the engine makes about twenty for every update it streams.
class FeedRandom {
public:
    explicit FeedRandom(uint64_t seed = 1);

    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    int range(int lo, int hi)                                                       // [lo, hi]
    {
        if (hi <= lo)
            return lo;
        return lo + int(next() % uint64_t(hi - lo + 1));
    }
    double normal(); // standard normal
    bool chance(double p) { return uniform() < p; }

    static uint64_t mix(uint64_t x); // splitmix64 finaliser

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t s_[4];
};

} // namespace nyro
