/*
 * Turns the start of a feed text into integers and doubles. Both integer readers share one scan
 * that gathers sign and magnitude in 64 bits, and each then applies its own 32-bit limits. Doubles
 * go through from_chars, with a C-locale strtod_l taking over for hexadecimal and out-of-range
 * numbers.
 */
#include "datalayer/feedconvert.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace halv {

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base up to 36, so any other character ends the number.
    return 99;
}

// Sign and magnitude of the integer at the start of text; the magnitude stops
// growing once it passes cap.
struct Magnitude {
    bool negative = false;
    bool overflow = false;
    uint64_t value = 0;
    size_t used = 0;
};

Magnitude ReadMagnitude(std::string_view text, int base, uint64_t cap)
{
    Magnitude m;
    size_t i = 0;
    while (i < text.size() && IsFeedSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        m.negative = text[i] == '-';
        ++i;
    }
    // The prefix is skipped only before a hex digit; "0xg" reads as 0 with one character used.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && DigitValue(text[i + 2]) < 16)
        i += 2;
    const size_t first = i;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d >= base)
            break;
        // Digits past the cap are still consumed, so used covers the whole number; stopping the
        // sum keeps 64 bits from overflowing.
        if (!m.overflow) {
            m.value = m.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            if (m.value > cap)
                m.overflow = true;
        }
    }
    m.used = i > first ? i : 0;
    return m;
}

double SlowStrtod(std::string_view text, size_t* used)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, cLocale);
    if (used)
        *used = static_cast<size_t>(end - copy.c_str());
    return v;
}

} // namespace

int32_t FeedStrtol(std::string_view text, int base, size_t* used)
{
    // The cap admits 2147483648, which only a minus sign makes valid; without one the check below
    // saturates it to 2147483647.
    const Magnitude m = ReadMagnitude(text, base, uint64_t{1} << 31);
    if (used)
        *used = m.used;
    if (m.negative)
        return m.overflow ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(m.value));
    return m.overflow || m.value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m.value);
}

uint32_t FeedStrtoul(std::string_view text, size_t* used)
{
    const Magnitude m = ReadMagnitude(text, 10, UINT32_MAX);
    if (used)
        *used = m.used;
    if (m.overflow)
        return UINT32_MAX;
    const auto v = static_cast<uint32_t>(m.value);
    // A minus wraps as in strtoul: "-1" gives 4294967295.
    return m.negative ? 0u - v : v;
}

double FeedStrtod(std::string_view text, size_t* used)
{
    size_t i = 0;
    while (i < text.size() && IsFeedSpace(text[i]))
        ++i;
    size_t start = i;
    // from_chars takes a '-' but no '+'.
    if (i < text.size() && text[i] == '+') {
        // With the plus skipped, from_chars would accept the minus, so "+-5" is refused here.
        if (i + 1 < text.size() && text[i + 1] == '-') {
            if (used)
                *used = 0;
            return 0.0;
        }
        start = ++i;
    } else if (i < text.size() && text[i] == '-') {
        ++i;
    }
    // Hexadecimal floats are rare enough to leave to the C library.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        // The whole text goes along, so used counts leading white space too.
        return SlowStrtod(text, used);
    }
    double v = 0.0;
    const char* b = text.data() + start;
    const auto r = std::from_chars(b, text.data() + text.size(), v);
    if (r.ec == std::errc::invalid_argument) {
        if (used)
            *used = 0;
        return 0.0;
    }
    // from_chars leaves v untouched in this case; strtod_l supplies the limit value, so "1e999"
    // gives infinity.
    if (r.ec == std::errc::result_out_of_range)
        v = SlowStrtod(std::string_view(b, static_cast<size_t>(r.ptr - b)), nullptr);
    if (used)
        *used = static_cast<size_t>(r.ptr - text.data());
    return v;
}

} // namespace halv
