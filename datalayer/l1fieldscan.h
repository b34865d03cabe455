#pragma once

// The field bounds of a level-1 line: the commas before its first NUL (which
// ends the line), found 64 bytes at a time and handed out one after the
// other, so the parser reads each field knowing where it ends instead of
// hunting for its end a byte at a time.
//
// The blocks are classified with AVX-512 or AVX2 where the processor has
// them, chosen at run time, and portably everywhere; all give the same
// commas. No byte past the line is read.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halv {

class CL1FieldScan {
public:
    enum class Kernel { Portable, Avx2, Avx512 };
    static constexpr size_t kEnd = std::string_view::npos;

    static bool Supported(Kernel kernel);
    // The fastest kernel this processor runs.
    static Kernel Best();

    // The commas of line from index from on. kernel must be Supported.
    explicit CL1FieldScan(std::string_view line, size_t from = 0) : CL1FieldScan(line, from, Best()) {}
    CL1FieldScan(std::string_view line, size_t from, Kernel kernel);

    // The index of the next comma; kEnd when the line ends (or a NUL
    // stands) first.
    size_t Next()
    {
        while (m_commas == 0) {
            if (m_next >= m_size)
                return kEnd;
            Classify();
        }
        const size_t at = m_blockAt + static_cast<size_t>(std::countr_zero(m_commas));
        m_commas &= m_commas - 1;
        return at;
    }

private:
    // The commas of the next 64-byte block; at the line's end, or at a NUL,
    // no block follows.
    void Classify();

    const char* m_data;
    size_t m_size;
    size_t m_next;         // the next block's first index
    size_t m_blockAt = 0;  // the current block's first index
    uint64_t m_commas = 0; // of the current block, those not handed out yet
    void (*m_kernel)(const char*, size_t, uint64_t&, uint64_t&);
};

} // namespace halv
