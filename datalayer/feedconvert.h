#pragma once

// Number conversions for feed fields. Each reads the longest number at the
// start of the text after white space, as the C library's strtol, strtoul and
// strtod do, with two differences that matter for a feed: the user's locale
// never changes the decimal point, and integers saturate at the limits of a
// 32-bit long instead of overflowing. The text needs no terminating NUL.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halv {

// used (when given) receives the number of characters read, 0 when the text
// holds no number.
int32_t FeedStrtol(std::string_view text, int base = 10, size_t* used = nullptr);
uint32_t FeedStrtoul(std::string_view text, size_t* used = nullptr);
double FeedStrtod(std::string_view text, size_t* used = nullptr);

inline int FeedAtoi(std::string_view text) { return FeedStrtol(text, 10); }
inline double FeedAtof(std::string_view text) { return FeedStrtod(text); }

// The white space of the C locale.
constexpr bool IsFeedSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// text without leading and trailing white space.
constexpr std::string_view TrimFeedSpace(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsFeedSpace(text[b]))
        ++b;
    while (e > b && IsFeedSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

} // namespace halv
