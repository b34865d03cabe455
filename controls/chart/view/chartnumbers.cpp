#include "controls/chart/view/chartnumbers.h"

#include <cmath>
#include <cstdlib>

namespace halv {

namespace {

// Commas into a text of digits, counted from the right.
QString GroupDigits(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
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
    std::int64_t value = v; // room for the rounding near the int limits
    const std::int64_t magnitude = std::llabs(value);
    const int digits = int(QString::number(magnitude).size());
    if (digits >= 4) {
        std::int64_t unit = 1;
        for (int i = 0; i < digits - 3; ++i)
            unit *= 10;
        value = value < 0 ? value - unit / 2 : value + unit / 2;
        value = value / unit * unit; // truncates toward zero
    }
    const QString text = GroupDigits(QString::number(std::llabs(value)));
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString FormatScaledValue(double x)
{
    if (x == 0 || !std::isfinite(x))
        return QStringLiteral("0");
    const int e = int(std::trunc(std::log10(std::abs(x))));
    if (e < 0)
        return QStringLiteral("0");
    const int g = e / 3;
    const int decimals = 3 * g - e + 2;
    static const char* const suffixes[] = {"", "K", "M", "B", "T"};
    if (g > 4)
        return {};
    return QString::number(x / std::pow(1000.0, g), 'f', decimals) + QLatin1String(suffixes[g]);
}

} // namespace halv
