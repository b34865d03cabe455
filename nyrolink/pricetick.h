#pragma once

#include <array>
#include <cmath>

namespace nyro {

// Prices move in ticks of 10^-decimals; the past, option values and the
// live market all round to them the same way.
inline double roundTo(double v, double tick) { return std::round(v / tick) * tick; }

inline double tickOfDecimals(int decimals)
{
    static const auto ticks = [] {
        std::array<double, 10> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = std::pow(10.0, -double(i));
        return a;
    }();
    return decimals >= 0 && decimals < int(ticks.size()) ? ticks[size_t(decimals)] : std::pow(10.0, -decimals);
}

} // namespace nyro
