#pragma once

#include "controls/history/timewmicroseconds.h"

#include <cstdint>
#include <limits>
#include <string>

namespace halv::timesales {

// A value of a row that the feed sent but no market gives: shown as an
// empty cell, the rest of the row as sent.
inline constexpr double kNoTradePrice = std::numeric_limits<double>::quiet_NaN();
inline constexpr int64_t kNoTradeCount = -1;
inline constexpr uint64_t kNoTickId = std::numeric_limits<uint64_t>::max();
// The microseconds of a tick whose time did not read: its stamp holds its
// day, its time cell is empty.
inline constexpr int kNoTradeTime = -1;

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
    int64_t bidSize = 0; // sizes, volumes and tick ids are whole 64-bit counts
    int64_t askSize = 0;
    uint64_t tickId = 0;
    double close = 0;
    std::string marketCenter;
    int64_t openInterest = 0;
    std::string tradeConditions;
};

} // namespace halv::timesales
