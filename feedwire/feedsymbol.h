#pragma once

// A text that goes into a feed command between the command letter and the
// line end. CR, LF or "," in it would end the command early or add another,
// a NUL would cut it, and no other control character belongs in a symbol, so
// such texts are refused; so is an empty one.

#include <string_view>

namespace halv {

// What a window says when it refuses a symbol by this check.
inline constexpr char kUnsafeFeedSymbolText[] = "A symbol cannot hold a line end, a comma or a control character.";

inline bool IsSafeFeedSymbol(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == ',')
            return false;
    }
    return true;
}

} // namespace halv
