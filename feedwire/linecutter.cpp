#include "feedwire/linecutter.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace halv {

namespace {

#if defined(__x86_64__)
// other: the second byte that ends a line, CR, or LF again for LF alone.
__attribute__((target("avx512bw"))) void lineEndMasksAvx512(const char* buf, int from, int end, std::uint64_t* masks,
                                                            char other)
{
    const __m512i cr = _mm512_set1_epi8(other);
    const __m512i lf = _mm512_set1_epi8('\n');
    for (int pos = from; pos < end; pos += 64) {
        const __m512i bytes = _mm512_loadu_si512(buf + pos);
        *masks++ = _mm512_cmpeq_epi8_mask(bytes, cr) | _mm512_cmpeq_epi8_mask(bytes, lf);
    }
}

__attribute__((target("avx2"))) void lineEndMasksAvx2(const char* buf, int from, int end, std::uint64_t* masks,
                                                      char other)
{
    const __m256i cr = _mm256_set1_epi8(other);
    const __m256i lf = _mm256_set1_epi8('\n');
    for (int pos = from; pos < end; pos += 64) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + pos));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buf + pos + 32));
        const auto low = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf))));
        const auto high = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf))));
        *masks++ = low | (static_cast<std::uint64_t>(high) << 32);
    }
}

void lineEndMasksSse2(const char* buf, int from, int end, std::uint64_t* masks, char other)
{
    const __m128i cr = _mm_set1_epi8(other);
    const __m128i lf = _mm_set1_epi8('\n');
    for (int pos = from; pos < end; pos += 64) {
        std::uint64_t mask = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + pos + 16 * k));
            const auto bits = static_cast<std::uint16_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            mask |= static_cast<std::uint64_t>(bits) << (16 * k);
        }
        *masks++ = mask;
    }
}

void (*const lineEndMasksFor)(const char*, int, int, std::uint64_t*, char) =
    __builtin_cpu_supports("avx512bw") ? lineEndMasksAvx512
    : __builtin_cpu_supports("avx2")   ? lineEndMasksAvx2
                                       : lineEndMasksSse2;
#else
void lineEndMasksFor(const char* buf, int from, int end, std::uint64_t* masks, char other)
{
    for (int pos = from; pos < end; pos += 64) {
        std::uint64_t mask = 0;
        for (int k = 0; k < 64; ++k)
            mask |= static_cast<std::uint64_t>(buf[pos + k] == other || buf[pos + k] == '\n') << k;
        *masks++ = mask;
    }
}
#endif

// Writes base plus the place of each set bit of bits, lowest first; up to 1
// place past the count. Two whatever the count: a feed line is mostly longer
// than a block, and a loop by the count would guess wrong at every block.
template <int (*Count)(std::uint64_t)>
[[gnu::always_inline]] inline int* bitPlaces(std::uint64_t bits, int base, int* out)
{
    const int count = Count(bits);
    for (int k = 0; k < 2; ++k) {
        out[k] = base + __builtin_ctzll(bits | (std::uint64_t{1} << 63));
        bits &= bits - 1;
    }
    for (int k = 2; k < count; ++k) {
        out[k] = base + __builtin_ctzll(bits);
        bits &= bits - 1;
    }
    return out + count;
}

template <int (*Count)(std::uint64_t)>
[[gnu::always_inline]] inline LineCutter::Bounds lineBounds(const std::uint64_t* masks, int blocks, int base,
                                                            std::uint64_t& carry, int* stops, int* starts)
{
    int* stop = stops;
    int* start = starts;
    std::uint64_t behind = carry;
    for (int j = 0; j < blocks; ++j, base += 64) {
        const std::uint64_t ends = masks[j];
        const std::uint64_t behindEnd = (ends << 1) | behind;
        behind = ends >> 63;
        stop = bitPlaces<Count>(ends & ~behindEnd, base, stop);
        start = bitPlaces<Count>(~ends & behindEnd, base, start);
    }
    carry = behind;
    return {static_cast<int>(stop - stops), static_cast<int>(start - starts)};
}

int countBitsPortable(std::uint64_t bits)
{
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

LineCutter::Bounds lineBoundsPortable(const std::uint64_t* masks, int blocks, int base, std::uint64_t& carry,
                                      int* stops, int* starts)
{
    return lineBounds<countBitsPortable>(masks, blocks, base, carry, stops, starts);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) int countBitsPopcnt(std::uint64_t bits)
{
    return __builtin_popcountll(bits);
}

__attribute__((target("popcnt,bmi"))) LineCutter::Bounds
lineBoundsPopcnt(const std::uint64_t* masks, int blocks, int base, std::uint64_t& carry, int* stops, int* starts)
{
    return lineBounds<countBitsPopcnt>(masks, blocks, base, carry, stops, starts);
}

LineCutter::Bounds (*const lineBoundsFor)(const std::uint64_t*, int, int, std::uint64_t&, int*, int*) =
    __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") ? lineBoundsPopcnt : lineBoundsPortable;
#else
LineCutter::Bounds (*const lineBoundsFor)(const std::uint64_t*, int, int, std::uint64_t&, int*, int*) =
    lineBoundsPortable;
#endif

} // namespace

LineCutter::Bounds LineCutter::LineBounds(const std::uint64_t* masks, int blocks, int base, std::uint64_t& carry,
                                          int* stops, int* starts, bool portable)
{
    return (portable ? lineBoundsPortable : lineBoundsFor)(masks, blocks, base, carry, stops, starts);
}

LineCutter::LineCutter(int capacity, EmptyLines empties, LineEnds ends)
    : m_buffer(new char[static_cast<std::size_t>(capacity) + kScanSlack]()),
      m_capacity(capacity),
      m_keepEmpty(empties == EmptyLines::Keep),
      m_lfOnly(ends == LineEnds::LfOnly)
{
}

void LineCutter::Reset()
{
    m_fill = 0;
    m_skipping = false;
    m_buffer[0] = '\0';
}

void LineCutter::DropOverlong()
{
    m_fill = 0;
    m_skipping = true;
    ++m_overlong;
}

void LineCutter::LineEndMasks(const char* buf, int from, int end, std::uint64_t* masks, bool lfOnly)
{
    lineEndMasksFor(buf, from, end, masks, lfOnly ? '\n' : '\r');
    const int tail = (end - from) % 64;
    if (tail != 0)
        masks[(end - from) / 64] &= (std::uint64_t{1} << tail) - 1;
}

} // namespace halv
