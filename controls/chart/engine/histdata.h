#pragma once

#include "platform/oledatetime.h"

#include <cstdint>

namespace halv::chart {

// One bar as the panes read it.
struct sHIST_DATA {
    int hole = 0; // set by the draw manager
    double open = 0, close = 0, high = 0, low = 0;
    int64_t volume = 0;
    OleDateTime dateTime;
    int microseconds = 0;
};

} // namespace halv::chart
