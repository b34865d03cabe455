/*
 * Turns a typed alert value into a number, or nullopt when its shape is not accepted.
 * AlertValueText first evens out the spaces and refuses misplaced dots and slashes, then splits at
 * the one space left and has Part evaluate each side. An empty input counts as 0.0, not as an
 * error.
 */
#include "quoteboard/core/alertvaluetext.h"
#include "platform/leadingnumber.h"

#include <QStringList>

#include <cstdlib>

namespace halv {

namespace {

// A number, or numerator "/" denominator; nullopt for a zero denominator
// or a second "/".
std::optional<double> Part(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('/'));
    if (sides.size() > 2)
        return std::nullopt;
    const double numerator = Atof(sides[0]);
    const double denominator = sides.size() == 2 ? Atof(sides[1]) : 1.0;
    if (denominator == 0.0)
        return std::nullopt;
    return numerator / denominator;
}

} // namespace

std::optional<double> AlertValueText(const QString& typed)
{
    if (typed.isEmpty())
        return 0.0;
    QString text = typed.trimmed();
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    // Spaces around the slash go first, so "3 / 4" stays one part and is not split as a whole
    // number and a fraction.
    text.replace(QLatin1String(" /"), QLatin1String("/")).replace(QLatin1String("/ "), QLatin1String("/"));
    if (text.contains(QLatin1String("..")) || text.contains(QLatin1String("//")) || text.contains(QLatin1String("./"))
        || text.startsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('/')) || text == QLatin1String("."))
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() > 2)
        return std::nullopt;
    const auto whole = Part(parts[0]);
    const auto fraction = parts.size() == 2 ? Part(parts[1]) : std::optional<double>(0.0);
    if (!whole || !fraction)
        return std::nullopt;
    // The sign is read from the text, not from the number: "-0 1/2" gives -0.5, though its whole
    // part compares equal to zero.
    return parts[0].startsWith(QLatin1Char('-')) ? *whole - *fraction : *whole + *fraction;
}

} // namespace halv
