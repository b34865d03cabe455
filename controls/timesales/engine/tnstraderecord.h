#pragma once

#include "controls/history/timewmicroseconds.h"

#include <cstdint>
#include <string>

namespace halv::timesales {

// One row as the request thread builds it and the store hands it out.
struct TNS_TRADE_RECORD {
    sTIME_W_MICROSECONDS timeStamp;
    double price = 0;
    int64_t size = 0; // a tick's size or a bar's period volume, which passes 32 bits
    double bid = 0;
    double ask = 0;
    int64_t totalVolume = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    std::string info;
    int bidSize = 0;
    int askSize = 0;
    unsigned tickId = 0;
    double close = 0;
    std::string marketCenter;
    int openInterest = 0;
    std::string tradeConditions;
};

} // namespace halv::timesales
