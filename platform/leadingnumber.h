#pragma once

// The suite's one atoi family, for feed fields, registry texts and typed
// text alike. Each follows the leading-number rule: white space is skipped,
// then the longest number at the start of the text is read, as the C
// library's strtol, strtoul and strtod do, and the rest is ignored; text
// without a number reads as 0. Two things are defined where the C library's
// are not or depend on the user: integers saturate at the limits of their
// type (a 32-bit long for Strtol) instead of overflowing, and the locale never changes the decimal
// point. The text needs no terminating NUL. A quote line holds dozens of
// numbers, so the common forms are read inline.

#include <cstddef>
#include <cstdint>
#include <QStringView>

#include <string>
#include <string_view>

namespace halv {

// The white space of the C locale.
constexpr bool IsCSpace(char c)
{
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || (c >= '\t' && c <= '\r'));
}

// text without leading and trailing white space.
constexpr std::string_view TrimCSpace(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsCSpace(text[b]))
        ++b;
    while (e > b && IsCSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

namespace detail {

inline int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Sign and magnitude of the integer at the start of text; overflow once the
// magnitude would pass cap, and the magnitude stops growing there. used is 0
// when there are no digits.
struct Magnitude {
    bool negative = false;
    bool overflow = false;
    uint64_t value = 0;
    size_t used = 0;
};

template <int base>
inline Magnitude ReadMagnitude(std::string_view text, uint64_t cap)
{
    Magnitude m;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsCSpace(text[i]))
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        m.negative = text[i++] == '-';
    if (base == 16 && i + 2 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && DigitValue(text[i + 2]) < 16)
        i += 2;
    const size_t first = i;
    for (; i < n; ++i) {
        const unsigned d = base == 10 ? static_cast<unsigned char>(text[i] - '0')
                                      : static_cast<unsigned>(DigitValue(text[i]));
        if (d >= static_cast<unsigned>(base))
            break;
        // Checked steps: a magnitude near 2^64 would wrap to a small number.
        uint64_t next = 0;
        if (!m.overflow
            && (__builtin_mul_overflow(m.value, uint64_t{base}, &next) || __builtin_add_overflow(next, d, &next)
                || next > cap))
            m.overflow = true;
        else if (!m.overflow)
            m.value = next;
    }
    m.used = i > first ? i : 0;
    return m;
}

// Plain decimals ("-12.375") with at most 19 digits and a mantissa up to 2^53:
// the mantissa divided by an exact power of ten rounds exactly as strtod
// does. false leaves the text to the full parser.
[[gnu::always_inline]] inline bool FastDecimal(std::string_view text, double& value, size_t& used)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    uint64_t mantissa = 0;
    const char* const digitsFrom = p;
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p - '0')) < 10; ++p)
        mantissa = mantissa * 10 + d;
    ptrdiff_t digits = p - digitsFrom;
    ptrdiff_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const fractionFrom = ++p;
        for (unsigned d; p != end && (d = static_cast<unsigned char>(*p - '0')) < 10; ++p)
            mantissa = mantissa * 10 + d;
        fraction = p - fractionFrom;
        digits += fraction;
    }
    if (digits == 0 || digits > 19 || mantissa > (uint64_t{1} << 53))
        return false;
    if (p != end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X'))
        return false;
    const double v = static_cast<double>(mantissa) / kPow10[fraction];
    value = negative ? -v : v;
    used = static_cast<size_t>(p - begin);
    return true;
}

double FullStrtod(std::string_view text, size_t* used);

} // namespace detail

// used (when given) receives the number of characters read, 0 when the text
// holds no number. base is 10 or 16.
inline int32_t Strtol(std::string_view text, int base = 10, size_t* used = nullptr)
{
    const detail::Magnitude m = base == 16 ? detail::ReadMagnitude<16>(text, uint64_t{1} << 31)
                                           : detail::ReadMagnitude<10>(text, uint64_t{1} << 31);
    if (used)
        *used = m.used;
    if (m.negative)
        return m.overflow ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(m.value));
    return m.overflow || m.value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m.value);
}

inline uint32_t Strtoul(std::string_view text, size_t* used = nullptr)
{
    const detail::Magnitude m = detail::ReadMagnitude<10>(text, UINT32_MAX);
    if (used)
        *used = m.used;
    if (m.overflow)
        return UINT32_MAX;
    const auto v = static_cast<uint32_t>(m.value);
    return m.negative ? 0u - v : v;
}

// A 64-bit integer (volumes); saturates at the limits of int64_t, as strtoll
// does.
inline int64_t Strtoll(std::string_view text, size_t* used = nullptr)
{
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;
    const detail::Magnitude m = detail::ReadMagnitude<10>(text, kMinMagnitude);
    if (used)
        *used = m.used;
    if (m.negative)
        return m.overflow || m.value == kMinMagnitude ? INT64_MIN : -static_cast<int64_t>(m.value);
    return m.overflow || m.value > uint64_t{INT64_MAX} ? INT64_MAX : static_cast<int64_t>(m.value);
}

inline double Strtod(std::string_view text, size_t* used = nullptr)
{
    double v = 0.0;
    size_t n = 0;
    if (!detail::FastDecimal(text, v, n))
        return detail::FullStrtod(text, used);
    if (used)
        *used = n;
    return v;
}

inline int Atoi(std::string_view text) { return Strtol(text, 10); }
inline uint32_t Atoul(std::string_view text) { return Strtoul(text); }
inline double Atof(std::string_view text) { return Strtod(text); }

// printf's text in the C locale: a point whatever the desktop's locale, for
// numbers that files, feeds and tools write.
[[gnu::format(printf, 1, 2)]] std::string CFormat(const char* format, ...);

// The same for Qt texts (registry values, edits); a character past Latin-1
// ends the number. digits, when given, tells whether any digit was read.
int Atoi(QStringView text, bool* digits = nullptr);
uint32_t Atoul(QStringView text);
double Atof(QStringView text);

} // namespace halv
