#pragma once

// Texts and defaults of the time-and-sales settings pages, spelled once.

namespace halv::timesales {

inline constexpr const char* kGeneralCaption = "General";
inline constexpr const char* kColorsCaption = "Colors";

} // namespace halv::timesales
