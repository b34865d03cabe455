#pragma once

// What a feed value may be before a window shows it or computes with it. A
// feed that sends NaN, an infinity, 1e308, a negative size or a day of zeros
// has sent no value: readers refuse it and keep the last good one.

#include "platform/leadingnumber.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <string_view>

#include <QStringView>

namespace halv {

// No market quotes a price at or past this; a larger number is line noise.
inline constexpr double kMaxFeedPrice = 1e9;

// The largest count a field may hold (a volume, a size, a tick id): every
// count is a whole 64-bit number.
inline constexpr int64_t kMaxFeedCount = INT64_MAX;

// The first year a feed date may name; day 0 of the date type (1899-12-30)
// is what a stamp of zeros reads as.
inline constexpr int kFirstFeedYear = 1900;
// The year a month-and-day field ("10/15", no year) is read in: a leap year,
// so 2/29 is a day.
inline constexpr int kMonthDayYear = 1980;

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

namespace detail {

// The form nearly every feed price has, "[-+]digits[.digits]" and nothing
// else, read in one pass as Strtod reads it (the mantissa over a power of
// ten, exact up to 2^53): false leaves any other text, or a number past the
// price bound, to the full check.
inline bool PlainFeedPrice(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char* const from = p;
    const char* point = nullptr;
    uint64_t mantissa = 0;
    for (; p != end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p - '0');
        if (d < 10)
            mantissa = mantissa * 10 + d;
        else if (*p == '.' && !point)
            point = p;
        else
            return false;
    }
    const ptrdiff_t digits = (end - from) - (point ? 1 : 0);
    if (digits == 0 || digits > 19 || mantissa > (uint64_t{1} << 53))
        return false;
    // Powers of ten to 10^19 are exact, and so is each step to them.
    double scale = 1.0;
    for (ptrdiff_t places = point ? end - point - 1 : 0; places > 0; --places)
        scale *= 10.0;
    const double v = static_cast<double>(mantissa) / scale;
    if (!(v < kMaxFeedPrice))
        return false;
    value = negative ? -v : v;
    return true;
}

} // namespace detail

// A price, change or percentage field: finite and within the bound.
inline bool ReadsAsFeedPrice(std::string_view text, double* value = nullptr)
{
    text = TrimCSpace(text);
    double v = 0.0;
    if (detail::PlainFeedPrice(text, v)) {
        if (value)
            *value = v;
        return true;
    }
    size_t used = 0;
    v = Strtod(text, &used);
    if (!IsWholeFeedNumber(text, used) || !IsFeedPrice(v))
        return false;
    if (value)
        *value = v;
    return true;
}

namespace detail {

// The integer part of a plain decimal ("-12", "10.25", ".5", "7."), as the C
// conversions read an integer field; any other text (an exponent, a second
// number, letters) is none. overflow: the integer part passes cap.
struct FeedWhole {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    bool fraction = false; // a digit other than 0 behind the point
};

inline bool ReadFeedWhole(std::string_view text, uint64_t cap, FeedWhole& w)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p != end && (*p == '-' || *p == '+'))
        w.negative = *p++ == '-';
    const char* const digitsFrom = p;
    uint64_t magnitude = 0;
    unsigned d = 0;
    // Nineteen digits always fit 64 bits: only a longer run is read with
    // checked steps (sizes and volumes are read for every trade).
    for (; p != end && p - digitsFrom < 19 && (d = static_cast<unsigned char>(*p - '0')) < 10; ++p)
        magnitude = magnitude * 10 + d;
    for (; p != end && (d = static_cast<unsigned char>(*p - '0')) < 10; ++p)
        if (__builtin_mul_overflow(magnitude, uint64_t{10}, &magnitude) || __builtin_add_overflow(magnitude, d, &magnitude))
            w.overflow = true;
    ptrdiff_t digits = p - digitsFrom;
    if (p != end && *p == '.') {
        const char* const fractionFrom = ++p;
        unsigned any = 0;
        for (; p != end && (d = static_cast<unsigned char>(*p - '0')) < 10; ++p)
            any |= d;
        w.fraction = any != 0;
        digits += p - fractionFrom;
    }
    w.magnitude = magnitude;
    w.overflow = w.overflow || magnitude > cap;
    return digits != 0 && p == end;
}

} // namespace detail

// A size or count field: a number not below zero whose integer part (what
// the C conversion reads) is at most limit; "-0" is 0. NaN, an infinity or
// an exponent is refused: a leading-number read of "1e308" would give 1.
inline bool ReadsAsFeedCount(std::string_view text, int64_t limit = kMaxFeedCount, int64_t* value = nullptr)
{
    text = TrimCSpace(text);
    detail::FeedWhole w;
    if (!detail::ReadFeedWhole(text, static_cast<uint64_t>(limit), w) || w.overflow
        || (w.negative && (w.magnitude != 0 || w.fraction)))
        return false;
    if (value)
        *value = static_cast<int64_t>(w.magnitude);
    return true;
}

// An integer field of either sign (a delay, a code) whose integer part fits
// 32 bits; "10.25" is 10 and "-7.5" is -7, as atoi reads them.
inline bool ReadsAsFeedInteger(std::string_view text, int32_t* value = nullptr)
{
    text = TrimCSpace(text);
    detail::FeedWhole w;
    if (!detail::ReadFeedWhole(text, uint64_t{1} << 31, w) || w.overflow
        || (!w.negative && w.magnitude > uint64_t{INT32_MAX}))
        return false;
    if (value)
        *value = w.negative ? static_cast<int32_t>(-static_cast<int64_t>(w.magnitude))
                            : static_cast<int32_t>(w.magnitude);
    return true;
}

// The markers a time of day may carry.
inline constexpr std::string_view kFeedTimeMarkers = "tTbao";

namespace detail {
// One lookup per character: a search of the list called a library function
// for each character of five time fields a line.
inline constexpr std::array<bool, 256> kIsFeedTimeMarker = [] {
    std::array<bool, 256> table{};
    for (const char m : kFeedTimeMarkers)
        table[static_cast<unsigned char>(m)] = true;
    return table;
}();
} // namespace detail

constexpr bool IsFeedTimeMarker(char c)
{
    return detail::kIsFeedTimeMarker[static_cast<unsigned char>(c)];
}

// A time of day read from a feed's field; the fraction to microseconds.
struct FeedTimeOfDay {
    int hour = 0, minute = 0, second = 0, microseconds = 0;
};

// A time of day as a feed writes it: "H:MM", "HH:MM", "HH:MM:SS" or
// "HH:MM:SS.f" to "HH:MM:SS.fffffffff", with a marker as times of day are
// read: the first marker character found, wherever it stands, and every copy
// of it, are no part of the time. Read in one pass without a copy: five of
// them stand in every quote line. out, when given, gets the time (places past
// the sixth of a fraction are dropped); it is left half written on false.
inline bool ReadFeedTime(std::string_view field, FeedTimeOfDay* out)
{
    field = TrimCSpace(field);
    // The feed's own forms, "HH:MM:SS" and "HH:MM:SS.ffffff", at fixed places.
    const auto digit = [&](size_t i) { return static_cast<unsigned char>(field[i] - '0') < 10; };
    const auto two = [&](size_t i) { return (field[i] - '0') * 10 + (field[i + 1] - '0'); };
    // Fraction digits as microseconds: "5" is 500,000.
    const auto micros = [](int value, int places) {
        for (; places < 6; ++places)
            value *= 10;
        return value;
    };
    if (field.size() >= 8 && field.size() <= 18 && field.size() != 9 && digit(0) && digit(1) && field[2] == ':'
        && digit(3) && digit(4) && field[5] == ':' && digit(6) && digit(7) && two(0) < 24 && two(3) < 60
        && two(6) < 60) {
        bool whole = field.size() == 8;
        int fraction = 0, places = 0;
        if (!whole && field[8] == '.') {
            size_t i = 9;
            for (; i < field.size() && digit(i); ++i)
                if (places < 6)
                    fraction = fraction * 10 + (field[i] - '0'), ++places;
            whole = i == field.size();
        }
        if (whole) {
            if (out)
                *out = {two(0), two(3), two(6), micros(fraction, places)};
            return true;
        }
    }
    const char* p = field.data();
    const char* const end = p + field.size();
    char marker = '\0';
    // The next character that is part of the time, or '\0' at the end. The
    // first marker character seen is the first one found in the field.
    auto next = [&]() -> char {
        for (; p != end; ++p) {
            const char c = *p;
            if (marker ? c == marker : IsFeedTimeMarker(c)) {
                marker = c;
                continue;
            }
            ++p;
            return c == '\0' ? '\x01' : c; // a NUL in the field is no end of it
        }
        return '\0';
    };
    char c = next();
    // minDigits to maxDigits digits, read as a number below limit; c is the
    // character after them. digitsRead, when given, counts them.
    auto part = [&](int minDigits, int maxDigits, int limit, int& value, int* digitsRead = nullptr) {
        value = 0;
        int digits = 0;
        for (; digits < maxDigits && c >= '0' && c <= '9'; c = next(), ++digits)
            value = value * 10 + (c - '0');
        if (digitsRead)
            *digitsRead = digits;
        return digits >= minDigits && value < limit;
    };
    auto literal = [&](char want) {
        if (c != want)
            return false;
        c = next();
        return true;
    };
    FeedTimeOfDay t;
    if (!part(1, 2, 24, t.hour) || !literal(':') || !part(2, 2, 60, t.minute))
        return false;
    if (literal(':')) {
        if (!part(2, 2, 60, t.second))
            return false;
        int fraction = 0, places = 0;
        if (literal('.')) {
            if (!part(1, 9, 1000000000, fraction, &places))
                return false;
            for (; places > 6; --places)
                fraction /= 10;
            t.microseconds = micros(fraction, places);
        }
    }
    if (c != '\0')
        return false;
    if (out)
        *out = t;
    return true;
}

inline bool ReadsAsFeedTime(std::string_view field)
{
    return ReadFeedTime(field, nullptr);
}

// The same checks for fields held as Qt text: a character past Latin-1 is
// no part of a number or a time.
bool ReadsAsFeedPrice(QStringView text, double* value = nullptr);
bool ReadsAsFeedCount(QStringView text, int64_t limit = kMaxFeedCount, int64_t* value = nullptr);
bool ReadsAsFeedInteger(QStringView text, int32_t* value = nullptr);
bool ReadsAsFeedTime(QStringView text);

inline bool IsFeedYear(int year)
{
    return year >= kFirstFeedYear;
}

} // namespace halv
