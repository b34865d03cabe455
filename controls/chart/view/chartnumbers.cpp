/*
 * Turns counts and values into display text in two ways. The count formatters end in one
 * digit-grouping helper: the int versions widen to the 64-bit ones, and the double version rounds
 * before it joins them. The scaled formatter works alone, from the decimal exponent of its value.
 */
#include "controls/chart/view/chartnumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halv::chart {

namespace {

// Commas into a text of digits, counted from the right.
QString GroupDigits(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    // The first group takes one to three digits, so no comma leads: 7 digits give 6 % 3 + 1 = 1, 6
    // digits give 3.
    const qsizetype first = (digits.size() - 1) % 3 + 1;
    out += digits.left(first);
    for (qsizetype i = first; i < digits.size(); i += 3) {
        out += QLatin1Char(',');
        out += digits.mid(i, 3);
    }
    return out;
}

} // namespace

QString FormatWithCommas(int v)
{
    return FormatWithCommas64(v);
}

QString FormatWithCommas64(std::int64_t v)
{
    if (v < 0)
        return {};
    return GroupDigits(QString::number(v));
}

QString FormatRoundedCount(int v)
{
    return FormatRoundedCount64(v);
}

QString FormatRoundedCount64(std::int64_t v)
{
    // The magnitude as unsigned: room for the rounding near the limits.
    const bool negative = v < 0;
    // Unsigned subtraction gives the magnitude even of the lowest 64-bit value, whose signed
    // negation would overflow.
    std::uint64_t value = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    const int digits = int(QString::number(value).size());
    if (digits >= 4) {
        std::uint64_t unit = 1;
        for (int i = 0; i < digits - 3; ++i)
            unit *= 10;
        // 12345 has unit 100, so 12395 / 100 * 100 = 12300.
        value = (value + unit / 2) / unit * unit;
    }
    const QString text = GroupDigits(QString::number(value));
    return negative && value != 0 ? QLatin1Char('-') + text : text;
}

QString FormatRoundedCountOf(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    constexpr double kLimit = 9.2e18; // inside the 64-bit range
    return FormatRoundedCount64(std::int64_t(std::llround(std::clamp(v, -kLimit, kLimit))));
}

QString FormatScaledValue(double x)
{
    if (x == 0 || !std::isfinite(x))
        return QStringLiteral("0");
    const int e = int(std::trunc(std::log10(std::abs(x))));
    if (e < 0)
        return QStringLiteral("0");
    const int g = e / 3;
    // 12345 has e = 4 and g = 1, so 3 - 4 + 2 = 1 decimal: "12.3K".
    const int decimals = 3 * g - e + 2;
    static const char* const suffixes[] = {"", "K", "M", "B", "T"};
    // Keeps g inside the suffix table.
    if (g > 4)
        return {};
    return QString::number(x / std::pow(1000.0, g), 'f', decimals) + QLatin1String(suffixes[g]);
}

} // namespace halv::chart
