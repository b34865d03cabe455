#pragma once

// One trade kept for time and sales.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace halv {

struct sTimeAndSalesRec {
    int sequence = 0;    // from 1 per symbol
    char time[18] = {};  // at most 17 characters and a NUL
    double price = 0.0;
    int64_t size = 0;
    double bid = 0.0;
    double ask = 0.0;

    // Keeps the first 17 characters of t.
    void SetTime(std::string_view t)
    {
        const size_t n = std::min(t.size(), sizeof(time) - 1);
        if (n != 0)
            std::memcpy(time, t.data(), n);
        time[n] = '\0';
    }
    std::string_view Time() const { return time; }
};

} // namespace halv
