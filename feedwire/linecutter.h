#pragma once

// Cuts a feed link's byte stream into lines in one fixed buffer. Each CR or
// LF ends a line, so a CR LF pair also ends an empty line; empty lines are
// handed over or dropped as the owner chooses. Links whose readers cut at LF
// alone take LineEnds::LfOnly: a CR then stays in the line, before its end. A line that cannot fit the
// buffer with its end is dropped up to that end and counted, so one long line
// never stalls the link. Bytes arrive either straight into the buffer (a
// socket reads at ReceiveAt(), at most Room() bytes, then calls Cut) or by
// copy through Feed.
//
// Each line is handed over as a pointer and length into the buffer, with a
// NUL written over its line end; it is valid only during the call. The
// callback returns false to stop: the cutter then returns at once and leaves
// itself as the callback left it (it may have Reset it for a new link).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace halv {

class LineCutter {
public:
    enum class EmptyLines { Keep, Drop };
    enum class LineEnds { CrOrLf, LfOnly };

    // capacity: the buffer's bytes, the NUL behind the kept bytes included;
    // lines of up to capacity - 2 bytes fit with their line end.
    LineCutter(int capacity, EmptyLines empties, LineEnds ends = LineEnds::CrOrLf);
    LineCutter(const LineCutter&) = delete;
    LineCutter& operator=(const LineCutter&) = delete;

    int Capacity() const { return m_capacity; }
    // Bytes of an unfinished line kept for the next receive.
    int Kept() const { return m_fill; }
    // Lines dropped for being too long, since the cutter was made.
    std::uint64_t OverlongLines() const { return m_overlong; }
    // Forgets the unfinished line, as a new link must.
    void Reset();

    // Where the next bytes go, and how many may; Room() is never 0.
    char* ReceiveAt() { return m_buffer.get() + m_fill; }
    int Room() const { return m_capacity - 1 - m_fill; }

    // Cuts the count bytes just put at ReceiveAt(). onLine(const char* line,
    // size_t length) -> bool. False when a callback stopped it.
    // Always inlined, so that the callback's captures stay in registers.
    template <class OnLine>
    [[gnu::always_inline]] inline bool Cut(int count, OnLine&& onLine);
    // As Cut, for a cutter that drops empty lines, handing the lines over in
    // batches rather than one call each: the lines go into batch, which has
    // room for size (at least 1) views, and onLines(const std::string_view*
    // lines, int count) -> bool takes them when it is full and once the
    // count bytes are cut. Each line is followed by a NUL.
    template <class OnLines>
    bool CutBatch(int count, std::string_view* batch, int size, OnLines&& onLines);
    // Copies size bytes in, a room at a time, and cuts them.
    template <class OnLine>
    bool Feed(const char* data, std::size_t size, OnLine&& onLine);

    // Bit k of masks[j] is set when byte from + 64 * j + k ends a line (CR or
    // LF, or LF alone with lfOnly); bits at or past end are clear. Reads whole
    // 64-byte blocks, up to 63 bytes past end.
    static void LineEndMasks(const char* buf, int from, int end, std::uint64_t* masks, bool lfOnly = false);
    // Room past the capacity that LineEndMasks may read.
    static constexpr int kScanSlack = 64;

private:
    void DropOverlong();
    // Cut's work; onCut() -> bool runs once the bytes are cut, while every
    // line handed over is still in place, and may stop as onLine may.
    template <class OnLine, class OnCut>
    [[gnu::always_inline]] inline bool CutLines(int count, OnLine&& onLine, OnCut&& onCut);
    // After a cut whose lines are handed over: keeps the unfinished line.
    void KeepRest(int end, int lineStart, bool skipping);

    std::unique_ptr<char[]> m_buffer;
    int m_capacity;
    bool m_keepEmpty;
    bool m_lfOnly;
    int m_fill = 0;
    bool m_skipping = false; // inside a line too long to keep
    std::uint64_t m_overlong = 0;
};

template <class OnLine>
bool LineCutter::Cut(int count, OnLine&& onLine)
{
    return CutLines(count, onLine, [] { return true; });
}

template <class OnLine, class OnCut>
bool LineCutter::CutLines(int count, OnLine&& onLine, OnCut&& onCut)
{
    if (count < 1)
        return true;
    char* const buf = m_buffer.get();
    const int end = m_fill + count;
    buf[end] = '\0';
    int lineStart = 0;
    // Kept in locals: the callback may change anything it can reach.
    const bool keepEmpty = m_keepEmpty;
    const bool lfOnly = m_lfOnly;
    bool skipping = m_skipping;
    // The kept bytes hold no line end: the scan starts behind them, 64 bytes
    // a block, a chunk of blocks at a time.
    constexpr int kBlocks = 64;
    std::uint64_t masks[kBlocks];
    for (int chunk = m_fill; chunk < end; chunk += 64 * kBlocks) {
        const int chunkEnd = chunk + 64 * kBlocks < end ? chunk + 64 * kBlocks : end;
        LineEndMasks(buf, chunk, chunkEnd, masks, lfOnly);
        for (int block = chunk, j = 0; block < chunkEnd; block += 64, ++j) {
            const std::uint64_t ends = masks[j];
            // Without empty lines only the first end of a run of ends can end
            // a line, and the next line starts behind the run's last end in
            // this block. A run that goes on into the next block meets the
            // next line start there, and ends an empty line.
            std::uint64_t firsts = keepEmpty ? ends : ends & ~(ends << 1);
            for (; firsts; firsts &= firsts - 1) {
                const int bit = __builtin_ctzll(firsts);
                const int stop = block + bit;
                buf[stop] = '\0';
                const int start = lineStart;
                // countr_zero of 0 is 64: a run to the block's end.
                lineStart = keepEmpty ? stop + 1 : stop + std::countr_zero(~(ends >> bit));
                if (skipping) {
                    skipping = false; // the end of a line too long to keep
                    continue;
                }
                if (stop == start && !keepEmpty)
                    continue;
                if (!onLine(static_cast<const char*>(buf + start), static_cast<std::size_t>(stop - start)))
                    return false;
            }
        }
    }
    if (!onCut())
        return false;
    KeepRest(end, lineStart, skipping);
    return true;
}

inline void LineCutter::KeepRest(int end, int lineStart, bool skipping)
{
    m_skipping = skipping;
    if (m_skipping) {
        m_fill = 0;
        return;
    }
    const int rest = end - lineStart;
    if (rest != 0 && lineStart != 0)
        std::memmove(m_buffer.get(), m_buffer.get() + lineStart, static_cast<std::size_t>(rest));
    m_fill = rest;
    if (Room() < 1)
        DropOverlong();
}

template <class OnLines>
bool LineCutter::CutBatch(int count, std::string_view* batch, int size, OnLines&& onLines)
{
    int held = 0;
    return CutLines(
        count,
        [&](const char* line, std::size_t length) {
            batch[held++] = std::string_view(line, length);
            if (held != size)
                return true;
            held = 0;
            return static_cast<bool>(onLines(static_cast<const std::string_view*>(batch), size));
        },
        [&] { return held == 0 || static_cast<bool>(onLines(static_cast<const std::string_view*>(batch), held)); });
}

template <class OnLine>
bool LineCutter::Feed(const char* data, std::size_t size, OnLine&& onLine)
{
    while (size > 0) {
        const std::size_t n = size < static_cast<std::size_t>(Room()) ? size : static_cast<std::size_t>(Room());
        std::memcpy(ReceiveAt(), data, n);
        data += n;
        size -= n;
        if (!Cut(static_cast<int>(n), onLine))
            return false;
    }
    return true;
}

} // namespace halv
