#pragma once

// The nine row colours of the time-and-sales window (0x00BBGGRR), with
// their defaults, spelled once for the settings and the colours page.

#include <array>
#include <cstdint>

namespace halv::timesales {

struct TnsColors {
    std::uint32_t backgroundOne = 0xFFFFFF;
    std::uint32_t backgroundTwo = 0xE1E1E1;
    std::uint32_t text = 0x000000;
    std::uint32_t upTick = 0x00AF00;
    std::uint32_t downTick = 0x0000C8;
    std::uint32_t quoteBackground = 0xC4E0FF;
    std::uint32_t quoteText = 0x000000;
    std::uint32_t extendedBackground = 0x80FFFF;
    std::uint32_t extendedText = 0x000000;

    bool operator==(const TnsColors&) const = default;
};

} // namespace halv::timesales
