#pragma once

// The line socket of the lookup port: the stream socket with a buffer for
// lines of up to kMaxReplyLine bytes (a chain reply is one line); the buffer
// takes memory only as far as lines fill it. A line past that drops the link,
// as every feed link does (common/nyfstreamsocket.h); the subclass hears of
// it first in OnOverlongLine. Subclasses take each line in OnMessage.

#include "common/nyfstreamsocket.h"

namespace halv {

class CNYFLookupSocket : public CNYFStreamSocket {
public:
    // The longest reply line taken: a chain of some 600,000 symbols.
    static constexpr int kMaxReplyLine = 8 << 20;

    CNYFLookupSocket() : CNYFStreamSocket(kMaxReplyLine + 2) {}

    void OnMessage(const char* line) override = 0;
    // A line longer than kMaxReplyLine came; the link is dropped next. By
    // default only logged.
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
