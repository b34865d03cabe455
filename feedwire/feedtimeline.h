#pragma once

// The feed's time line: "T," and the session's date and time. A feed that
// tells the time does so every second on the level-1 and level-2 ports, so
// a link that has had one and then receives nothing at all for
// kReceiveIdleMs has lost its feed. A feed may tell no time at all; its
// links are never held to that limit.

#include <string_view>

namespace halv {

inline constexpr std::string_view kTimeLinePrefix = "T,";

constexpr bool IsTimeLine(std::string_view line)
{
    return line.substr(0, kTimeLinePrefix.size()) == kTimeLinePrefix;
}

} // namespace halv
