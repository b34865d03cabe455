#pragma once

// The colours the "Colors" page edits (0x00BBGGRR): magenta until the chart
// window fills them.

#include "controls/chart/studies/studyconstants.h"

#include <array>
#include <cstdint>

namespace halv::chart {

inline constexpr std::uint32_t kUnfilledColor = 0xFF00FF;

struct ColorPageValues {
    std::uint32_t background = kUnfilledColor;
    std::uint32_t grid = kUnfilledColor;
    std::uint32_t priceLabel = kUnfilledColor;
    std::uint32_t priceData = kUnfilledColor;
    std::uint32_t candleUp = kUnfilledColor;
    std::uint32_t candleDown = kUnfilledColor;
    std::uint32_t priceBar = kUnfilledColor;
    std::array<std::uint32_t, kStudyTypes> studyData{};
    std::array<std::uint32_t, kStudyTypes> studyLabel{};
    int selectedStudy = -1;
};

} // namespace halv::chart
