#pragma once

// Names and numbers of the time-and-sales engine, spelled once.

namespace halv::timesales {

inline constexpr const char* kClientNameLine = "S,SET CLIENT NAME,HalvNyro TimeAndSales\n";
inline constexpr const char* kTradeConditionsRequest = "STC\r\n";

} // namespace halv::timesales
