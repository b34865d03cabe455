#pragma once

// A text that goes into a feed command between the command letter and the
// line end. CR, LF or "," in it would end the command early or add another,
// a NUL would cut it, and no other control character belongs in a symbol, so
// such texts are refused; so is an empty one.

#include <cstddef>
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

// The longest symbol the feed knows.
inline constexpr std::size_t kMaxFeedSymbolLength = 40;

// A symbol the feed can know: 1 to kMaxFeedSymbolLength printable ASCII
// characters without blanks or commas. The feed refuses any other text, so
// a window says so at once instead of waiting for data that never comes.
// What a window says of a symbol IsFeedSymbol refuses; %1 the symbol.
inline constexpr char kInvalidFeedSymbolText[] = "\"%1\" is an Invalid Symbol.";

inline bool IsFeedSymbol(std::string_view text)
{
    if (text.empty() || text.size() > kMaxFeedSymbolLength)
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == ',')
            return false;
    }
    return true;
}

} // namespace halv
