#pragma once

// The feed's time line: "T," and the session's date and time. A feed tells
// it at a pace of its own, or not at all; the owner of a link tells its
// guard of every one, and the pace they keep sets how long the link may be
// silent (feedwire/feedpace.h).

#include <string_view>

namespace halv {

inline constexpr std::string_view kTimeLinePrefix = "T,";

constexpr bool IsTimeLine(std::string_view line)
{
    return line.substr(0, kTimeLinePrefix.size()) == kTimeLinePrefix;
}

} // namespace halv
