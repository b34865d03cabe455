#pragma once

// The exchange's regular session, in US Eastern Time: the feed's clock runs
// on it, and its time lines are read against it.

namespace halv {

inline constexpr int kExchangeOpenSecond = 9 * 3600 + 30 * 60; // 09:30
inline constexpr int kExchangeCloseSecond = 16 * 3600;         // 16:00
// The extended session around it, when trades print before the open and after the close.
inline constexpr int kExtendedOpenSecond = 4 * 3600;   // 04:00
inline constexpr int kExtendedCloseSecond = 20 * 3600; // 20:00

// weekday: 0 = Sunday; secondOfDay: since midnight Eastern.
constexpr bool ExchangeOpenAt(int weekday, int secondOfDay)
{
    return weekday >= 1 && weekday <= 5 && secondOfDay >= kExchangeOpenSecond && secondOfDay < kExchangeCloseSecond;
}

} // namespace halv
