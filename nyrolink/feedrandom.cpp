/*
 * Spreads one seed over the four state words and shapes pairs of uniform draws into normal ones.
 */
#include "nyrolink/feedrandom.h"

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
        // Each word is mixed from the one before, so changing mix() changes every seed's sequence.
        x = mix(x);
        s = x;
    }
}

double FeedRandom::normal()
{
    // Box-Muller without caching the second value keeps the stream simple.
    double u1 = uniform();
    // uniform() can return 0, whose logarithm is infinite; this floor limits the result to about
    // 37.
    if (u1 < 1e-300)
        u1 = 1e-300;
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

} // namespace nyro
