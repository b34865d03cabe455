#include "feedrandom.h"

#include <cmath>

namespace nyro {

uint64_t FeedRandom::mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

FeedRandom::FeedRandom(uint64_t seed)
{
    uint64_t x = seed;
    for (auto& s : s_) {
        x = mix(x);
        s = x;
    }
}

static inline uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t FeedRandom::next()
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

double FeedRandom::uniform()
{
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

int FeedRandom::range(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    return lo + int(next() % uint64_t(hi - lo + 1));
}

double FeedRandom::normal()
{
    // Box-Muller without caching the second value keeps the stream simple.
    double u1 = uniform();
    if (u1 < 1e-300)
        u1 = 1e-300;
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

} // namespace nyro
