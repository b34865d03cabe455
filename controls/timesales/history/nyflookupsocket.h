#pragma once

// The line socket of the lookup port: the stream socket with a 65,536-byte
// buffer, for history replies whose lines are longer than level-1 lines. A
// line that does not fit is skipped up to its end and counted; the link reads
// on. Subclasses take each line in OnMessage.

#include "common/nyfstreamsocket.h"

namespace halv {

class CNYFLookupSocket : public CNYFStreamSocket {
public:
    static constexpr int kLookupBufferCapacity = 65536;

    CNYFLookupSocket() : CNYFStreamSocket(kLookupBufferCapacity) {}

    void OnMessage(const char* line) override = 0;
};

} // namespace halv
