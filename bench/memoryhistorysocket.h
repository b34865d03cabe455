#pragma once

// A request thread's history socket fed from memory, a receive's worth at a
// time, for benchmarks of the history load without a feed.

#include "controls/history/nyfhistorysocket.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace benchloop {

class MemoryHistorySocket : public halv::history::CNYFHistorySocket {
public:
    static constexpr size_t kReceiveSize = 65535;

    using halv::history::CNYFHistorySocket::CNYFHistorySocket;
    const std::string* stream = nullptr;
    size_t pos = 0;
    int Receive(void* buffer, int length, int) override
    {
        const auto n = std::min({size_t(length), kReceiveSize, stream->size() - pos});
        std::memcpy(buffer, stream->data() + pos, n);
        pos += n;
        return int(n);
    }
};

} // namespace benchloop
