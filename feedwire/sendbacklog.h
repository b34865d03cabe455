#pragma once

// What a feed link has sent and its peer has not taken yet. A blocking send
// to a peer that stops reading hangs its caller, and a buffer that takes
// everything grows without end: the bytes wait here, bounded, and go out as
// the descriptor becomes writable. The kernel takes megabytes before a send
// would block, so what its send queue holds counts as waiting too. The link
// has stalled once more would pass the bound, or once bytes have waited
// StallAfter() with none taken; its owner then says so and drops the link.
//
// A link on a plain descriptor keeps its bytes here (Add, WriteTo). A link
// whose toolkit socket buffers them itself tells the count instead (Admits,
// Track) and keeps the same bound and clock.
//
// Not locked: a link used from two threads holds its own lock around it.

#include "feedwire/suiteconstants.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace halv {

class SendBacklog {
public:
    using Clock = std::chrono::steady_clock;

    explicit SendBacklog(std::size_t maxBytes = kMaxUnsentBytes,
                         std::chrono::milliseconds stallAfter = std::chrono::milliseconds(kSendStallMs))
        : m_maxBytes(maxBytes), m_stallAfter(stallAfter)
    {
    }

    std::size_t MaxBytes() const { return m_maxBytes; }
    std::chrono::milliseconds StallAfter() const { return m_stallAfter; }
    void SetStallAfter(std::chrono::milliseconds after) { m_stallAfter = after; }

    // Whether adding bytes to those kept stays within the bound. One send
    // larger than the bound is let through while nothing is kept: its bytes
    // are the caller's already.
    bool Admits(std::size_t kept, std::size_t adding) const { return kept == 0 || kept + adding <= m_maxBytes; }
    // The bytes not taken by the peer now, added of them since the last
    // call: any taken meanwhile restart the stall clock, as does the first
    // byte to wait.
    void Track(std::size_t waiting, std::size_t added, Clock::time_point now = Clock::now());
    // Bytes in a stream descriptor's send queue that its peer has not taken.
    static std::size_t KernelQueue(int fd);

    // Behind those kept; false, and nothing kept, past the bound.
    bool Add(std::string_view bytes);
    enum class Sent { All, Part, Failed };
    // Sends what is kept on a stream descriptor without blocking, and looks
    // at what the kernel still holds. Part: some is kept still. Failed
    // leaves errno as the send set it, and the bytes kept.
    Sent WriteTo(int fd, Clock::time_point now = Clock::now());
    std::size_t Kept() const { return m_bytes.size() - m_head; }
    // Bytes not taken by the peer, at the last look.
    std::size_t Waiting() const { return m_tracked; }
    void Clear();

    // Bytes have waited StallAfter() with none taken.
    bool Stalled(Clock::time_point now = Clock::now()) const;
    // Until Stalled() can hold: zero once it does, -1 while nothing waits.
    int MsUntilStall(Clock::time_point now = Clock::now()) const;

private:
    std::size_t m_maxBytes;
    std::chrono::milliseconds m_stallAfter;
    std::string m_bytes; // kept here: from m_head on
    std::size_t m_head = 0;
    std::size_t m_added = 0; // kept since the last look
    std::size_t m_tracked = 0;
    Clock::time_point m_since; // when bytes were last taken, or began to wait
};

} // namespace halv
