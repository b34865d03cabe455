#pragma once

// What a feed value may be before a window shows it or computes with it. A
// feed that sends NaN, an infinity, 1e308, a negative size or a day of zeros
// has sent no value: readers refuse it and keep the last good one.

#include "platform/leadingnumber.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace halv {

// No market quotes a price at or past this; a larger number is line noise.
inline constexpr double kMaxFeedPrice = 1e9;

// The first year a feed date may name; day 0 of the date type (1899-12-30)
// is what a stamp of zeros reads as.
inline constexpr int kFirstFeedYear = 1900;

// Prices, changes and percentages.
inline bool IsFeedPrice(double value)
{
    return std::isfinite(value) && std::fabs(value) < kMaxFeedPrice;
}

// Sizes, volumes and counts: whole and never below zero.
inline bool IsFeedCount(int64_t value)
{
    return value >= 0;
}

// A size or count field as a feed writes it: digits not below zero and not
// past limit, read by the leading-number rule. NaN, an infinity or an
// exponent is refused: a leading-number read of "1e308" would give 1.
inline bool ReadsAsFeedCount(std::string_view text, double limit)
{
    size_t used = 0;
    const int64_t whole = Strtoll(text, &used);
    if (used == 0 || !IsFeedCount(whole) || static_cast<double>(whole) > limit)
        return false;
    return used == text.size() || (text[used] != 'e' && text[used] != 'E');
}

inline bool IsFeedYear(int year)
{
    return year >= kFirstFeedYear;
}

} // namespace halv
