#pragma once

// The feed's time line: "T," and the session's date and time. A feed tells
// it at a pace of its own, or not at all: no link is judged by it.

#include <string_view>

namespace halv {

inline constexpr std::string_view kTimeLinePrefix = "T,";

} // namespace halv
