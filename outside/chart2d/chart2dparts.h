#pragma once

// What the 2D chart's source files share: its logging category, the check of
// an axis range and the cheap rounding of pixel positions.

#include "platform/logcategory.h"

#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcChart2D)

namespace halv::chart2dparts {

inline bool GoodRange(double min, double max)
{
    return std::isfinite(min) && std::isfinite(max) && min < max;
}

// Rounds a pixel position half up; much cheaper than the library's rounding
// in the loops over every point.
inline int Pixel(double v)
{
    constexpr double kOffset = 1 << 24;
    return int(std::clamp(v, -1.0e7, 1.0e7) + kOffset + 0.5) - (1 << 24);
}

} // namespace halv::chart2dparts
