#pragma once

#include "controls/history/timewmicroseconds.h"

#include <cstdint>
#include <string>

namespace halv::chart {

// One row as the request thread builds it before the record stores it.
struct sHIST_ROW {
    sTIME_W_MICROSECONDS timeStamp;
    double last = 0;
    int64_t size = 0; // a tick's size or a bar's period volume, which passes 32 bits
    double bid = 0;
    double ask = 0;
    int64_t totalVolume = 0;
    double open = 0, high = 0, low = 0;
    std::string basis; // only its first character is stored
    int64_t bidSize = 0; // sizes, tick ids and open interest are whole 64-bit counts
    int64_t askSize = 0;
    int64_t tickId = 0;
    double close = 0;
    std::string text;
    int64_t openInterest = 0;
};

} // namespace halv::chart
