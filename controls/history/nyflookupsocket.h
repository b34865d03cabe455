#pragma once

// The line socket of the lookup port: the stream socket with a buffer for
// lines of up to kMaxReplyLine bytes (a chain reply is one line); the buffer
// takes memory only as far as lines fill it. A line past that is skipped up
// to its end and counted; the link reads on, and the subclass hears of it in
// OnOverlongLine. Subclasses take each line in OnMessage.

#include "common/nyfstreamsocket.h"

namespace halv {

class CNYFLookupSocket : public CNYFStreamSocket {
public:
    // The longest reply line taken: a chain of some 600,000 symbols.
    static constexpr int kMaxReplyLine = 8 << 20;

    CNYFLookupSocket() : CNYFStreamSocket(kMaxReplyLine + 2) {}

    void OnMessage(const char* line) override = 0;
    // A line longer than kMaxReplyLine was dropped; by default only logged.
    virtual void OnOverlongLine() {}

    void ProcessReceivedData(int count) override
    {
        const long before = GetOverlongLines();
        CNYFStreamSocket::ProcessReceivedData(count);
        if (GetOverlongLines() != before)
            OnOverlongLine();
    }
};

} // namespace halv
