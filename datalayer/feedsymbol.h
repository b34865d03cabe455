#pragma once

// A text that goes into a feed command between the command letter and the
// line end. CR, LF or "," in it would end the command early or add another,
// and a NUL would cut it, so such texts are refused.

#include <string_view>

namespace halv {

inline bool IsSafeFeedSymbol(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c == '\r' || c == '\n' || c == ',' || c == '\0')
            return false;
    return true;
}

} // namespace halv
