/*
 * Finds line ends 64 bytes at a time and keeps the state of a line that runs over several
 * receives. The scan turns each block into a 64-bit mask, one bit a byte, which the cutting loop
 * in the header walks. Blocks are read whole, so the buffer is longer than its capacity and the
 * last mask is trimmed to the bytes received.
 */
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
        // Unsigned, because a line end at byte 31 sets the sign bit: widened as an int it would
        // fill bits 32 to 63 with false line ends.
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

// Picked once, at static initialisation, widest first, since a CPU with avx512bw also passes the
// avx2 test.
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

} // namespace

LineCutter::LineCutter(int capacity, EmptyLines empties, LineEnds ends)
    // Not cleared: a large buffer costs memory only as far as lines fill it.
    // What the scan reads past the bytes received is masked off.
    : m_buffer(new char[static_cast<std::size_t>(capacity) + kScanSlack]),
      m_capacity(capacity),
      m_keepEmpty(empties == EmptyLines::Keep),
      m_lfOnly(ends == LineEnds::LfOnly)
{
    m_buffer[0] = '\0';
}

// The count of overlong lines runs on across links. A callback may call this and return false: the
// cut then returns without storing its own state over it.
void LineCutter::Reset()
{
    m_fill = 0;
    m_skipping = false;
    m_buffer[0] = '\0';
}

// With a capacity of 16, 15 bytes without a line end leave no room and come here. Skipping makes
// later cuts swallow the line up to its end, without counting it again.
void LineCutter::DropOverlong()
{
    m_fill = 0;
    m_skipping = true;
    ++m_overlong;
}

void LineCutter::LineEndMasks(const char* buf, int from, int end, std::uint64_t* masks, bool lfOnly)
{
    lineEndMasksFor(buf, from, end, masks, lfOnly ? '\n' : '\r');
    // For 100 bytes the tail is 36, so the second mask keeps its low 36 bits. A tail of 0 means
    // the last block is full.
    const int tail = (end - from) % 64;
    if (tail != 0)
        masks[(end - from) / 64] &= (std::uint64_t{1} << tail) - 1;
}

} // namespace halv
