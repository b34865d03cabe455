/*
 * Finds the commas of a line in blocks of up to 64 bytes, as bit masks in which bit k stands for
 * byte k of the block. The processor is probed once, at static initialisation, and the constructor
 * turns a kernel choice into a function pointer. Classify runs that function on the next block,
 * cuts the masks to the bytes that count and moves on; Next drains the commas before it asks for
 * another block.
 */
#include "datalayer/l1fieldscan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace halv {

namespace {

// Each kernel gives the commas and NULs of length bytes (at most 64) from
// p; bits past them are masked off by the caller.
void ClassifyPortable(const char* p, size_t length, uint64_t& commas, uint64_t& nuls)
{
    commas = 0;
    nuls = 0;
    for (unsigned k = 0; k < length; ++k) {
        commas |= uint64_t{p[k] == ','} << k;
        nuls |= uint64_t{p[k] == '\0'} << k;
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void ClassifyAvx2(const char* p, size_t length, uint64_t& commas, uint64_t& nuls)
{
    // The end of the line is classified from a copy: no load reaches past it.
    alignas(32) char tail[64];
    if (length < 64) {
        // The zero fill sets NUL bits past the line's end, which is why the caller must mask the
        // result.
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, p, length);
        p = tail;
    }
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i nul = _mm256_setzero_si256();
    const auto bits = [](__m256i low, __m256i high) __attribute__((target("avx2"))) {
        // The cast to 32 unsigned bits comes before widening: a set top bit makes the movemask
        // result negative, and sign extension would flood the upper half.
        return static_cast<uint32_t>(_mm256_movemask_epi8(low))
               | uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
    };
    commas = bits(_mm256_cmpeq_epi8(lo, comma), _mm256_cmpeq_epi8(hi, comma));
    nuls = bits(_mm256_cmpeq_epi8(lo, nul), _mm256_cmpeq_epi8(hi, nul));
}

__attribute__((target("avx512f,avx512bw"))) void ClassifyAvx512(const char* p, size_t length, uint64_t& commas,
                                                               uint64_t& nuls)
{
    // A masked load touches no byte past the line.
    const __m512i v = length < 64 ? _mm512_maskz_loadu_epi8((uint64_t{1} << length) - 1, p) : _mm512_loadu_si512(p);
    commas = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(','));
    // testn sets a bit where the byte is zero, so bytes the masked load left out also read as
    // NULs.
    nuls = _mm512_testn_epi8_mask(v, v);
}
#endif

bool CpuHas(CL1FieldScan::Kernel kernel)
{
#if defined(__x86_64__)
    __builtin_cpu_init(); // this may run among the static initialisers
    switch (kernel) {
    case CL1FieldScan::Kernel::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case CL1FieldScan::Kernel::Avx2: return __builtin_cpu_supports("avx2");
    case CL1FieldScan::Kernel::Portable: return true;
    }
#endif
    return kernel == CL1FieldScan::Kernel::Portable;
}

CL1FieldScan::Kernel FindBest()
{
    if (CpuHas(CL1FieldScan::Kernel::Avx512))
        return CL1FieldScan::Kernel::Avx512;
    if (CpuHas(CL1FieldScan::Kernel::Avx2))
        return CL1FieldScan::Kernel::Avx2;
    return CL1FieldScan::Kernel::Portable;
}

// Zero, which is Portable, until initialised, so a scan made by an earlier static initialiser
// still gets a kernel that runs.
const CL1FieldScan::Kernel g_best = FindBest();

} // namespace

bool CL1FieldScan::Supported(Kernel kernel)
{
    return CpuHas(kernel);
}

CL1FieldScan::Kernel CL1FieldScan::Best()
{
    return g_best;
}

CL1FieldScan::CL1FieldScan(std::string_view line, size_t from, Kernel kernel)
    : m_data(line.data()), m_size(line.size()), m_next(from), m_kernel(ClassifyPortable)
{
#if defined(__x86_64__)
    if (kernel == Kernel::Avx512)
        m_kernel = ClassifyAvx512;
    else if (kernel == Kernel::Avx2)
        m_kernel = ClassifyAvx2;
#else
    (void)kernel;
#endif
}

void CL1FieldScan::Classify()
{
    // Next calls only while m_next < m_size, so length is at least 1 and the subtraction cannot
    // wrap. 150 bytes from index 0 give blocks of 64, 64 and 22.
    const size_t length = m_size - m_next < 64 ? m_size - m_next : 64;
    uint64_t commas;
    uint64_t nuls;
    m_kernel(m_data + m_next, length, commas, nuls);
    // A full block is set apart because shifting a 64-bit value by 64 is undefined.
    uint64_t valid = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    if (const uint64_t nul = nuls & valid) {
        // NULs at bits 5 and 9 give 0x220; its lowest bit is 0x20, less one 0x1f, so bytes 0 to 4
        // stay.
        valid = (nul & (0 - nul)) - 1; // the bytes before the first NUL
        m_size = m_next;               // and nothing after this block
    }
    m_commas = commas & valid;
    m_blockAt = m_next;
    m_next += length;
}

} // namespace halv
