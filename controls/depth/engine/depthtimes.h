#pragma once

// Time-of-day texts of book entries. A time is HHMMSS x 1,000,000 plus
// microseconds (9:30:05.25 is 93,005,250,000).

#include <QString>
#include <cstdint>

namespace halv::depth {

// "HH:MM:SS.ffffff"; "00:00:00.000000" for a time that is not positive.
QString FormatQuoteTime(int64_t time);
// The age "HH:MM:SS" of earlier at later; "00:00:00" when earlier is later.
QString FormatElapsedTime(int64_t later, int64_t earlier);

} // namespace halv::depth
