#pragma once

#include "platform/oledatetime.h"

namespace halv {

// A row's time stamp: the date type and the microseconds 0-999,999.
struct sTIME_W_MICROSECONDS {
    OleDateTime dateTime;
    int microseconds = 0;
};

} // namespace halv
