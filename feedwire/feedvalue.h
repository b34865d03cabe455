#pragma once

// What a feed value may be before a window shows it or computes with it. A
// feed that sends NaN, an infinity, 1e308, a negative size or a day of zeros
// has sent no value: readers refuse it and keep the last good one.

#include "platform/leadingnumber.h"

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <string_view>

#include <QStringView>

namespace halv {

// No market quotes a price at or past this; a larger number is line noise.
inline constexpr double kMaxFeedPrice = 1e9;

// The limit of a count field held in 64 bits (a volume, a size): inside the
// range, so no count read below it overflows.
inline constexpr double kMaxFeedCount = 9.2e18;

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

// A number field is one number and nothing else, blanks aside. A field
// with more in it is no value: "12abc", a date "00/00/0000" in a price's
// place, or the halves of a quoted "1,5" that the comma cut into "\"1" and
// "5\"" (a leading-number read would give 12, 0, 0 and 5).
inline bool IsWholeFeedNumber(std::string_view text, size_t used)
{
    return used != 0 && used == text.size();
}

// A price, change or percentage field: finite and within the bound.
inline bool ReadsAsFeedPrice(std::string_view text, double* value = nullptr)
{
    text = TrimCSpace(text);
    size_t used = 0;
    const double v = Strtod(text, &used);
    if (!IsWholeFeedNumber(text, used) || !IsFeedPrice(v))
        return false;
    if (value)
        *value = v;
    return true;
}

// A size or count field: digits not below zero and not past limit. NaN, an
// infinity or an exponent is refused: a leading-number read of "1e308"
// would give 1.
inline bool ReadsAsFeedCount(std::string_view text, double limit, int64_t* value = nullptr)
{
    text = TrimCSpace(text);
    size_t used = 0;
    const int64_t whole = Strtoll(text, &used);
    if (!IsWholeFeedNumber(text, used) || !IsFeedCount(whole) || static_cast<double>(whole) > limit)
        return false;
    if (value)
        *value = whole;
    return true;
}

// An integer field of either sign (a delay, a code) that fits 32 bits.
inline bool ReadsAsFeedInteger(std::string_view text, int32_t* value = nullptr)
{
    text = TrimCSpace(text);
    size_t used = 0;
    const int64_t whole = Strtoll(text, &used);
    if (!IsWholeFeedNumber(text, used) || whole < INT32_MIN || whole > INT32_MAX)
        return false;
    if (value)
        *value = static_cast<int32_t>(whole);
    return true;
}

// The markers a time of day may carry.
inline constexpr std::string_view kFeedTimeMarkers = "tTbao";

// A time of day as a feed writes it: "H:MM", "HH:MM:SS" or
// "HH:MM:SS.ffffff" (up to nine places), with a marker as times of day are read: the first
// marker character found, wherever it stands, and every copy of it, are no
// part of the time.
inline bool ReadsAsFeedTime(std::string_view field)
{
    field = TrimCSpace(field);
    char kept[24];
    size_t size = 0;
    const size_t first = field.find_first_of(kFeedTimeMarkers);
    const char marker = first == std::string_view::npos ? '\0' : field[first];
    for (const char c : field) {
        if (marker && c == marker)
            continue;
        if (size == sizeof kept)
            return false;
        kept[size++] = c;
    }
    const std::string_view text(kept, size);
    size_t i = 0;
    // minDigits to maxDigits digits, read as a number below limit.
    auto part = [&](size_t minDigits, size_t maxDigits, int limit) {
        int value = 0;
        const size_t from = i;
        while (i < text.size() && i - from < maxDigits && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i++] - '0');
        return i - from >= minDigits && value < limit;
    };
    auto literal = [&](char c) {
        if (i == text.size() || text[i] != c)
            return false;
        ++i;
        return true;
    };
    if (!part(1, 2, 24) || !literal(':') || !part(2, 2, 60))
        return false;
    if (literal(':')) {
        if (!part(2, 2, 60))
            return false;
        if (literal('.') && !part(1, 9, 1000000000))
            return false;
    }
    return i == text.size();
}

// The same checks for fields held as Qt text: a character past Latin-1 is
// no part of a number or a time.
bool ReadsAsFeedPrice(QStringView text, double* value = nullptr);
bool ReadsAsFeedCount(QStringView text, double limit, int64_t* value = nullptr);
bool ReadsAsFeedInteger(QStringView text, int32_t* value = nullptr);
bool ReadsAsFeedTime(QStringView text);

inline bool IsFeedYear(int year)
{
    return year >= kFirstFeedYear;
}

} // namespace halv
